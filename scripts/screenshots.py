#!/usr/bin/env python3
"""Plays through the game in a virtual X server and saves each screen as the 320x240
display shows it: docs/screens/*.png. Uses the end-to-end tests' harness.

Usage: screenshots.py RUN_DIR OUT_DIR
"""

import os
import sys
import time

import numpy as np

from vorlix_e2e import Failure, Assets, Session, log, missing_tools
import play
import processes
import screens as S


def save_png(img, path):
    img.save(path)
    log("wrote " + path)


def loading_shot(game, loading):
    """A picture of the loading screen while its bar is still filling, if one is caught,
    else the full bar."""
    frames = []
    loading.watch(game, keep=frames)
    game.find_window()
    return frames[len(frames) // 2]


def black_on_board(img):
    """Pure black pixels over the board: the rising points, nothing else there is black."""
    board = img.a[S.BOARD_Y * 240 // 520:220, S.BOARD_X // 2:320]
    return int(np.count_nonzero(board == 0))


def swap_frames(game, a, b, duration=0.8):
    game.click_canvas(*S.cell_centre(*a))
    game.click_canvas(*S.cell_centre(*b))
    frames = []
    end = time.monotonic() + duration
    while time.monotonic() < end:
        frames.append(game.capture())
    return frames


def main():
    missing = missing_tools("Xvfb", "xdotool")
    if missing:
        sys.exit("missing " + ", ".join(missing) + " (scripts/install-deps.sh --test installs them)")
    processes.stop_all_on_signals()
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    run_dir, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    assets = Assets(run_dir)
    reader = S.BoardReader(assets)
    loading = S.LoadingScreen(assets)

    def put(name, img):
        save_png(img, os.path.join(out, name + ".png"))

    with Session(run_dir) as game:
        put("1-loading", loading_shot(game, loading))
        put("2-title", S.wait_background(game, assets, "intro2"))
        put("3-instructions", S.wait_background(game, assets, "instructions"))
        S.press(game, assets, S.INSTRUCTIONS_PLAY)
        game.park_pointer()
        put("4-mode-choice", S.wait_choice(game, assets, moves_chosen=True))

        for _ in range(5):
            S.press(game, assets, S.CHOICE_PLAY)
            game.park_pointer()
            board, shot = S.wait_board(game, reader, assets)
            moves = S.moves_on(board)
            if len(moves) >= 2:
                break
            S.press(game, assets, S.GAME_NEW)
            game.park_pointer()
            S.wait_choice(game, assets, moves_chosen=True)
        else:
            raise Failure("no board with two moves to show")

        # A first scoring move, then the second one caught while the faces pass.
        play.swap(game, *moves[0])
        board, shot = S.wait_board(game, reader, assets)
        moves = S.moves_on(board)
        if not moves:
            raise Failure("no move left to show a swap with")
        a, b = moves[len(moves) // 2]
        frames = swap_frames(game, a, b)
        moving = [f for f in frames if reader.read(f) is None]
        # The frame that shows most of the black points rising from the line.
        put("6-swap", max(moving or frames, key=black_on_board))
        game.park_pointer()
        board, shot = S.wait_board(game, reader, assets)

        # Mid-game: a cell selected, its frame pulsing.
        game.click_canvas(*S.cell_centre(2, 4))
        game.park_pointer()
        time.sleep(0.4)              # let the pulse grow: only the look depends on it
        put("5-board", game.capture())

        # Game over: a time game left to run out of energy.
        play.new_game(game, assets, moves=False)
        S.wait_board(game, reader, assets, stable=False)
        play.run_out_of_energy(game, assets)
        game.park_pointer()
        put("7-game-over", game.capture())
        game.quit_with_escape()


if __name__ == "__main__":
    main()
