#!/usr/bin/env python3
"""Plays the real game in a virtual X server as a player would, with real pointer
presses, and checks each screen against the game's own pictures.

Usage: test_play.py RUN_DIR [moves|gameover|selector|restarts]...
  moves     start-up, mode choice, one scoring swap, new game, Escape
  gameover  a time-mode game left to run out of energy, play again, Escape
  selector  a selection cancelled leaves no trace of its frame
  restarts  new game and play again while the round's clip sounds, swaps at once
Every case captures the mixed sound (SDL's disk driver) and checks it is clean.
"""

import os
import sys
import time

from vorlix_e2e import (Assets, Failure, Session, SoundCapture, display_point, log, need_tools,
                        run_cases, shrink)
import play
import screens as S


def case_moves(run_dir, allowed=None, watch_loading=True, **session):
    """session: how to start the game, as Session takes it (default: ./vorlix in run_dir);
    allowed: output lines that are not the game's, as check_quiet takes it; without
    watch_loading the loading screen is not followed."""
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    loading = S.LoadingScreen(assets) if watch_loading else None
    with Session(run_dir, **session) as game:
        _, states = S.reach_instructions(game, assets, loading)
        if watch_loading:
            log("   loading bar: %d different pictures seen" % states)

        S.choose_both_modes(game, assets)
        board, shot, moves = S.deal_with_a_move(game, reader, assets)
        log("   dealt board:\n" + S.board_text(board))

        score = S.score_pixels()
        score_before = S.signature(shot, score)

        # A swap that makes no line: the faces go back, nothing scores.
        # The swap there and back is over too quickly to be sure of catching it; what
        # stays is the selection: its frame comes with the first press and goes with the
        # second, as the swap starts.
        a, b = play.no_line_swap(board)
        log("   swapping %s and %s, which makes no line" % (a, b))
        clean = play.clean_board(assets)
        frame = play.wait_selected(game, a, clean)
        game.click_canvas(*S.cell_centre(*b))
        game.park_pointer()
        game.wait_for_screen("the selector around %s to go as the swap starts" % (a,), clean,
                             frame, ratio=1.0, timeout=5)
        back, shot = S.wait_board(game, reader, assets, settle=1.0)
        if back != board:
            raise Failure("a swap without a line changed the board:\n" + S.board_text(back))
        if S.signature(shot, score) != score_before:
            raise Failure("a swap without a line changed the score")

        a, b = moves[0]
        log("   swapping %s and %s" % (a, b))
        play.swap(game, a, b)

        def scored():
            shot = game.capture()
            return shot if S.signature(shot, score) != score_before else None
        game.wait_until("the score to change", scored, 20)

        after, shot = S.wait_board(game, reader, assets)
        log("   board after the move:\n" + S.board_text(after))
        if after == board:
            raise Failure("the board did not change after a scoring swap")
        if S.lines_on(after):
            raise Failure("lines are left on the board after the move:\n" + S.board_text(after))
        if S.signature(shot, score) == score_before:
            raise Failure("the score went back to its old picture")

        # New game leads back to the mode choice, on moves.
        S.press(game, assets, S.GAME_NEW)
        game.park_pointer()
        S.wait_choice(game, assets, moves_chosen=True)
        game.quit_with_escape()
        game.check_quiet(allowed)


def case_gameover(run_dir, **session):
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    with Session(run_dir, **session) as game:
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


def case_selector(run_dir, **session):
    """The pulsing frame of a selected cell goes away completely once the selection
    ends, whether cancelled on the cell itself or by a press on a far cell."""
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    clean = play.clean_board(assets)
    with Session(run_dir, **session) as game:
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


def case_restarts(run_dir, **session):
    """Quick play right after a round starts: new game and play again while the round's
    clip still sounds (it starts over), and a swap at once (two clips together). Only
    the sound is judged."""
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    with Session(run_dir, **session) as game:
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


def heard_clean(case):
    """The case played with its mixed sound captured, then checked: no clipped sample,
    no burst above 16 kHz."""
    def run(run_dir):
        with SoundCapture() as sound:
            case(run_dir, extra_env=sound.env)
            sound.check()
    return run


CASES = {"moves": heard_clean(case_moves), "gameover": heard_clean(case_gameover),
         "selector": heard_clean(case_selector), "restarts": heard_clean(case_restarts)}


def main():
    need_tools("Xvfb", "xdotool", "import")
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    run_dir = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(CASES)
    run_cases([(n, lambda n=n: CASES[n](run_dir)) for n in names])


if __name__ == "__main__":
    main()
