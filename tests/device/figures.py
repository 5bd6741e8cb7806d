#!/usr/bin/env python3
"""Device-time figures: boots the emulated handheld headless under -icount with
vorlix-watch logging the framebuffer's changes and the input events on the guest's own
clock, plays a short game through QEMU's monitor and reads the figures off that log.

Usage: figures.py [--handheld classic|today] [--icount N]... (default: 3 and 2 for
classic, the harness's shift 1 for today)
Boots what `scripts/device.sh --prepare` built, with VORLIX_PLACES naming the native
build's places.json; scripts/device-figures.sh does all of it. VORLIX_FIGURES_CONSOLE=PREFIX
keeps each run's whole console in PREFIX.HANDHELD-SHIFT.txt.
"""

import argparse
import os
import re
import statistics
import sys

import device as D
import play as P
import screens as S
from vorlix_e2e import Assets, DISPLAY_W, Failure, display_point, log
from watch_log import LogFailure, parse, start_on_drm

HANDHELD = D.HANDHELDS["classic"]
# The design's waits on the way to the instructions: six loading-bar frames of 20 ms,
# 2000 ms, a fade, 3000 ms and a fade.
DESIGN_FADE_S = 1.52
DESIGN_FADE_CHANGES_S = 1.48
DESIGN_TO_INSTRUCTIONS_S = 6 * 0.020 + 2.0 + DESIGN_FADE_S + 3.0 + DESIGN_FADE_S
DESIGN_TICK_WAIT_S = 0.050
BTN_LEFT = 272
KEY_ESC = 1
# Changes this far apart belong to one burst (a fade, a swap's animations).
BURST_GAP_S = 0.15
# Said by init once the start that fills Mesa's shader cache (vorlix.warm=1) has ended.
WARM_LINE = "vorlix-device: shader cache:"


def play(dev, assets):
    """A short game: returns the presses in order, "button" or ("board", cell)."""
    reader = S.BoardReader(assets)
    dev.wait_for_game()
    S.reach_instructions(dev, assets)
    dev.wait_still("the instructions screen to stand still")
    dev.home_pointer()
    P.start_game(dev, assets)
    presses = ["button", "button"]
    for swaps in range(1, 4):
        board, _ = S.wait_board(dev, reader, assets, timeout=60)
        moves = S.moves_on(board)
        if not moves:
            break
        P.swap(dev, *moves[0])
        presses += [("board", cell) for cell in moves[0]]
        if swaps < 3:
            dev.wait_until("the faces to move", lambda: reader.read(dev.capture()) != board,
                           20, interval=0.01)
    S.wait_board(dev, reader, assets, timeout=60)
    dev.quit_with_escape()
    return presses


def bursts_of(times):
    out = []
    for t in times:
        if out and t - out[-1][-1] <= BURST_GAP_S:
            out[-1].append(t)
        else:
            out.append([t])
    return out


def warm_start():
    return "vorlix.warm=1" in os.environ.get("VORLIX_GUEST_ENV", "").split()


def first_open(opens, pattern, after=0.0):
    for t, path in opens:
        if t >= after and re.search(pattern, path):
            return t
    return None


def game_pixel(index, scale):
    """A display pixel's index as the game pixel's it shows (the display shows each
    game pixel scale x scale)."""
    row, col = divmod(index, DISPLAY_W * scale)
    return row // scale * DISPLAY_W + col // scale


def figures(icount, presses_out=None):
    assets = Assets(HANDHELD.game_dir)
    # The tick probe is built for the classic handheld only.
    probe = HANDHELD.name == "classic"
    # The figures' runs keep sleep=on, as measured: the watch spins, so the guest never
    # idles and the host's clock never reaches it.
    dev = D.Device(HANDHELD, icount=icount, watch=True, probe=probe, skip_idle=False)
    try:
        if warm_start():
            # The first start's pictures are not the watched game's.
            dev.wait_until("the start that fills the shader cache to end",
                           lambda: WARM_LINE in dev.output(), 120, interval=0.5)
        presses = play(dev, assets)
        console = dev.output()
    finally:
        dev.cleanup()
    # The whole console kept for a closer look, when asked for.
    keep = os.environ.get("VORLIX_FIGURES_CONSOLE")
    if keep:
        with open("%s.%s-%d.txt" % (keep, HANDHELD.name, icount), "w") as f:
            f.write(console)
    return read(console, presses, icount)


