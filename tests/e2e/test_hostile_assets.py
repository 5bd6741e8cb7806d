#!/usr/bin/env python3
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

Usage: test_hostile_assets.py RUN_DIR [JOBS] [SUBSTRING]
  JOBS       games run at once (default 8)
  SUBSTRING  only cases whose name contains it
"""

import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


from hostile_assets import all_cases
from vorlix_e2e import _running, guard_processes, log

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


def asset_files(run_dir):
    found = []
    for top in ("graphics", "sounds"):
        for root, _, files in os.walk(os.path.join(run_dir, top)):
            for name in files:
                found.append(os.path.relpath(os.path.join(root, name), run_dir))
    return found


def build_run_dir(run_dir, files, kind, data):
    """Links to the real files, with the case's slots holding the hostile bytes."""
    root = tempfile.mkdtemp(prefix="vorlix-hostile-")
    for rel in files:
        target = os.path.join(root, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if rel in SLOTS[kind]:
            with open(target, "wb") as f:
                f.write(data)
        else:
            os.symlink(os.path.join(run_dir, rel), target)
    return root


def catches_sigterm(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & SIGTERM_BIT != 0
    except OSError:
        pass
    return False


def process_state(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return "; ".join(l.strip() for l in f
                             if l.split(":")[0] in ("State", "SigPnd", "ShdPnd", "SigBlk", "SigCgt"))
    except OSError:
        return "gone"


def describe(rc):
    if rc < 0:
        try:
            return "killed by " + signal.Signals(-rc).name
        except ValueError:
            return "killed by signal %d" % -rc
    return "exit code %d" % rc


def run_case(name, kind, data, run_dir, files):
    root = build_run_dir(run_dir, files, kind, data)
    out = tempfile.TemporaryFile()
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env["ASAN_OPTIONS"] = ":".join(filter(None, [
        env.get("ASAN_OPTIONS", ""),
        "max_allocation_size_mb=%d" % MAX_ALLOCATION_MB, "allocator_may_return_null=0"]))
    env.pop("DISPLAY", None)
    proc = subprocess.Popen([os.path.join(run_dir, "vorlix")], cwd=root, env=env,
                            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                            start_new_session=True)
    _running.add(proc)  # taken down with us if a test timeout stops us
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
            if catches_sigterm(proc.pid):
                proc.send_signal(signal.SIGTERM)
            try:
                rc = proc.wait(RESEND)
            except subprocess.TimeoutExpired:
                pass
        if rc is None:
            return "no end of start-up within %.0f s (%s)" % (DEADLINE, process_state(proc.pid))
        out.seek(0)
        text = out.read().decode(errors="replace").strip()
        if rc != 0:
            return "%s after %.1f s\n%s" % (describe(rc), time.monotonic() - began, text[-3000:])
        if text:
            return "unexpected output: %r" % text[-3000:]
        return None
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        _running.discard(proc)
        out.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    guard_processes()
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    run_dir = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    files = asset_files(run_dir)
    if FONT not in files:
        log("no assets in " + run_dir)
        sys.exit(1)
    with open(os.path.join(run_dir, FONT), "rb") as f:
        font = f.read()
    cases = [c for c in all_cases(font) if only in c[0]]

    log("%d cases, %d at a time" % (len(cases), jobs))
    began = time.monotonic()
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(run_case, name, kind, data, run_dir, files): name
                   for name, kind, data in cases}
        for future in concurrent.futures.as_completed(futures):
            error = future.result()
            if error:
                failures.append(futures[future])
                log("FAILED %s: %s" % (futures[future], error))
    log("%d cases in %.0f s, %d failed" % (len(cases), time.monotonic() - began, len(failures)))
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
