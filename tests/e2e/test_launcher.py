"""Plays the installed game through its launcher, as a desktop starts it: on sdl12-compat
the window shows the 320x240 display enlarged, and pointer events arrive in the window's
own coordinates. The games on it are skipped when sdl12-compat is not installed (failed
under CI=true); the launcher's own checks run without it.
"""

import os
import re
import signal
import subprocess
import tempfile
import time

import numpy as np
import pytest

from vorlix_e2e import Assets, Failure, log
import play
import processes
import screens as S

pytestmark = [pytest.mark.tools("Xvfb", "xdotool", "xdpyinfo", "xlogo"),
              pytest.mark.timeout(200)]

# Big enough for a window at scale 3 (960x720).
SCREEN = "1280x1024"

# A press on the instructions' PLAY button, in window coordinates, for each scale. At
# scale 2 this is the point a player would press; at scale 3 the last pixel of the block
# that shows display point (260, 185), which must still map onto that point.
PLAY_PRESS = {1: (260, 185), 2: (520, 370), 3: (782, 557)}


def check_crisp(game):
    """Every display pixel is a uniform block of the window: nearest scaling."""
    s = game.scale
    shot = game.capture_window()
    blocks = np.repeat(np.repeat(shot.a[::s, ::s], s, axis=0), s, axis=1)
    differ = np.argwhere(blocks != shot.a)
    if len(differ):
        y, x = differ[0]
        raise Failure("window pixel (%d, %d) differs from its block at (%d, %d): not crisp "
                      "scaling" % (x, y, x - x % s, y - y % s))


@pytest.mark.parametrize("scale", (1, 2, 3))
def test_pointer(on_compat, session, scale):
    """Window size, crisp pixels, and a press on the instructions' PLAY at window
    coordinates reaching the mode choice."""
    launcher, data_dir = on_compat
    assets = Assets(data_dir)
    game = session(data_dir, screen=SCREEN, binary=launcher, scale=scale,
                   extra_env={"VORLIX_SCALE": str(scale)})
    S.reach_instructions(game, assets)
    size = game.window_size()
    if size != (320 * scale, 240 * scale):
        raise Failure("the window is %dx%d at scale %d" % (size + (scale,)))
    check_crisp(game)
    game.click_window(*PLAY_PRESS[scale])
    game.park_pointer()
    S.wait_choice(game, assets, moves_chosen=True)
    game.quit_with_escape()
    game.check_quiet()


def disk_sound(path):
    """Whether the stream written by the disk audio driver holds anything but silence."""
    with open(path, "rb") as f:
        data = f.read()
    return len(data), any(data)


def test_game(on_compat, session):
    """A moves game at scale 2, with the sound going to a file."""
    launcher, data_dir = on_compat
    with tempfile.TemporaryDirectory() as tmp:
        sound = os.path.join(tmp, "sound.raw")
        # SDL 2's disk driver announces itself on standard error.
        disk_notice = lambda line: line.startswith("CRITICAL: ") and "disk" in line or \
            line.startswith("CRITICAL:  Writing to file")
        game = session(data_dir, screen=SCREEN, binary=launcher, scale=2,
                       extra_env={"VORLIX_SCALE": "2", "SDL_AUDIODRIVER": "disk",
                                  "SDL_DISKAUDIOFILE": sound})
        play.moves_game(game, Assets(data_dir), allowed=disk_notice)
        # The round's start and the scoring swap each play a clip.
        size, heard = disk_sound(sound)
        log("   sound stream: %d bytes" % size)
        if not heard:
            raise Failure("only silence reached the sound device")


def same_share(a, b):
    """Share of the pixels two window shots of one size agree on."""
    return float(np.mean(a.a == b.a))


def wait_shown_again(game, before, what, timeout=10):
    """Waits until the whole window shows exactly the picture before, with no input."""
    best = [0.0]

    def same():
        share = same_share(game.capture_window(), before)
        best[0] = max(best[0], share)
        return share == 1.0
    try:
        game.wait_until("the window to show its picture again after %s" % what, same,
                        timeout, interval=0.1)
    except Failure as e:
        raise Failure("%s (at best %.1f %% as before)" % (e, 100 * best[0]))


def window_position(game):
    """Where the game's window sits on the screen (SDL 2 centres it)."""
    rc, out = game.xvfb.xdotool("getwindowgeometry", game.window)
    m = re.search(r"Position: (\d+),(\d+)", out)
    if rc != 0 or not m:
        raise Failure("no window position: %s" % out)
    return int(m.group(1)), int(m.group(2))


