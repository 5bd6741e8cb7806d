"""vorlix-watch's log: what the figures read off the console, and what the watch itself
writes when the game it starts prints and ends (built natively here: the log's lines
do not depend on the architecture)."""

import os
import re
import subprocess

import pytest

from watch_log import WATCH_LINES, LogFailure, parse, start_on_drm

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WATCH_SOURCE = os.path.join(ROOT, "tools", "device", "vorlix_watch.c")

CLEAN = """watch start 123456789
watch open 20000 /dev/fb0
watch frame 850000 0 319
watch frame 980000 0 76799
watch input 2000000 1 272 1
watch frame 2030000 15000 16000
watch thread 8000000 301 2500000000 llvmpipe-0
watch thread 8000000 77 40000000 (sd-pam) x
watch exit 9000000 0
watch cost 500000000
"""

# Whole lines of the kernel's, the game's and the probe's between the watch's.
MIXED = """[    8.123456] usb 1-1: new full-speed USB device
watch start 123456789
ALSA lib pcm.c:8545:(snd_pcm_recover) underrun occurred
watch open 20000 /dev/fb0
scenario heavy: 60 ticks, 2700.5 us per tick
watch frame 850000 0 319
vorlix-watch: no framebuffer to watch
watch frame 980000 0 76799
watch input 2000000 1 272 1
ALSA lib pcm.c:8545:(snd_pcm_recover) underrun occurred
watch frame 2030000 15000 16000
watch thread 8000000 301 2500000000 llvmpipe-0
watch thread 8000000 77 40000000 (sd-pam) x
watch exit 9000000 0
watch cost 500000000
vorlix-device: the game ended with exit status 0
"""


def test_parse_reads_every_line_and_passes_over_the_rest():
    log = parse(CLEAN)
    assert log.frames == [(0.85, 0, 319), (0.98, 0, 76799), (2.03, 15000, 16000)]
    assert log.inputs == [(2.0, 1, 272, 1)]
    assert log.opens == [(0.02, "/dev/fb0")]
    assert (log.end, log.status, log.cost) == (9.0, 0, 0.5)
    assert log.threads == [(301, 2.5, "llvmpipe-0"), (77, 0.04, "(sd-pam) x")]
    assert parse(MIXED) == log
    # The console's line ends are the serial line's.
    assert parse(MIXED.replace("\n", "\r\n")) == log


@pytest.mark.parametrize("console, says", [
    # A game's line written into the middle of a watch line (the two shared one file).
    (CLEAN.replace("watch frame 980000 0 76799\n",
                   "watch frame 980000ALSA lib pcm.c:8545:(snd_pcm_recover) underrun "
                   "occurred\n 0 76799\n"), "broken"),
    (CLEAN.replace("watch input 2000000 1 272 1\n",
                   "underrun occurredwatch input 2000000 1 272 1\n"), "broken"),
    (CLEAN.replace("watch input 2000000 1 272 1", "watch input 2000000 1 272"), "broken"),
    (CLEAN + "watch cpu 20000 3 1\n", "broken"),
    (CLEAN.replace("watch thread 8000000 301 2500000000", "watch thread 8000000 301"),
     "broken"),
    (CLEAN.replace("watch exit 9000000 0", "watch fail 4000000 poll: Bad address"),
     "stopped looking at 4.000 s: poll: Bad address"),
    (CLEAN.replace("watch exit 9000000 0\n", ""), "no end"),
    ("\n".join(l for l in CLEAN.splitlines() if "frame" not in l), "no vorlix-watch log"),
    ("", "no vorlix-watch log"),
])
def test_parse_refuses_a_log_it_cannot_trust(console, says):
    with pytest.raises(LogFailure, match=re.escape(says)):
        parse(console)


# A start on a DRM display as the watch saw one, display pixels 640 wide: the mode
# set's black, the loading screen, its bar's band, the wait, a fade whose last steps move
# no pixel, the title's wait, a fade, a press.
WIDE = 640 * 200


def steps(start, n, dt, first=0, last=307199):
    return [(round(start + i * dt, 4), first, last) for i in range(n)]


DRM_START = ([(0.576, 0, 307199), (2.081, 0, 307199)] + steps(2.149, 47, 0.062, 215000, 235000)
             + steps(7.224, 30, 0.064, 27302, 307123) + [(9.389, 3114, 303219),
                                                         (9.584, 130, 307077)]
             + steps(12.708, 38, 0.064, 10786, 301547) + [(16.7, 0, 307199)])


@pytest.mark.parametrize("frames, picture, fades", [
    (DRM_START, 2.081, [(7.224, 9.584), (12.708, 15.076)]),
    # The bar's flips run into the fade: they are not its steps.
    ([f for f in DRM_START if f[0] < 5.0] + steps(5.01, 40, 0.064) + [(9.0, 0, 307199)],
     2.081, [(5.01, 7.506)]),
    # Only the mode set and the loading screen: no fade, and nothing after the press.
    (DRM_START[:2] + [(16.7, 0, 307199)] + steps(17.0, 20, 0.064), 2.081, []),
    (DRM_START[:1], None, []),
])
def test_a_start_on_drm_is_read_by_how_much_each_flip_changes(frames, picture, fades):
    got_picture, runs = start_on_drm(frames, 16.0, WIDE)
    assert got_picture == picture
    assert [(r[0], r[-1]) for r in runs] == pytest.approx(fades)


@pytest.fixture(scope="module")
def watch(tmp_path_factory):
    path = str(tmp_path_factory.mktemp("watch") / "vorlix-watch")
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-Werror", "-o", path, WATCH_SOURCE],
                   check=True)
    return path


@pytest.mark.parametrize("script, status", [
    ("echo the game speaks; echo and complains >&2; exit 3", 3),
    ("echo the game speaks; kill -9 $$", 128 + 9),
])
def test_the_game_prints_beside_the_log_and_its_end_is_told(watch, tmp_path, script, status):
    log_path = str(tmp_path / "watch.log")
    run = subprocess.run([watch, log_path, "sh", "-c", script], capture_output=True,
                         text=True, timeout=60)
    assert run.returncode == status
    assert "the game speaks" in run.stdout
    with open(log_path) as f:
        lines = f.read().splitlines()
    for line in lines:
        kind = line.split()[1]
        assert WATCH_LINES[kind].fullmatch(line), line
    assert [l.split()[1] for l in lines if l.split()[1] in ("start", "exit", "cost")] \
        == ["start", "exit", "cost"]
    assert any(l.startswith("watch exit ") and l.endswith(" %d" % status) for l in lines)
