#!/usr/bin/env python3
"""Starts the game installed from the Debian package as the desktop menu does: the
command of its menu entry, found on a user's PATH, under Xvfb. The window must reach the
instructions screen from the installed pictures, a press on PLAY must reach the mode
choice, and Escape must end the game with status 0, saying nothing. The font must be
the game's own, installed as a file. Run by scripts/test.sh once the package is installed.

Usage: test_installed_package.py [PREFIX]   (default /usr)
"""

import os
import re
import shutil
import sys

sys.dont_write_bytecode = True     # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vorlix_e2e import Assets, Failure, Session, need_tools, run_cases
import screens as S

# A Debian user's PATH (/etc/profile): the games directory is on it, as the menu expects.
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
SCREEN = "1280x1024"


def menu_command(prefix):
    with open(os.path.join(prefix, "share/applications/vorlix.desktop")) as f:
        m = re.search(r"^Exec=(\S+)$", f.read(), re.M)
    if not m:
        raise Failure("the menu entry has no plain Exec= command")
    found = shutil.which(m.group(1), path=USER_PATH)
    if found != os.path.join(prefix, "games/vorlix"):
        raise Failure("the menu entry's command %r is %r on a user's PATH, not the "
                      "installed launcher" % (m.group(1), found))
    return found


def launcher_scale(launcher):
    """2 where the launcher finds sdl12-compat (asked for explicitly), else 1."""
    with open(launcher) as f:
        m = re.search(r'^compat_dir="([^"]*)"', f.read(), re.M)
    if not m:
        raise Failure("no compat_dir in the launcher")
    return 2 if os.path.exists(os.path.join(m.group(1), "libSDL-1.2.so.0")) else 1


def case_font(prefix):
    font = os.path.join(prefix, "share/games/vorlix/graphics/fonts/arialbd.ttf")
    if os.path.islink(font):
        raise Failure("%s is a link, not the game's own font" % font)
    with open(font, "rb") as f:
        data = f.read()
    if data[:4] != b"\0\1\0\0":
        raise Failure("%s is not a TrueType font" % font)
    # The game's own font carries a bitmap strike for each of its text sizes.
    count = int.from_bytes(data[4:6], "big")
    tags = {data[12 + 16 * i:16 + 16 * i] for i in range(count)}
    if not {b"EBLC", b"EBDT"} <= tags:
        raise Failure("%s has no bitmap strikes: not the game's own font" % font)


def case_start_and_quit(prefix):
    launcher = menu_command(prefix)
    data_dir = os.path.join(prefix, "share/games/vorlix")
    scale = launcher_scale(launcher)
    env = {"VORLIX_SCALE": str(scale)} if scale > 1 else {}
    # Started from elsewhere: the launcher finds its data by itself.
    with Session("/", screen=SCREEN, binary=launcher, scale=scale, extra_env=env) as game:
        assets = Assets(data_dir)
        S.reach_instructions(game, assets)
        S.press(game, assets, S.INSTRUCTIONS_PLAY)
        game.park_pointer()
        S.wait_choice(game, assets, moves_chosen=True)
        game.quit_with_escape()
        game.check_quiet()


def main():
    need_tools("Xvfb", "xdotool", "xdpyinfo")
    prefix = sys.argv[1] if len(sys.argv) > 1 else "/usr"
    run_cases([("font", lambda: case_font(prefix)),
               ("start and quit", lambda: case_start_and_quit(prefix))])


if __name__ == "__main__":
    main()
