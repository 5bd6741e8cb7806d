"""Starts the game with each of its picture, font and sound files broken in turn
(removed, empty, cut to half its size, replaced by random bytes of the same size) and
with all of them removed at once. Every time the game must get through its start-up,
take a few blind presses on the way into a game, and end with exit code 0 on Escape,
without crashing and without printing anything, except an "error:" line when the faces
it needs are missing. The games mostly wait: ctest runs them side by side (pytest -n),
each in an X server of its own.
"""

import os
import random
import re
import time
import zlib

import pytest

from changed_files import asset_files, changed_run_dir
from vorlix_e2e import Assets, Failure, Game, display_point, shrink
import screens as S

# The designed waits between start and the instructions: 2000 ms after loading, two
# fades of 38 x 40 ms, and 3000 ms on the second title. A screen without a background
# is shown without a fade.
STARTUP_WAITS = 2.0 + 3.0 + 2 * 38 * 0.040
FADE = 38 * 0.040
FADED_TO = ("graphics/backround_intro2.bmp", "graphics/backround_instructions.bmp")
STARTUP_DEADLINE = 90
EXIT_DEADLINE = 60

ASSET_SUFFIXES = (".bmp", ".wav", ".ttf")
FACE = re.compile(r"graphics/faces/face\d+\.bmp$")


def remove(path, original):
    pass


def make_empty(path, original):
    open(path, "wb").close()


def cut_to_half(path, original):
    with open(original, "rb") as f:
        data = f.read(os.path.getsize(original) // 2)
    with open(path, "wb") as f:
        f.write(data)


def fill_random(path, original):
    rng = random.Random(zlib.crc32(original.encode()))
    with open(path, "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(os.path.getsize(original))))


BREAKS = {"removed": remove, "empty": make_empty, "half": cut_to_half, "random": fill_random}


def blind_play(assets):
    """Presses that lead from the instructions into a game and make two swaps and a
    hint, whatever is or is not drawn: each lands on the screen the one before led to."""
    points = [S.button_centre(assets, S.INSTRUCTIONS_PLAY), S.button_centre(assets, S.CHOICE_PLAY),
              S.cell_centre(3, 3), S.cell_centre(4, 3), S.cell_centre(5, 5), S.cell_centre(5, 6),
              S.button_centre(assets, S.GAME_HINT)]
    args = []
    for p in points:
        args += ["mousemove"] + list(display_point(*p)) + ["click", 1]
    return args + ["mousemove", 1, 1]


class Case:
    def __init__(self, name, broken, how):
        self.name, self.broken, self.how = name, broken, how

    def shortest_startup(self):
        return STARTUP_WAITS - FADE * sum(1 for rel in FADED_TO if rel in self.broken)

    def may_print_error(self):
        # Too few faces to fill a board is the one failure the game reports.
        return any(FACE.search(rel) for rel in self.broken)


def pytest_generate_tests(metafunc):
    if "case" in metafunc.fixturenames:
        files = asset_files(metafunc.config.getoption("--run-dir"), ASSET_SUFFIXES)
        cases = [Case("%s %s" % (rel, how), [rel], how) for rel in files for how in BREAKS]
        cases.append(Case("every asset removed", files, "removed"))
        metafunc.parametrize("case", cases, ids=[c.name for c in cases])


@pytest.fixture(scope="module")
def assets(run_dir):
    return Assets(run_dir)


@pytest.fixture(scope="module")
def instructions(assets):
    shot = shrink(assets.screen("instructions"))
    shot.c565()
    return shot


@pytest.mark.tools("Xvfb", "xdotool")
@pytest.mark.timeout(STARTUP_DEADLINE + EXIT_DEADLINE + 90)
def test_broken_asset(case, run_dir, assets, instructions, xvfb):
    files = asset_files(run_dir, ASSET_SUFFIXES)
    with changed_run_dir(run_dir, files, {rel: BREAKS[case.how] for rel in case.broken}) as root:
        game = Game(root, xvfb, binary=os.path.join(run_dir, "vorlix"))
        try:
            play_broken(game, case, instructions, blind_play(assets))
        finally:
            game.kill()


def play_broken(game, case, instructions, presses):
    game.find_window(timeout=STARTUP_DEADLINE)
    if "graphics/backround_instructions.bmp" not in case.broken:
        game.wait_for_screen("the instructions screen", instructions,
                             timeout=STARTUP_DEADLINE, interval=0.5)
    else:
        # Nothing to see: it must at least stay up for the whole start-up. Presses
        # sent earlier would wait in the queue anyway.
        game.wait_until("the designed start-up waits",
                        lambda: time.monotonic() - game.started > STARTUP_WAITS + 1,
                        STARTUP_DEADLINE, interval=0.2)
    rc, out = game.xvfb.xdotool(*presses, timeout=60)
    if rc != 0:
        game.check_alive()
        raise Failure("xdotool failed: " + out)
    game.quit_with_escape(timeout=EXIT_DEADLINE)
    took = time.monotonic() - game.started
    if took < case.shortest_startup():
        raise Failure("ended after %.1f s, before its start-up could be over" % took)
    allowed = (lambda l: l.startswith("error:")) if case.may_print_error() else None
    game.check_quiet(allowed)
