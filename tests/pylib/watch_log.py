"""vorlix-watch's log (tools/device/vorlix_watch.c) read off the emulated handheld's
console, for tests/device/figures.py."""

import re
from collections import namedtuple


class LogFailure(Exception):
    """The log is missing, broken or says the watch stopped looking."""


# vorlix-watch's lines, each whole (tools/device/vorlix_watch.c); anything else on the
# console (the kernel's, the game's, the probe's) is passed over.
WATCH_LINES = {
    "start": re.compile(r"watch start (\d+)"),
    "open": re.compile(r"watch open (\d+) (.+)"),
    "frame": re.compile(r"watch frame (\d+) (\d+) (\d+)"),
    "input": re.compile(r"watch input (\d+) (\d+) (\d+) (-?\d+)"),
    "thread": re.compile(r"watch thread (\d+) (\d+) (\d+) (.+)"),
    "fail": re.compile(r"watch fail (\d+) (.+)"),
    "exit": re.compile(r"watch exit (\d+) (\d+)"),
    "cost": re.compile(r"watch cost (\d+)"),
}


# Times in seconds since the game's start. frames: (t, first, last pixel); inputs: (t,
# type, code, value); opens: (t, path); end: the game's exit and status its status;
# cost: the watch's own CPU time; threads: (tid, CPU seconds, name) of every busy thread
# at the first Escape, on a DRM display only.
Log = namedtuple("Log", "frames inputs opens end status cost threads")


def parse(console):
    """The watch's log off the console, as a Log. A watch line that is not whole
    fails, rather than giving figures from what is left of it."""
    frames, inputs, opens, threads = [], [], [], []
    start = cost = end = status = None
    for line in console.splitlines():
        if "watch " not in line:
            continue
        kind = line.split("watch ", 1)[1].split(" ", 1)[0]
        m = WATCH_LINES[kind].fullmatch(line) if kind in WATCH_LINES else None
        if m is None:
            if line.startswith("watch ") or kind in WATCH_LINES:
                raise LogFailure("a broken vorlix-watch line: %r" % line)
            continue
        g = m.groups()
        if kind == "frame":
            frames.append((int(g[0]) / 1e6, int(g[1]), int(g[2])))
        elif kind == "input":
            inputs.append((int(g[0]) / 1e6, int(g[1]), int(g[2]), int(g[3])))
        elif kind == "open":
            opens.append((int(g[0]) / 1e6, g[1]))
        elif kind == "thread":
            threads.append((int(g[1]), int(g[2]) / 1e9, g[3]))
        elif kind == "fail":
            raise LogFailure("vorlix-watch stopped looking at %.3f s: %s" % (int(g[0]) / 1e6, g[1]))
        elif kind == "exit":
            end, status = int(g[0]) / 1e6, int(g[1])
        elif kind == "cost":
            cost = int(g[0]) / 1e9
        elif kind == "start":
            start = int(g[0])
    if start is None or not frames:
        raise LogFailure("no vorlix-watch log on the console")
    if end is None or cost is None:
        raise LogFailure("the vorlix-watch log has no end")
    return Log(frames, inputs, opens, end, status, cost, threads)


# A fade on a DRM/KMS display: a run of changes over most of it, each at most this far
# from the last (a step whose blend moves no pixel leaves a gap of two or three steps);
# the waits around the fades last seconds.
FADE_GAP_S = 0.5
FADE_MIN_CHANGES = 10


def start_on_drm(frames, before, wide):
    """The first picture and the fades' changes (lists of times) before time `before`, from
    the frames of a game on SDL 2 through sdl12-compat: its first flip is the black it
    shows as the mode is set (changing the console's buffer everywhere), the loading
    screen comes later, and the loading bar's flips, as often as a fade's steps, change
    a band of the display; so a change counts toward a fade only when it spans more
    than `wide` pixels from first to last."""
    spans = [t for t, first, last in frames if last - first > wide and t < before]
    picture = spans[1] if len(spans) > 1 else None
    runs = []
    for t in spans[2:]:
        if runs and t - runs[-1][-1] <= FADE_GAP_S:
            runs[-1].append(t)
        else:
            runs.append([t])
    return picture, [r for r in runs if len(r) >= FADE_MIN_CHANGES]
