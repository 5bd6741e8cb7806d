"""Starts the real game once for each hostile asset file (tests/pylib/hostile_assets.py): a clip
replaces the round-start sound, a picture replaces both the second title's background
and the first load bar (drawn opaque and keyed during start-up), a font replaces the
game's font. The fuzz targets' regression files are among these cases
(fuzz/make_regressions.py names them).
Headless, with SDL's dummy video and audio drivers. Under AddressSanitizer any single
allocation over 64 MiB fails the run too.

The game is sent SIGTERM as soon as SDL's handler for it is in place, and again every
few seconds while it runs: SDL turns each into a quit request that waits in the queue until the event loop reads it, which happens
only once start-up is over. So every run must end by itself with exit code 0, within
a deadline, having printed nothing: a crash, a sanitizer report or a hang fails it.
The cases run side by side (pytest -n).
"""

import os
import signal
import subprocess
import tempfile
import time

import pytest

from changed_files import asset_files, changed_run_dir, write_bytes
from hostile_assets import all_cases
import processes

SLOTS = {
    "wav": ["sounds/sound_roundstart.wav"],
    "bmp": ["graphics/backround_intro2.bmp", "graphics/load_bar_0.bmp"],
    "ttf": ["graphics/fonts/arialbd.ttf"],
}
FONT = "graphics/fonts/arialbd.ttf"
# No asset of the game comes near this; the lies the checks stop ask for hundreds of MiB.
MAX_ALLOCATION_MB = 64
# Start-up takes about 8 s of designed waits; sanitizer builds are slower.
DEADLINE = float(os.environ.get("VORLIX_HOSTILE_DEADLINE", "90"))
RESEND = 3.0
SIGTERM_BIT = 1 << (signal.SIGTERM - 1)


def catches_sigterm(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & SIGTERM_BIT != 0
    except OSError:
        pass
    return False


def send_quit(proc):
    """SIGTERM, while SDL's handler for it is in place. The game is held still meanwhile:
    quitting, SDL puts the default action back, and a signal that came just then would
    kill the game."""
    if not processes.hold(proc):
        return
    try:
        if catches_sigterm(proc.pid):
            proc.send_signal(signal.SIGTERM)
    finally:
        processes.release(proc)


def process_state(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return "; ".join(l.strip() for l in f
                             if l.split(":")[0] in ("State", "SigPnd", "ShdPnd", "SigBlk", "SigCgt"))
    except OSError:
        return "gone"


def pytest_generate_tests(metafunc):
    if "case" in metafunc.fixturenames:
        with open(os.path.join(metafunc.config.getoption("--run-dir"), FONT), "rb") as f:
            font = f.read()
        cases = all_cases(font)
        metafunc.parametrize("case", [(kind, data) for _, kind, data in cases],
                             ids=[name for name, _, _ in cases])


@pytest.mark.timeout(DEADLINE + 60)
def test_hostile_asset(case, run_dir):
    kind, data = case
    files = asset_files(run_dir)
    with changed_run_dir(run_dir, files, {rel: write_bytes(data) for rel in SLOTS[kind]}) as root:
        error = run_case(root, run_dir)
    if error:
        pytest.fail(error, pytrace=False)


def run_case(root, run_dir):
    out = tempfile.TemporaryFile()
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env["ASAN_OPTIONS"] = ":".join(filter(None, [
        env.get("ASAN_OPTIONS", ""),
        "max_allocation_size_mb=%d" % MAX_ALLOCATION_MB, "allocator_may_return_null=0"]))
    env.pop("DISPLAY", None)
    proc = processes.start([os.path.join(run_dir, "vorlix")], cwd=root, env=env,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    began = time.monotonic()
    try:
        while not catches_sigterm(proc.pid):
            if proc.poll() is not None or time.monotonic() - began > DEADLINE:
                break
            time.sleep(0.01)
        # A signal that comes while SDL is still setting up its event queue may be lost:
        # it is sent again now and then. Every one that arrives is one more quit request.
        rc = None
        while rc is None and time.monotonic() - began < DEADLINE:
            send_quit(proc)
            try:
                rc = proc.wait(RESEND)
            except subprocess.TimeoutExpired:
                pass
        if rc is None:
            return "no end of start-up within %.0f s (%s)" % (DEADLINE, process_state(proc.pid))
        out.seek(0)
        text = out.read().decode(errors="replace").strip()
        if rc != 0:
            return "%s after %.1f s\n%s" % (processes.describe_exit(rc), time.monotonic() - began, text[-3000:])
        if text:
            return "unexpected output: %r" % text[-3000:]
        return None
    finally:
        processes.stop(proc)
        out.close()
