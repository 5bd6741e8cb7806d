#!/usr/bin/env python3
"""Plays the game on the emulated handheld (scripts/device.sh, headless, -icount shift=3)
as a player would, through QEMU's monitor: the start-up screens against the game's own
pictures, a swap without a line that goes back, a scoring swap, Pause holding the energy
bar in time mode, and Escape ending the game with status 0 and the guest powering off.
The captured sound must hold the round-start clip and both swaps' clips, unclipped; the
guest's console must hold nothing a good run does not print (ALSA's underruns among it).

Usage: VORLIX_PLACES=build/release/places.json test_device.py [--time-limit SECONDS]
Boots what `scripts/device.sh --prepare` built; the canvas places come from the native
build (its target vorlix_places), as scripts/test.sh gives them.
"""

import argparse
import os
import signal
import sys
import time

sys.dont_write_bytecode = True     # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import device_harness as D  # noqa: E402
from vorlix_e2e import Assets, Failure, log  # noqa: E402
import screens as S  # noqa: E402

RUN_DIR = os.path.join(D.ROOT, "build", "device", "vorlix")
CLIP_MATCH = 0.8
LAST_SHOT = os.path.join(D.ROOT, "build", "device", "test-last-shot.ppm")


def no_line_swap(board):
    good = set(S.moves_on(board))
    for col in range(S.SIZE - 1):
        for row in range(S.SIZE):
            pair = ((col, row), (col + 1, row))
            if pair not in good and board[pair[0]] != board[pair[1]]:
                return pair
    raise Failure("every swap on this board makes a line:\n" + S.board_text(board))


def swap(dev, a, b):
    dev.click_canvas(*S.cell_centre(*a))
    dev.click_canvas(*S.cell_centre(*b))
    dev.park_pointer()


def play(dev, assets):
    reader = S.BoardReader(assets)
    # The boot: the card leaves its boot mode when the game sets its own.
    dev.wait_until("the game's display mode", lambda: dev.capture() and dev.shown_game, 120,
                   interval=0.2)
    _, states = S.reach_instructions(dev, assets, S.LoadingScreen(assets))
    log("   loading bar: %d different pictures seen" % states)
    # The game reads the mouse device once its start-up and fades are done.
    dev.wait_still("the instructions screen to stand still")
    dev.home_pointer()

    S.choose_both_modes(dev, assets)
    board, shot, moves = S.deal_with_a_move(dev, reader, assets, timeout=60)
    log("   dealt board, read off the framebuffer:\n" + S.board_text(board))

    score = S.score_pixels()
    score_before = S.signature(shot, score)
    a, b = no_line_swap(board)
    log("   swapping %s and %s, which makes no line" % (a, b))
    swap(dev, a, b)
    dev.wait_until("the faces to move", lambda: reader.read(dev.capture()) != board, 20,
                   interval=0.01)
    back, shot = S.wait_board(dev, reader, assets, settle=1.0, timeout=60)
    if back != board:
        raise Failure("a swap without a line changed the board:\n" + S.board_text(back))
    if S.signature(shot, score) != score_before:
        raise Failure("a swap without a line changed the score")

    a, b = moves[0]
    log("   swapping %s and %s" % (a, b))
    swap(dev, a, b)

    def scored():
        shot = dev.capture()
        return shot if S.signature(shot, score) != score_before else None
    dev.wait_until("the score to change", scored, 60)
    after, shot = S.wait_board(dev, reader, assets, timeout=60)
    if S.lines_on(after):
        raise Failure("lines are left on the board after the move:\n" + S.board_text(after))

    # Time mode: the energy bar drains, Pause holds it, Resume lets it go on.
    S.press(dev, assets, S.GAME_NEW)
    dev.park_pointer()
    S.wait_choice(dev, assets, moves_chosen=True)
    S.press(dev, assets, S.CHOICE_TIME)
    dev.park_pointer()
    S.wait_choice(dev, assets, moves_chosen=False)
    S.press(dev, assets, S.CHOICE_PLAY)
    dev.park_pointer()
    S.wait_board(dev, reader, assets, stable=False, timeout=60)
    w, h = assets.size("graphics/game_progress_bar.bmp")
    bar = S.pixels_of((S.PROGRESS_BAR[0], S.PROGRESS_BAR[1], w, h))
    # The drain seen unpaused gives the time to wait paused: several of its steps.
    first = S.signature(dev.capture(), bar)
    began = time.monotonic()
    dev.wait_until("the energy bar to drain", lambda: S.signature(dev.capture(), bar) != first,
                   60)
    step = time.monotonic() - began
    pause_pixels = S.pixels_of(S.button_rect(assets, S.GAME_PAUSE))
    shown = S.signature(dev.capture(), pause_pixels)
    S.press(dev, assets, S.GAME_PAUSE)
    dev.park_pointer()
    dev.wait_until("the Resume button",
                   lambda: S.signature(dev.capture(), pause_pixels) != shown, 20)
    held = S.signature(dev.capture(), bar)
    hold = max(3 * step, 2.0)
    end = time.monotonic() + hold
    while time.monotonic() < end:
        if S.signature(dev.capture(), bar) != held:
            raise Failure("the energy bar moved while the game was paused")
        time.sleep(0.1)
    log("   the energy bar held for %.1f s paused (it moved within %.1f s unpaused)"
        % (hold, step))
    S.press(dev, assets, S.GAME_PAUSE)
    dev.park_pointer()
    dev.wait_until("the energy bar to drain again after Resume",
                   lambda: S.signature(dev.capture(), bar) != held, 60)

    dev.quit_with_escape()


def check_sound(dev, run_dir):
    import numpy as np
    rate, mono, raw = D.read_wav(dev.wav_path)
    log("   sound: %.1f s captured at %d Hz" % (len(mono) / float(rate), rate))
    clipped = int(np.count_nonzero((raw >= 32767) | (raw <= -32768)))
    if clipped:
        raise Failure("%d captured samples are clipped at full scale" % clipped)
    for name in ("sound_roundstart", "sound_badchoice", "sound_goodchoice"):
        match, onset = D.clip_matches(mono, rate, os.path.join(run_dir, "sounds", name + ".wav"))
        log("   %s: %.2f at %.2f s" % (name, match, onset or 0.0))
        if match < CLIP_MATCH:
            raise Failure("%s is not in the captured sound (%.2f)" % (name, match))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--time-limit", type=float, default=330)
    options = parser.parse_args()

    # The test's own limit: the emulator and everything with it go down with it.
    dev = None

    def out_of_time(signum, frame):
        log("FAILED: the test's own time limit of %.0f s ran out" % options.time_limit)
        if dev is not None:
            log(dev.console_tail())
            dev.kill()
        os._exit(1)
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.setitimer(signal.ITIMER_REAL, options.time_limit)

    started = time.monotonic()
    if not os.path.isfile(os.path.join(RUN_DIR, "vorlix")):
        log("FAILED: nothing built: run scripts/device.sh --prepare first")
        sys.exit(1)
    assets = Assets(RUN_DIR)
    try:
        dev = D.Device(icount=3)
        play(dev, assets)
        problems = D.console_problems(dev.output())
        if problems:
            raise Failure("the guest printed what a good run does not:\n" + "\n".join(problems))
        check_sound(dev, RUN_DIR)
    except Failure as e:
        log("FAILED: %s" % e)
        if dev is not None and dev.last_shot is not None:
            dev.last_shot.save(LAST_SHOT)
            log("the last look at the display: " + LAST_SHOT)
        sys.exit(1)
    finally:
        if dev is not None:
            dev.cleanup()
    log("ok: played on the emulated handheld in %.0f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
