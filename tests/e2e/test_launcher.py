#!/usr/bin/env python3
"""Plays the installed game through its launcher, as a desktop starts it: on sdl12-compat
the window shows the 320x240 display enlarged, and pointer events arrive in the window's
own coordinates. Skipped when sdl12-compat is not installed.

Usage: test_launcher.py BUILD_DIR [game|pointer|covered|default-scale]...
  game           a moves game at scale 2, with the sound going to a file
  covered        another window put over the game's and taken away, then the game's
                 window unmapped and mapped again: with no input, it shows what it showed
  pointer        at scales 1, 2 and 3: window size, crisp pixels, and a press on the
                 instructions' PLAY at window coordinates reaching the mode choice
  default-scale  without VORLIX_SCALE the largest scale that fits the screen
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np


import vorlix_e2e
from vorlix_e2e import SKIP, Assets, Failure, Session, log, need_tools, run_cases
import screens as S
import test_play

# Big enough for a window at scale 3 (960x720).
SCREEN = "1280x1024"

# A press on the instructions' PLAY button, in window coordinates, for each scale. At
# scale 2 this is the point a player would press; at scale 3 the last pixel of the block
# that shows display point (260, 185), which must still map onto that point.
PLAY_PRESS = {1: (260, 185), 2: (520, 370), 3: (782, 557)}


def compat_dir(launcher):
    with open(launcher) as f:
        m = re.search(r'^compat_dir="([^"]*)"', f.read(), re.M)
    if not m:
        raise Failure("no compat_dir in the launcher")
    return m.group(1)


def install(build_dir, prefix):
    cmake = os.environ.get("VORLIX_CMAKE", "cmake")
    subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    return os.path.join(prefix, "games", "vorlix"), os.path.join(prefix, "share", "games",
                                                                   "vorlix")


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


def case_pointer(launcher, data_dir):
    assets = Assets(data_dir)
    for scale in (1, 2, 3):
        log("   scale %d" % scale)
        with Session(data_dir, screen=SCREEN, binary=launcher, scale=scale,
                     extra_env={"VORLIX_SCALE": str(scale)}) as game:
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


def case_game(launcher, data_dir):
    with tempfile.TemporaryDirectory() as tmp:
        sound = os.path.join(tmp, "sound.raw")
        # SDL 2's disk driver announces itself on standard error.
        disk_notice = lambda line: line.startswith("CRITICAL: ") and "disk" in line or \
            line.startswith("CRITICAL:  Writing to file")
        test_play.case_moves(data_dir, allowed=disk_notice, screen=SCREEN, binary=launcher,
                             scale=2,
                             extra_env={"VORLIX_SCALE": "2", "SDL_AUDIODRIVER": "disk",
                                        "SDL_DISKAUDIOFILE": sound})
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
    xlogo = subprocess.Popen(["xlogo", "-geometry", "%dx%d+%d+%d" % (w, h, x + dx, y + dy)],
                             env=game.xvfb.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    vorlix_e2e._running.add(xlogo)
    try:
        rc, out = game.xvfb.xdotool("search", "--sync", "--onlyvisible", "--name", "^xlogo$")
        if rc != 0:
            raise Failure("no xlogo window: %s" % out)
        covered = COVER[0] * COVER[1] / before.px.size
        game.wait_until("xlogo to cover the game's window",
                        lambda: same_share(game.capture_window(), before) < 1 - covered / 2,
                        10, interval=0.1)
    finally:
        xlogo.kill()
        xlogo.wait()
        vorlix_e2e._running.discard(xlogo)


# The cover, in window coordinates: two thirds of the game's 640x480 window.
COVER = (520, 390, 60, 45)


def case_covered(launcher, data_dir):
    # No window manager runs here: minimising is what it would do to the window, unmap it,
    # and restoring maps it again.
    assets = Assets(data_dir)
    with Session(data_dir, screen=SCREEN, binary=launcher, scale=2,
                 extra_env={"VORLIX_SCALE": "2"}) as game:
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


def case_default_scale(launcher, data_dir):
    # 1280x1024: scale 4 (960 rows) would leave less than a tenth of the height free.
    with Session(data_dir, screen=SCREEN, binary=launcher, scale=3) as game:
        game.find_window()
        size = game.window_size()
        if size != (960, 720):
            raise Failure("on a 1280x1024 screen the window is %dx%d, not 960x720" % size)


CASES = {"game": case_game, "pointer": case_pointer, "covered": case_covered,
         "default-scale": case_default_scale}


def main():
    need_tools("Xvfb", "xdotool", "import", "xdpyinfo", "xlogo")
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build_dir = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(CASES)
    prefix = tempfile.mkdtemp(prefix="vorlix-install-")
    try:
        launcher, data_dir = install(build_dir, prefix)
        lib = os.path.join(compat_dir(launcher), "libSDL-1.2.so.0")
        if not os.path.exists(lib):
            log("skipped: no sdl12-compat at %s (scripts/install-deps.sh installs it)" % lib)
            sys.exit(SKIP)
        run_cases([(n, lambda n=n: CASES[n](launcher, data_dir)) for n in names])
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    main()
