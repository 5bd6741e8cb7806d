"""Plays the real game in a virtual X server as a player would, with real pointer
presses, and checks each screen against the game's own pictures. Every test captures
the mixed sound (SDL's disk driver) and checks it is clean: no clipped sample, no burst
above 16 kHz.
"""

import time

import pytest

from vorlix_e2e import Assets, Failure, SoundCapture, display_point, log, shrink
import play
import screens as S

pytestmark = [pytest.mark.tools("Xvfb", "xdotool"), pytest.mark.timeout(170)]


@pytest.fixture
def sound():
    """The mixed sound, written to a file: pass sound.env to the game, and
    sound.check() once it has ended."""
    with SoundCapture() as capture:
        yield capture


def test_moves(run_dir, session, sound):
    """Start-up, mode choice, one scoring swap, new game, Escape."""
    play.moves_game(session(run_dir, extra_env=sound.env), Assets(run_dir))
    sound.check()


def test_gameover(run_dir, session, sound):
    """A time-mode game left to run out of energy, play again, Escape."""
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    game = session(run_dir, extra_env=sound.env)
    S.reach_instructions(game, assets)
    # Timed from the press on PLAY, before the drain can start: however late the
    # screen is read, the time measured is never shorter than the energy lasted.
    play.start_game(game, assets, moves=False)
    began = time.monotonic()
    S.wait_board(game, reader, assets, stable=False)

    shot = play.run_out_of_energy(game, assets)
    took = time.monotonic() - began
    log("   game over %.1f s after the press on PLAY" % took)
    if took < 3:
        raise Failure("the energy ran out after only %.1f s" % took)

    # The final score, 0, is drawn centred on (305, 305): one small figure. The
    # background and the score reach the display in two flips, and a shot can fall
    # between them on a slow (sanitizer) build: the score gets its own wait.
    expected = shrink(assets.screen("gameover"))
    score_pixels = S.pixels_of(S.final_score_box())

    def score_drawn():
        return S.drawn_box(game.capture(), expected, score_pixels)
    box = S.drawn_box(shot, expected, score_pixels)
    if box is None:
        try:
            box = game.wait_until("the final score", score_drawn, 5)
        except Failure:
            raise Failure("no final score is drawn")
    x0, y0, x1, y1 = box
    cx, cy = display_point(*S.FINAL_SCORE_CENTRE)
    mid_x, mid_y = (x0 + x1) / 2, (y0 + y1) / 2
    if abs(mid_x - cx) > 3 or abs(mid_y - cy) > 3:
        raise Failure("the final score is centred on display (%.1f, %.1f), not (%d, %d)"
                      % (mid_x, mid_y, cx, cy))
    if x1 - x0 > 14:
        raise Failure("the final score is %d pixels wide: more than the one figure of 0"
                      % (x1 - x0 + 1))

    S.press(game, assets, S.GAMEOVER_PLAY)
    game.park_pointer()
    S.wait_choice(game, assets, moves_chosen=True)
    game.quit_with_escape()
    game.check_quiet()
    sound.check()


def test_selector(run_dir, session, sound):
    """The pulsing frame of a selected cell goes away completely once the selection
    ends, whether cancelled on the cell itself or by a press on a far cell."""
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    clean = play.clean_board(assets)
    game = session(run_dir, extra_env=sound.env)
    S.reach_instructions(game, assets)
    play.start_game(game, assets)
    S.wait_board(game, reader, assets)
    for cell, cancel in (((3, 3), (3, 3)), ((0, 5), (6, 1))):
        frame = play.wait_selected(game, cell, clean)
        game.click_canvas(*S.cell_centre(*cancel))
        game.park_pointer()
        try:
            game.wait_for_screen("the selector around %s to be wiped" % (cell,), clean,
                                 frame, ratio=1.0, timeout=5)
        except Failure as e:
            shot = game.capture()
            left = S.drawn_box(shot, clean, frame)
            raise Failure("%s; still drawn within display box %s" % (e, left))
    game.quit_with_escape()
    game.check_quiet()
    sound.check()


def test_restarts(run_dir, session, sound):
    """Quick play right after a round starts: new game and play again while the round's
    clip still sounds (it starts over), and a swap at once (two clips together). Only
    the sound is judged."""
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    game = session(run_dir, extra_env=sound.env)
    S.reach_instructions(game, assets)
    play.start_game(game, assets)
    S.wait_board(game, reader, assets, stable=False)
    # Each round's clip (0.8 s) starts over at another point of its predecessor; the
    # waits only vary that point, nothing hangs on them.
    new_game = display_point(*S.button_centre(assets, S.GAME_NEW))
    choice_play = display_point(*S.button_centre(assets, S.CHOICE_PLAY))
    cells = [display_point(*S.cell_centre(*cell)) for cell in ((3, 3), (4, 3))]
    for gap in (0.0, 0.1, 0.2, 0.3, 0.45):
        time.sleep(gap)
        game.click_all([new_game, choice_play])
        game.click_all(cells)
    S.wait_board(game, reader, assets)
    game.quit_with_escape()
    game.check_quiet()
    sound.check()
