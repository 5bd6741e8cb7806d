"""Plays the game on each emulated handheld (scripts/device.sh, headless, at its fixed
-icount) as a player would, through QEMU's monitor: the loading screen, the second title,
the instructions and the mode choice against the game's own pictures (on today's
handheld, every game pixel a crisp 2x2 block of the 640x480 display), a swap without a
line that goes back, a scoring swap, Pause holding the energy bar in time mode, and
Escape ending the game with status 0 and the guest powering off. The captured sound must
hold the round-start clip and both swaps' clips, unclipped; the guest's console must hold
nothing a good run does not print (ALSA's underruns, Mesa's driver probing among it).

Boots what `scripts/device.sh --prepare --handheld NAME` built; the canvas places come
from the native build (VORLIX_PLACES, its target vorlix_places).
"""

import os
import time

import numpy as np

import device as D
import play as P
import screens as S
from vorlix_e2e import Assets, Failure, log

CLIP_MATCH = 0.8


def start_up(dev, assets):
    """The boot, the loading screen followed, the second title and the instructions."""
    dev.wait_for_game()
    states = S.LoadingScreen(assets).watch(dev, timeout=60 * dev.slack)
    log("   loading bar: %d different pictures seen" % states)
    S.wait_background(dev, assets, "intro2", timeout=30)
    S.wait_background(dev, assets, "instructions", timeout=30)
    # The classic handheld's game reads the mouse device once its start-up and fades are
    # done.
    dev.wait_still("the instructions screen to stand still")
    dev.home_pointer()


def swaps(dev, assets):
    """Both modes chosen in turn, the dealt board read off the screen, a swap that makes
    no line and goes back, and a swap that scores."""
    reader = S.BoardReader(assets)
    S.choose_both_modes(dev, assets)
    board, shot, moves = S.deal_with_a_move(dev, reader, assets, timeout=60)
    log("   dealt board, read off the display:\n" + S.board_text(board))

    score = S.score_pixels()
    score_before = S.signature(shot, score)
    a, b = P.no_line_swap(board)
    log("   swapping %s and %s, which makes no line" % (a, b))
    P.swap(dev, a, b)
    dev.wait_until("the faces to move", lambda: reader.read(dev.capture()) != board, 20,
                   interval=0.01)
    P.went_back(dev, reader, assets, board, score_before, timeout=60)
    P.scoring_swap(dev, reader, assets, board, moves[0], score_before, timeout=60)


def pause_in_time_mode(dev, assets):
    """Time mode: the energy bar drains, Pause holds it, Resume lets it go on."""
    P.new_game(dev, assets, moves=False)
    S.wait_board(dev, S.BoardReader(assets), assets, stable=False, timeout=60)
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
    # On sdl12-compat a picture the animator thread flipped reaches the display with the
    # main thread's next present: the last one before the pause may come after Resume.
    held = S.signature(dev.wait_still("the paused game to stand still"), bar)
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


def check_sound(dev, game_dir):
    rate, mono, raw = D.read_wav(dev.wav_path)
    log("   sound: %.1f s captured at %d Hz" % (len(mono) / float(rate), rate))
    clipped = int(np.count_nonzero((raw >= 32767) | (raw <= -32768)))
    if clipped:
        raise Failure("%d captured samples are clipped at full scale" % clipped)
    for name in ("sound_roundstart", "sound_badchoice", "sound_goodchoice"):
        match, onset = D.clip_matches(mono, rate, os.path.join(game_dir, "sounds", name + ".wav"))
        log("   %s: %.2f at %.2f s" % (name, match, onset or 0.0))
        if match < CLIP_MATCH:
            raise Failure("%s is not in the captured sound (%.2f)" % (name, match))


def test_play(device, handheld):
    started = time.monotonic()
    assets = Assets(handheld.game_dir)
    for step in (start_up, swaps, pause_in_time_mode):
        step(device, assets)
        log("   %s done at %.0f s" % (step.__name__, time.monotonic() - started))
    device.quit_with_escape()
    device.check_quiet()
    check_sound(device, handheld.game_dir)
    log("   played on the %s handheld in %.0f s" % (handheld.name, time.monotonic() - started))
