"""Bounded random play: seeded real pointer presses and motion over every screen and
button, mostly over the board while it shows. Every 50 events the game must prove that
it still reacts (a press with a visible effect); at the end it must still answer and
quit cleanly on Escape.
"""

import random
import time

import pytest

from vorlix_e2e import Assets, DISPLAY_H, DISPLAY_W, Failure, display_point, log, ratio_on, shrink
import screens as S

pytestmark = [pytest.mark.tools("Xvfb", "xdotool"), pytest.mark.timeout(400)]

WALL_CLOCK_BOUND = 300      # seconds for the whole run
CHECK_EVERY = 50
REACT_WITHIN = 20           # a board press may block for a whole cascade


class Screens:
    """Tells which screen is showing from its background."""

    def __init__(self, assets):
        self.assets = assets
        self.backgrounds = {}
        for name in ("instructions", "playchoice", "game", "gameover"):
            self.backgrounds[name] = shrink(S.game_background(assets) if name == "game"
                                            else assets.screen(name))
            self.backgrounds[name].c565()
        # Places where buttons, markers, the board, the score and texts change the
        # picture are left out; what remains is plain background.
        self.rest = {
            "instructions": S.everything() - S.pixels_of(
                S.button_rect(assets, S.INSTRUCTIONS_PLAY)),
            "playchoice": S.everything() - S.pixels_of((60, 260, 520, 240)),
            "game": S.game_canvas_rest(assets),
            "gameover": S.everything() - S.pixels_of(S.final_score_box())
                        - S.pixels_of(S.button_rect(assets, S.GAMEOVER_PLAY)),
        }

    def which(self, shot):
        for name, bg in self.backgrounds.items():
            if ratio_on(shot, bg, self.rest[name]) >= 0.995:
                return name
        return None


def targets(assets):
    """Weighted places to aim at, as canvas points: the board above all, then every
    button of every screen, then anywhere at all."""
    board = [S.cell_centre(c, r) for c in range(S.SIZE) for r in range(S.SIZE)]
    buttons = [S.button_centre(assets, b) for b in (
        S.INSTRUCTIONS_PLAY, S.CHOICE_PLAY, S.CHOICE_MOVES, S.CHOICE_TIME, S.GAME_PAUSE,
        S.GAME_SOUND, S.GAME_NEW, S.GAME_HINT, S.GAMEOVER_PLAY)]
    return board, buttons


def random_event(rng, board, buttons):
    """One xdotool command list: a motion, or a motion and a press."""
    pick = rng.random()
    if pick < 0.65:
        cx, cy = rng.choice(board)
        cx += rng.randint(-17, 17)
        cy += rng.randint(-17, 17)
        x, y = display_point(cx, cy)
    elif pick < 0.9:
        x, y = display_point(*rng.choice(buttons))
    else:
        x, y = rng.randrange(DISPLAY_W), rng.randrange(DISPLAY_H)
    args = ["mousemove", x, y]
    if rng.random() < 0.6:
        args += ["click", rng.choice((1, 1, 1, 2, 3))]
    return args


def prove_responsive(game, assets, screens):
    """Finds out which screen shows and presses something whose effect must be seen
    within REACT_WITHIN seconds, until the mode choice shows time marked. Returns the
    screen found first."""
    first = None
    for _ in range(4):
        game.park_pointer()
        shown = game.wait_until("a screen the game can be at",
                                lambda: screens.which(game.capture()), REACT_WITHIN,
                                interval=0.1)
        first = first or shown
        if shown == "playchoice":
            # Moves marks moves whatever was marked; time then moves the marker.
            S.press(game, assets, S.CHOICE_MOVES)
            game.park_pointer()
            S.wait_choice(game, assets, moves_chosen=True, timeout=REACT_WITHIN)
            S.press(game, assets, S.CHOICE_TIME)
            game.park_pointer()
            S.wait_choice(game, assets, moves_chosen=False, timeout=REACT_WITHIN)
            if not game.responds():
                raise Failure("the window no longer answers")
            return first
        button = {"instructions": S.INSTRUCTIONS_PLAY, "game": S.GAME_NEW,
                  "gameover": S.GAMEOVER_PLAY}[shown]
        S.press(game, assets, button)
        game.park_pointer()

        # A game whose energy ran out shows the game-over screen instead.
        def moved_on():
            now = screens.which(game.capture())
            return now if now not in (None, shown) else None
        game.wait_until("the game to leave the %s screen" % shown, moved_on, REACT_WITHIN,
                        interval=0.1)
    raise Failure("the game never reached the mode choice")


@pytest.mark.parametrize("seed, events", [(20240, 400)])
def test_random_play(run_dir, session, seed, events):
    assets = Assets(run_dir)
    screens = Screens(assets)
    board, buttons = targets(assets)
    rng = random.Random(seed)
    began = time.monotonic()
    seen = {}
    game = session(run_dir)
    S.reach_instructions(game, assets)
    for start in range(0, events, CHECK_EVERY):
        batch = []
        for _ in range(min(CHECK_EVERY, events - start)):
            batch += random_event(rng, board, buttons)
            batch += ["sleep", "%.3f" % rng.uniform(0.01, 0.15)]
        game.check_alive()
        batch_began = time.monotonic()
        rc, out = game.xvfb.xdotool(*batch, timeout=120)
        if rc != 0:
            game.check_alive()
            raise Failure("xdotool failed: " + out)
        sent = time.monotonic()
        shown = prove_responsive(game, assets, screens)
        seen[shown] = seen.get(shown, 0) + 1
        log("   events %d-%d: sent in %.1f s, found the %s screen, answered in %.1f s"
            % (start + 1, min(start + CHECK_EVERY, events), sent - batch_began, shown,
               time.monotonic() - sent))
        if time.monotonic() - began > WALL_CLOCK_BOUND:
            raise Failure("random play took more than %d s" % WALL_CLOCK_BOUND)
    log("   %d events; screens found at the checks: %s" % (events, seen))
    game.quit_with_escape()
    game.check_quiet()
