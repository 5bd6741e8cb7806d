#!/usr/bin/env python3
"""Starts the game with each of its picture, font and sound files broken in turn
(removed, empty, cut to half its size, replaced by random bytes of the same size) and
with all of them removed at once. Every time the game must get through its start-up,
take a few blind presses on the way into a game, and end with exit code 0 on Escape,
without crashing and without printing anything, except an "error:" line when the faces
it needs are missing.

Usage: test_broken_assets.py RUN_DIR [JOBS] [SUBSTRING]
  JOBS       games run at once, each in its own X server (default 16)
  SUBSTRING  only cases whose name contains it
"""

import concurrent.futures
import os
import random
import re
import shutil
import sys
import tempfile
import time
import zlib


from vorlix_e2e import Assets, Failure, Game, Xvfb, display_point, log, need_tools, shrink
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


def asset_files(run_dir):
    found = []
    for top in ("graphics", "sounds"):
        for root, _, files in os.walk(os.path.join(run_dir, top)):
            for name in files:
                if name.endswith(ASSET_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(root, name), run_dir))
    return sorted(found)


def remove(path, size):
    os.unlink(path)


def make_empty(path, size):
    os.unlink(path)
    open(path, "wb").close()


def cut_to_half(path, size):
    with open(os.path.realpath(path), "rb") as f:
        data = f.read(size // 2)
    os.unlink(path)
    with open(path, "wb") as f:
        f.write(data)


def fill_random(path, size):
    rng = random.Random(zlib.crc32(path.encode()))
    os.unlink(path)
    with open(path, "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(size)))


BREAKS = {"removed": remove, "empty": make_empty, "half": cut_to_half, "random": fill_random}


def build_run_dir(run_dir, files, broken, how):
    """A run directory of links to the real files, with the broken ones replaced."""
    root = tempfile.mkdtemp(prefix="vorlix-broken-")
    for rel in files:
        target = os.path.join(root, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.symlink(os.path.join(run_dir, rel), target)
    for rel in broken:
        BREAKS[how](os.path.join(root, rel), os.path.getsize(os.path.join(run_dir, rel)))
    return root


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


def run_case(case, run_dir, files, instructions, presses):
    root = build_run_dir(run_dir, files, case.broken, case.how)
    xvfb = game = None
    try:
        xvfb = Xvfb()
        game = Game(root, xvfb, binary=os.path.join(run_dir, "vorlix"))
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
        rc, out = xvfb.xdotool(*presses, timeout=60)
        if rc != 0:
            game.check_alive()
            raise Failure("xdotool failed: " + out)
        game.quit_with_escape(timeout=EXIT_DEADLINE)
        took = time.monotonic() - game.started
        if took < case.shortest_startup():
            raise Failure("ended after %.1f s, before its start-up could be over" % took)
        allowed = (lambda l: l.startswith("error:")) if case.may_print_error() else None
        game.check_quiet(allowed)
        return None
    except Failure as e:
        return str(e)
    finally:
        if game:
            game.kill()
        if xvfb:
            xvfb.stop()
        shutil.rmtree(root, ignore_errors=True)


def main():
    need_tools("Xvfb", "xdotool")
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    run_dir = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 16
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    files = asset_files(run_dir)
    if not files:
        log("no assets in " + run_dir)
        sys.exit(1)

    cases = [Case("%s %s" % (rel, how), [rel], how) for rel in files for how in BREAKS]
    cases.append(Case("every asset removed", files, "removed"))
    cases = [c for c in cases if only in c.name]

    assets = Assets(run_dir)
    instructions = shrink(assets.screen("instructions"))
    instructions.c565()
    presses = blind_play(assets)

    log("%d cases, %d at a time" % (len(cases), jobs))
    began = time.monotonic()
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(run_case, c, run_dir, files, instructions, presses): c
                   for c in cases}
        for future in concurrent.futures.as_completed(futures):
            case = futures[future]
            error = future.result()
            if error:
                failures.append(case.name)
                log("FAILED %s: %s" % (case.name, error))
    log("%d cases in %.0f s, %d failed" % (len(cases), time.monotonic() - began, len(failures)))
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
