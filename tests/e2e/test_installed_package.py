"""Starts the game installed from the Debian package as the desktop menu does: the
command of its menu entry, found on a user's PATH, under Xvfb. The window must reach the
instructions screen from the installed pictures, a press on PLAY must reach the mode
choice, and Escape must end the game with status 0, saying nothing. The font must be
Debian's, linked in, not a copy. Run by scripts/test.sh once the package is installed
(pytest's --prefix says where, /usr by default).
"""

import os
import re
import shutil

import pytest

from vorlix_e2e import Assets, Failure, compat_library
import screens as S

pytestmark = [pytest.mark.tools("Xvfb", "xdotool", "xdpyinfo"), pytest.mark.timeout(120)]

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
    return 2 if os.path.exists(compat_library(launcher)) else 1


@pytest.fixture
def prefix(request):
    return request.config.getoption("--prefix")


def test_font(prefix):
    font = os.path.join(prefix, "share/games/vorlix/graphics/fonts/arialbd.ttf")
    if not os.path.islink(font):
        raise Failure("%s is not a link to Debian's font" % font)
    target = os.path.realpath(font)
    if not target.startswith("/usr/share/fonts/"):
        raise Failure("the font links to %s, outside Debian's fonts" % target)
    with open(target, "rb") as f:
        if f.read(4) != b"\0\1\0\0":
            raise Failure("the font's link leads to %s, not a TrueType font" % target)


def test_start_and_quit(prefix, session):
    launcher = menu_command(prefix)
    data_dir = os.path.join(prefix, "share/games/vorlix")
    scale = launcher_scale(launcher)
    env = {"VORLIX_SCALE": str(scale)} if scale > 1 else {}
    # Started from elsewhere: the launcher finds its data by itself.
    game = session("/", screen=SCREEN, binary=launcher, scale=scale, extra_env=env)
    assets = Assets(data_dir)
    S.reach_instructions(game, assets)
    S.press(game, assets, S.INSTRUCTIONS_PLAY)
    game.park_pointer()
    S.wait_choice(game, assets, moves_chosen=True)
    game.quit_with_escape()
    game.check_quiet()