def read(console, presses, icount):
    """The figures off a watched game's console; presses: what play() pressed."""
    watched = parse(console)
    s = HANDHELD.scale
    frames = [(t, game_pixel(a, s), game_pixel(b, s)) for t, a, b in watched.frames]
    inputs, opens = watched.inputs, watched.opens
    end, cost = watched.end, watched.cost
    underruns = console.count(D.UNDERRUN)
    times = [t for t, _, _ in frames]
    fig = {"icount": icount, "underruns": underruns, "run_s": end,
           "watch_share": cost / end if end else None}

    probe = re.search(r"^scenario heavy: (\d+) ticks, ([\d.]+) us per tick", console, re.M)
    fig["probe_tick_s"] = float(probe.group(2)) / 1e6 if probe else None
    fig["first_change_s"] = times[0]
    downs = [t for t, kind, code, value in inputs if kind == 1 and code == BTN_LEFT and value]
    first_press = downs[0] if downs else end
    if HANDHELD.name == "classic":
        # The first picture: the loading screen over most of the display (SDL's cursor
        # comes before it, in the top rows).
        fig["first_picture_s"] = next(t for t, a, b in frames if b - a > DISPLAY_W * 100)
        # The fades: the long bursts after the loading screen's, which begins with the
        # first picture and whose percentage may change as often as a fade's steps.
        long_bursts = [b for b in bursts_of([t for t in times if t < first_press])
                       if b[-1] - b[0] >= 0.8 and b[0] > fig["first_picture_s"]]
        fades = long_bursts[:2]
    else:
        fig["first_picture_s"], fades = start_on_drm(frames, first_press, DISPLAY_W * 100)
        if fig["first_picture_s"] is None:
            raise Failure("no loading screen after the mode set's flip")
    if len(fades) < 2:
        raise Failure("fewer than two fades before the first press")
    fig["fades_s"] = [b[-1] - b[0] for b in fades]
    fig["title_s"] = fades[0][-1]
    fig["instructions_s"] = fades[1][-1]
    # The way there in parts: the loading screen's changes, the waits between, the fades.
    loading = [t for t in times if fig["first_picture_s"] <= t < fades[0][0]]
    fig["loading_s"] = loading[-1] - fig["first_picture_s"]
    fig["title_wait_s"] = fades[0][0] - loading[-1]
    fig["instructions_wait_s"] = fades[1][0] - fades[0][-1]
    # The loading screen's flips, each a small file loaded and the bar drawn: their
    # spacing is mostly what a flip itself costs.
    fig["loading_flip_intervals_s"] = [b - a for a, b in zip(loading, loading[1:])]
    fig["fade_step_intervals_s"] = [b - a for f in fades for a, b in zip(f, f[1:])]

    # Where the time before the first picture goes, from the files the game opened.
    if HANDHELD.name == "classic":
        marks = [("libraries loaded (first device opened)",
                  first_open(opens, r"^/dev/(fb|snd|tty)")),
                 ("framebuffer opened (SDL's video start)", first_open(opens, r"^/dev/fb0")),
                 ("console opened for the keys", first_open(opens, r"^/dev/tty")),
                 ("mouse opened (end of SDL's video start)",
                  first_open(opens, r"^/dev/input/mice")),
                 ("sound device opened", first_open(opens, r"^/dev/snd/pcm")),
                 ("first picture", fig["first_picture_s"])]
    else:
        # SDL 2's KMSDRM start opens the card, then Mesa (EGL, GBM, its GL driver)
        # draws and flips the first picture; the input devices come with SDL's video.
        marks = [("libraries loaded (first device opened)",
                  first_open(opens, r"^/dev/(dri|snd|input|tty)")),
                 ("DRM card opened (SDL's KMSDRM start)", first_open(opens, r"^/dev/dri/card")),
                 ("input devices opened", first_open(opens, r"^/dev/input/event")),
                 ("first change (the mode set's black flip)", fig["first_change_s"]),
                 ("sound device opened", first_open(opens, r"^/dev/snd/pcm")),
                 ("first picture (the loading screen)", fig["first_picture_s"])]
    fig["start_marks"] = marks
    # Where the game's time went by thread, read once at the Escape press.
    by_name = {}
    for _, cpu, name in watched.threads:
        by_name[name] = by_name.get(name, 0.0) + cpu
    fig["threads"] = sorted(by_name.items(), key=lambda kv: -kv[1])
    fig["threads_at_s"] = next((t for t, kind, code, value in inputs
                                if kind == 1 and code == KEY_ESC and value), None)
    lib_opens = [t for t, path in opens if "/vorlix/lib/" in path or "/lib/" in path]
    fig["last_library_seen_s"] = max(lib_opens) if lib_opens else None

    # Presses: a board press to the first change over the pressed cell.
    if len(downs) != len(presses):
        raise Failure("%d presses sent, %d seen by the guest" % (len(presses), len(downs)))
    lat = []
    for t, kind in zip(downs, presses):
        if kind == "button":
            continue
        x, y = display_point(*S.cell_centre(*kind[1]))
        over = [f for f, a, b in frames
                if f > t and a // DISPLAY_W - 12 <= y <= b // DISPLAY_W + 12]
        if over:
            lat.append(over[0] - t)
    fig["board_press_s"] = lat

    # Flips after each swap's second press, until its burst of changes ends.
    swap_presses = [t for i, t in enumerate(downs) if presses[i] != "button"][1::2]
    intervals = []
    for t in swap_presses:
        burst = [f for f in times if f > t]
        seq = [burst[0]] if burst else []
        for f in burst[1:]:
            if f - seq[-1] > BURST_GAP_S:
                break
            seq.append(f)
        intervals += [b - a for a, b in zip(seq, seq[1:])]
    fig["swap_flip_intervals_s"] = intervals
    return fig


def ms(x):
    return "%.1f ms" % (x * 1000) if x is not None else "-"


def report(fig):
    print("## %s handheld, -icount shift=%d (%d M instructions/s)%s"
          % (HANDHELD.name, fig["icount"], 1000 >> fig["icount"],
             ", guest " + os.environ["VORLIX_GUEST_ENV"] if os.environ.get("VORLIX_GUEST_ENV")
             else ""))
    print("start to first change of the display: %s" % ms(fig["first_change_s"]))
    print("start to first picture (loading screen): %s" % ms(fig["first_picture_s"]))
    print("start to title (end of the first fade): %.2f s" % fig["title_s"])
    print("start to instructions (end of the second fade): %.2f s (design %.2f s, %+.2f s)"
          % (fig["instructions_s"], DESIGN_TO_INSTRUCTIONS_S,
             fig["instructions_s"] - DESIGN_TO_INSTRUCTIONS_S))
    print("in parts: loading screen %s (design 6 x 20 ms), to the first fade %s (design "
          "2000 ms), title to the second fade %s (design 3000 ms)"
          % (ms(fig["loading_s"]), ms(fig["title_wait_s"]), ms(fig["instructions_wait_s"])))
    print("fades, first to last change: %s (design %.2f s)"
          % (", ".join("%.2f s" % f for f in fig["fades_s"]), DESIGN_FADE_CHANGES_S))
    if HANDHELD.name != "classic":
        for what, key in (("the loading screen's flips", "loading_flip_intervals_s"),
                          ("the fades' changes", "fade_step_intervals_s")):
            iv = fig[key]
            if iv:
                print("%s: %d intervals, median %s" % (what, len(iv), ms(statistics.median(iv))))
    iv = fig["swap_flip_intervals_s"]
    if iv:
        med = statistics.median(iv)
        print("flips after a swap: %d intervals, median %s, 90th percentile %s, max %s; "
              "median less the %d ms wait: %s"
              % (len(iv), ms(med), ms(sorted(iv)[int(0.9 * (len(iv) - 1))]), ms(max(iv)),
                 DESIGN_TICK_WAIT_S * 1000, ms(med - DESIGN_TICK_WAIT_S)))
    lat = fig["board_press_s"]
    if lat:
        print("board press to first changed pixel: %s (max %s)"
              % (", ".join(ms(x) for x in lat), ms(max(lat))))
    if fig["probe_tick_s"] is not None:
        print("the tick probe's heavy scenario (eight columns dropping), per tick: %s"
              % ms(fig["probe_tick_s"]))
    print("ALSA underruns over the game: %d" % fig["underruns"])
    print("before the first picture:")
    prev = 0.0
    for name, t in fig["start_marks"]:
        if t is None:
            print("  %-40s -" % name)
            continue
        print("  %-40s at %s (+%s)" % (name, ms(t), ms(t - prev)))
        prev = t
    print("last library opened: %s" % ms(fig["last_library_seen_s"]))
    if fig["threads"]:
        print("CPU time by thread name at the Escape press (%.2f s): %s"
              % (fig["threads_at_s"] or 0.0,
                 ", ".join("%s %.2f s" % kv for kv in fig["threads"][:10])))
    # Mostly time the game left idle: the watch spins at the lowest weight.
    print("vorlix-watch's own share of the guest: %.1f %% of %.1f s"
          % (100 * fig["watch_share"], fig["run_s"]))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--handheld", choices=sorted(D.HANDHELDS), default="classic")
    parser.add_argument("--icount", type=int, action="append")
    options = parser.parse_args()
    global HANDHELD
    HANDHELD = D.HANDHELDS[options.handheld]
    default = [3, 2] if HANDHELD.name == "classic" else [HANDHELD.icount]
    for n in options.icount or default:
        try:
            report(figures(n))
        except (Failure, LogFailure) as e:
            log("FAILED at shift %d: %s" % (n, e))
            sys.exit(1)


if __name__ == "__main__":
    main()
