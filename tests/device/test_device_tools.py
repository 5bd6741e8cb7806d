"""The emulated handhelds' tooling, without a boot: scripts/device.sh's options and its
image from a checkout whose path holds a space, and a device start that fails leaving
nothing behind."""

import os
import signal
import subprocess
import sys
import time

import pytest

import device as D
from vorlix_e2e import Failure

SCRIPT = os.path.join(D.ROOT, "scripts", "device.sh")


def run_script(*args, script=SCRIPT):
    return subprocess.run(["bash", script] + list(args), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=600)


@pytest.mark.parametrize("args, status, says", [
    # Each option that takes a value, given none.
    (["--icount"], 2, "--icount needs a value"),
    (["--headless", "--qmp"], 2, "--qmp needs a value"),
    (["--handheld"], 2, "--handheld needs a value"),
    (["--handheld", "pocket"], 2, "no handheld called pocket"),
    (["--bogus"], 2, "unknown option --bogus"),
    (["--wav", "a,b.wav"], 2, "may not hold a comma"),
    (["--help"], 0, "usage: scripts/device.sh"),
])
def test_options(args, status, says):
    result = run_script(*args)
    assert result.returncode == status, result.stderr
    text = result.stdout + result.stderr
    assert says in text
    assert "unbound variable" not in text
    if status == 2 and "needs a value" in says:
        # The usage follows the complaint, every option in it.
        for option in ("--handheld", "--icount", "--qmp", "--prepare", "--game"):
            assert option in result.stderr


def test_prepare_from_a_path_with_a_space(tmp_path, armhf_run):
    """The classic image built through a checkout reached by a path with a space, into a
    folder whose path holds one too, from the armhf game already built."""
    checkout = tmp_path / "a checkout"
    checkout.symlink_to(D.ROOT)
    out = tmp_path / "the image"
    result = run_script("--handheld", "classic", "--prepare", "--game", armhf_run, "--out", str(out),
                        script=str(checkout / "scripts" / "device.sh"))
    assert result.returncode == 0, result.stderr
    image = out / "image"
    modules = (image / "etc" / "modules").read_text().split()
    assert "cirrus" in modules and "snd-usb-audio" in modules
    # Every module with its dependencies is in the image, and depmod knows them.
    kos = [p for p in image.glob("lib/modules/*/kernel/**/*.ko*")]
    names = {p.name.split(".ko")[0].replace("_", "-") for p in kos}
    for m in modules:
        assert m.replace("_", "-") in names, m
    assert (out / "initrd.img").stat().st_size > 1000000
    assert (out / "vmlinuz").is_file()


def quiet_server(path):
    """A program that opens a UNIX socket at path and never greets anyone on it."""
    return [sys.executable, "-c",
            "import socket, sys, time\n"
            "s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1)\n"
            "c = s.accept()\n"
            "time.sleep(1000)\n", path]


@pytest.mark.parametrize("start", [
    # The monitor never opens: a program that only waits, with a child of its own.
    lambda qmp: ["bash", "-c", "sleep 1000 & sleep 1000"],
    # The monitor opens and never greets.
    quiet_server,
], ids=["monitor never opens", "monitor never greets"])
def test_failed_start_leaves_nothing(monkeypatch, start):
    made, procs = [], []
    popen = subprocess.Popen

    class Recorded(popen):
        def __init__(self, *args, **kw):
            super().__init__(*args, **kw)
            procs.append(self)
    monkeypatch.setattr(subprocess, "Popen", Recorded)

    def command(handheld, icount, qmp, wav, console, *rest):
        made.append(qmp)
        return start(qmp)
    with pytest.raises(Failure):
        D.Device("classic", command=command, connect_s=2)
    assert made and procs
    assert not os.path.exists(os.path.dirname(made[0]))
    assert not D._running
    # Nothing of what the start ran is left: its session, the sleeping child's too.
    assert living_in_session(procs[0].pid) == []


def living_in_session(sid):
    """The processes of session sid that are not zombies."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, parent, group, session.
        if int(fields[3]) == sid and fields[0] != "Z":
            found.append(int(pid))
    return found


STOPPED_RUN = r"""
import sys
import device as D
import processes

processes.stop_all_on_signals()


def command(handheld, icount, qmp, wav, console, *rest):
    print(qmp, flush=True)
    return ["bash", "-c", "sleep 1000 & sleep 1000"]


D.Device("classic", command=command, connect_s=600)
"""


def test_stopped_run_leaves_nothing():
    """A test run stopped by a signal (ctest's time limit) while a device starts: the
    device's programs and its folder go with it."""
    run = subprocess.Popen([sys.executable, "-c", STOPPED_RUN], stdout=subprocess.PIPE,
                           text=True, env=dict(os.environ))
    try:
        folder = os.path.dirname(run.stdout.readline().strip())
        assert os.path.isdir(folder)
        # Its session: the one whose leader runs the sleeps.
        deadline = time.monotonic() + 30
        while not sessions_running("sleep 1000") and time.monotonic() < deadline:
            time.sleep(0.05)
        sessions = sessions_running("sleep 1000")
        assert sessions
        run.terminate()
        assert run.wait(30) == 128 + signal.SIGTERM
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
    assert not os.path.exists(folder)
    for sid in sessions:
        assert living_in_session(sid) == []


def sessions_running(command):
    """The sessions of this test's children's children that run command."""
    found = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                args = f.read().split(b"\0")
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if b" ".join(a for a in args if a).decode(errors="replace").endswith(command) \
                and int(fields[3]) != os.getsid(0):
            found.add(int(fields[3]))
    return found


UNDERRUN_LINE = "ALSA lib pcm.c:8570:(snd_pcm_recover) underrun occurred"


@pytest.mark.parametrize("console, fails", [
    ("[    1.0] usb 1-1: new device\nvorlix-device: the game ended with exit status 0\n", False),
    ("watch frame 980000 1 2 3\nscenario done\n", False),
    # A sound that ran dry is a fault, however few times.
    (UNDERRUN_LINE + "\n", True),
    ("vorlix-device: module snd-usb-audio did not load\n", True),
    ("MESA-LOADER: failed to open virtio_gpu\n", True),
])
def test_quiet_console_passes_only_what_a_good_run_prints(tmp_path, console, fails):
    dev = D.Device.__new__(D.Device)
    dev.console_path = str(tmp_path / "console")
    with open(dev.console_path, "w") as f:
        f.write(console)
    if not fails:
        dev.check_quiet()
        return
    with pytest.raises(Failure, match="what a good run does not"):
        dev.check_quiet()