def cover_with_xlogo(game, before):
    """Puts an xlogo window over the game's window until the game's window shows it, then
    ends it. Without a window manager it stays where its geometry puts it."""
    x, y = window_position(game)
    w, h, dx, dy = COVER
    xlogo = processes.start(["xlogo", "-geometry", "%dx%d+%d+%d" % (w, h, x + dx, y + dy)],
                            env=game.xvfb.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        rc, out = game.xvfb.xdotool("search", "--sync", "--onlyvisible", "--name", "^xlogo$")
        if rc != 0:
            raise Failure("no xlogo window: %s" % out)
        covered = COVER[0] * COVER[1] / before.px.size
        game.wait_until("xlogo to cover the game's window",
                        lambda: same_share(game.capture_window(), before) < 1 - covered / 2,
                        10, interval=0.1)
    finally:
        processes.stop(xlogo)


# The cover, in window coordinates: two thirds of the game's 640x480 window.
COVER = (520, 390, 60, 45)


def test_covered(on_compat, session):
    """Another window put over the game's and taken away, then the game's window unmapped
    and mapped again: with no input, it shows what it showed."""
    launcher, data_dir = on_compat
    # No window manager runs here: minimising is what it would do to the window, unmap it,
    # and restoring maps it again.
    assets = Assets(data_dir)
    game = session(data_dir, screen=SCREEN, binary=launcher, scale=2,
                   extra_env={"VORLIX_SCALE": "2"})
    S.reach_instructions(game, assets)
    game.park_pointer()
    before = game.capture_window()

    cover_with_xlogo(game, before)
    wait_shown_again(game, before, "a window over it went away")

    for action in ("windowunmap", "windowmap"):
        rc, out = game.xvfb.xdotool(action, "--sync", game.window)
        if rc != 0:
            raise Failure("xdotool %s failed: %s" % (action, out))
    wait_shown_again(game, before, "it was unmapped and mapped again")
    game.quit_with_escape()
    game.check_quiet()


def test_default_scale(on_compat, session):
    """Without VORLIX_SCALE the largest scale that fits the screen."""
    launcher, data_dir = on_compat
    # 1280x1024: scale 4 (960 rows) would leave less than a tenth of the height free.
    game = session(data_dir, screen=SCREEN, binary=launcher, scale=3)
    game.find_window()
    size = game.window_size()
    if size != (960, 720):
        raise Failure("on a 1280x1024 screen the window is %dx%d, not 960x720" % size)


@pytest.mark.parametrize("signame", ("SIGINT", "SIGTERM"))
def test_interrupted_while_asking_the_display(installed, tmp_path, signame):
    """Stopped while xdpyinfo asks the X display, as a desktop's stop or Ctrl-C stops its
    whole process group, the launcher leaves no file behind and ends by that signal."""
    launcher, signum = installed[0], signal.Signals[signame]
    bin_dir, tmp, asked = tmp_path / "bin", tmp_path / "tmp", tmp_path / "asked"
    bin_dir.mkdir()
    tmp.mkdir()
    # An X server that never answers.
    xdpyinfo = bin_dir / "xdpyinfo"
    xdpyinfo.write_text('#!/bin/sh\ntouch "%s"\nexec sleep 60\n' % asked)
    xdpyinfo.chmod(0o755)
    env = dict(os.environ, DISPLAY=":97", TMPDIR=str(tmp),
               PATH="%s:%s" % (bin_dir, os.environ["PATH"]))
    env.pop("SDL_VIDEODRIVER", None)
    proc = processes.start([launcher], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while not asked.exists():
            if proc.poll() is not None or time.monotonic() > deadline:
                raise Failure("the launcher did not ask the display (%s)"
                              % processes.describe_exit(proc.poll()))
            time.sleep(0.01)
        left = list(tmp.iterdir())
        if not left:
            raise Failure("no file of the launcher's while it asks the display")
        os.killpg(proc.pid, signum)
        rc = proc.wait(20)
    finally:
        processes.stop(proc)
    if rc != -signum:
        raise Failure("the launcher ended with %s, not by %s"
                      % (processes.describe_exit(rc), signame))
    left = [p.name for p in tmp.iterdir()]
    if left:
        raise Failure("the launcher left %s behind" % left)
