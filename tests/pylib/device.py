"""The emulated handhelds (scripts/device.sh) booted headless and driven through QEMU's
monitor (QMP): screendump reads the display, input-send-event moves the USB pointer and
presses its button, send-key types on the USB keyboard. A Device is a player of the game
as play.py describes it, so the screen models of screens.py apply unchanged.

Two machines (HANDHELDS): classic, the 320x240 armhf handheld with an absolute tablet,
and today, the 640x480 arm64 one with a relative mouse, whose display shows each of the
game's pixels as a 2x2 block: a capture there must be exactly that (crisp, nearest) and
is read back at the game's size.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import numpy as np

import processes
from vorlix_e2e import DISPLAY_H, DISPLAY_W, Failure, Image, Watched, parse_ppm

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# What the guest's init prints about the game's end.
EXIT_LINE = "vorlix-device: the game ended with exit status "
UNDERRUN = "underrun occurred"
# A player's hand: a motion, a press and a release each get a few of the game's frames
# to themselves, or the pointer's reports of a quick sequence reach the game merged.
PACE_S = 0.15
# The tablet's absolute range.
TABLET_MAX = 32767


class Handheld:
    """What differs between the machines, for the harness."""

    def __init__(self, name, out, game, scale, pointer, icount, skip_idle, slack, boot_s,
                 hold):
        self.name = name
        self.out = os.path.join(ROOT, "build", out)
        # The game's folder in the image: its pictures and sounds for the screen models.
        self.game_dir = os.path.join(self.out, game)
        self.scale = scale              # display pixels a game pixel is wide
        self.pointer = pointer          # "tablet" (absolute) or "mouse" (relative)
        self.icount = icount            # the -icount shift the tests run at
        self.skip_idle = skip_idle      # whether the idle guest's clock skips ahead
        self.slack = slack              # how much longer than a desktop's its waits are
        self.boot_s = boot_s            # host seconds a boot to the game may take
        self.hold = hold                # whether a look may stop the guest


# classic at shift 3 (125 M instructions/s), a speed of its kind; today at shift 1
# (500 M/s), near a Cortex-A53's, which also pays for Mesa drawing on the CPU what a
# device's GPU draws: at shift 2 its start-up alone would take twice the guest time.
# Today's guest skips its idle time, and a look at the display stops it: the display
# cannot change while it is read, and neither the host's load nor the looks stretch the
# game's waits. (With the idle time on the host's clock, every late wake-up drained SDL
# 2's sound buffer; the late wake-ups left are the emulator's own, which the stand-in
# firmware's sound periods cover: tools/device/today/asound.conf.) Its drawing keeps its
# animations long enough on the host's clock for the looks to follow them.
# The classic guest's idle time passes on the host's clock: skipped, a swap's animation
# there would come and go between two looks. A look stops it too.
HANDHELDS = {
    "classic": Handheld("classic", "device", "vorlix", 1, "tablet", 3, False, 3, 120, True),
    "today": Handheld("today", "device-today", "image/roms/ports/vorlix", 2, "mouse", 1, True,
                      4, 240, True),
}

# Every device still running, so that a signal (ctest's time limit) takes them down too.
_running = set()


_guarded = []


def _guard(signals=(signal.SIGTERM, signal.SIGHUP)):
    """Once: when the test run is stopped by one of the signals, every device ends and
    its folder goes, before whatever handled the signal so far (processes.py's clean-up
    of the other programs) and the exit."""
    if _guarded:
        return
    _guarded.append(True)
    for s in signals:
        before = signal.getsignal(s)

        def handler(signum, frame, before=before):
            for dev in list(_running):
                dev.cleanup()
            if callable(before):
                before(signum, frame)
            os._exit(128 + signum)
        signal.signal(s, handler)


def device_command(handheld, icount, qmp, wav, console, watch=False, probe=False,
                   build=False, skip_idle=False):
    args = ["bash", os.path.join(ROOT, "scripts", "device.sh"), "--handheld", handheld.name,
            "--headless", "--icount", str(icount), "--qmp", qmp, "--wav", wav,
            "--console", console]
    if skip_idle:
        args.append("--skip-idle")
    if watch:
        args.append("--watch")
    if probe:
        args.append("--probe")
    if not build:
        args.append("--no-build")
    return args


class Device(Watched):
    """One boot of an emulated handheld. Every wait has a deadline and fails as soon as
    the emulator is gone; a start that fails leaves nothing running and no folder."""

    def __init__(self, handheld="classic", icount=None, watch=False, probe=False,
                 build=False, connect_s=120, command=None, skip_idle=None):
        self.handheld = HANDHELDS[handheld] if isinstance(handheld, str) else handheld
        self.slack = self.handheld.slack
        self.dir = tempfile.mkdtemp(prefix="vorlix_device_")
        self.qmp_path = os.path.join(self.dir, "qmp")
        self.console_path = os.path.join(self.dir, "console")
        self.wav_path = os.path.join(self.dir, "sound.wav")
        self.proc = self.sock = self.file = None
        self.err = None
        # The display is the emulator's own: there is no window to find.
        self.window = "display"
        self.pointer = None
        self.shown_game = False
        self.last_shot = None
        self.expected_exit = False
        _guard()
        _running.add(self)
        try:
            args = (command or device_command)(
                self.handheld, self.handheld.icount if icount is None else icount,
                self.qmp_path, self.wav_path, self.console_path, watch, probe, build,
                self.handheld.skip_idle if skip_idle is None else skip_idle)
            self.err = tempfile.TemporaryFile()
            self.proc = processes.start(args, stdin=subprocess.DEVNULL, stdout=self.err,
                                        stderr=self.err)
            self._connect(connect_s)
        except BaseException:
            self.cleanup()
            raise

    # -- the monitor -----------------------------------------------------------
    def _connect(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            self.check_alive()
            if os.path.exists(self.qmp_path):
                sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                try:
                    sock.connect(self.qmp_path)
                    break
                except OSError:
                    sock.close()
            if time.monotonic() > deadline:
                raise Failure("the emulator's monitor never opened")
            time.sleep(0.1)
        self.sock = sock
        sock.settimeout(min(60, max(1, timeout)))
        self.file = sock.makefile("rw")
        try:
            greeting = self.file.readline()
        except OSError as e:
            raise Failure("the emulator's monitor did not greet: %s" % e)
        if not greeting:
            raise Failure("the emulator's monitor closed before its greeting")
        self.sock.settimeout(60)
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        try:
            self.file.write(json.dumps(request) + "\n")
            self.file.flush()
            while True:
                line = self.file.readline()
                if not line:
                    raise OSError("monitor closed")
                answer = json.loads(line)
                if "event" in answer:
                    continue
                if "error" in answer:
                    raise Failure("QMP %s: %s" % (name, answer["error"]))
                return answer.get("return")
        except OSError as e:
            self.check_alive()
            raise Failure("QMP %s failed: %s" % (name, e))

    # -- the game's face, as play.py asks it -----------------------------------
    def find_window(self):
        return self.window

    def search_window(self):
        return self.window

    def hold(self):
        """Stops the whole guest, its clock with it: the display cannot change while it
        is read, and the game loses no time to the look."""
        self.check_alive()
        if self.handheld.hold:
            self.command("stop")

    def release(self):
        if self.handheld.hold:
            self.command("cont")

    def output(self):
        with open(self.console_path, errors="replace") as f:
            return f.read()

    def describe_exit(self, rc):
        return "emulator " + processes.describe_exit(rc)

    def check_alive(self):
        rc = self.proc.poll()
        if rc is not None and not self.expected_exit:
            raise Failure("the emulated handheld stopped (%s); console:\n%s"
                          % (self.describe_exit(rc), self.console_tail()))

    def console_tail(self, lines=30):
        try:
            return "\n".join(self.output().splitlines()[-lines:])
        except OSError:
            return "(no console)"

    def capture(self):
        path = os.path.join(self.dir, "shot.ppm")
        self.command("screendump", filename=path)
        with open(path, "rb") as f:
            shot = parse_ppm(f.read())
        scale = self.handheld.scale
        if (shot.w, shot.h) != (DISPLAY_W * scale, DISPLAY_H * scale):
            # Before the game sets its mode the card shows the boot's: nothing of the
            # game yet, a black display to the screen models.
            if self.shown_game:
                raise Failure("the display went to %dx%d" % (shot.w, shot.h))
            return Image(DISPLAY_W, DISPLAY_H)
        if scale > 1:
            game = self.unscale(shot)
            if game is None:
                # Until the game shows, what is there is the emulator's or the boot's.
                self.last_shot = shot
                if self.shown_game:
                    raise Failure("the display is not the game's at exactly %dx: some "
                                  "game pixel's block is not one colour" % scale)
                return Image(DISPLAY_W, DISPLAY_H)
            shot = game
        if shot.a.any():
            self.shown_game = True
        self.last_shot = shot
        return shot

    def unscale(self, shot):
        """The game's display from a capture that shows each of its pixels as a block,
        or None when some block is not one colour: the picture is not crisp."""
        s = self.handheld.scale
        blocks = shot.a.reshape(DISPLAY_H, s, DISPLAY_W, s)
        corner = blocks[:, 0, :, 0]
        if (blocks != corner[:, None, :, None]).any():
            return None
        return Image(DISPLAY_W, DISPLAY_H, corner)

    def try_capture(self):
        return self.capture()

    def wait_still(self, what, timeout=30, still_s=0.5):
        """Waits until the display has not changed for still_s (stretched by slack, as
        the guest runs slower than a desktop): a fade's last steps differ from its end in
        too few pixels for the screen models to see, and a press before the fade's end
        is not the screen's."""
        still_s *= self.slack
        since = [None, None]

        def test():
            shot = self.capture()
            now = time.monotonic()
            if since[0] is None or not np.array_equal(shot.a, since[0].a):
                since[0], since[1] = shot, now
                return None
            return shot if now - since[1] >= still_s else None
        return self.wait_until(what, test, timeout)

    def wait_for_game(self):
        """The boot, up to the game's first picture."""
        what = "the game's first picture"
        if self.handheld.scale > 1:
            what += " (each of its pixels a %dx%d block)" % (self.handheld.scale,
                                                           self.handheld.scale)
        self.wait_until(what, lambda: self.capture() and self.shown_game,
                        self.handheld.boot_s / self.slack, interval=0.2)

    # -- input -----------------------------------------------------------------
    def _send(self, events):
        self.command("input-send-event", events=events)

    def _abs(self, x, y):
        """Tablet values that land on display pixel (x, y)."""
        return (int((x + 0.5) * TABLET_MAX / DISPLAY_W),
                int((y + 0.5) * TABLET_MAX / DISPLAY_H))

    def _move_raw(self, kind, ax, ay):
        self._send([{"type": kind, "data": {"axis": "x", "value": ax}},
                    {"type": kind, "data": {"axis": "y", "value": ay}}])

    def home_pointer(self):
        """Once the game reads the pointer. The tablet: it reports nothing for a move to
        where it is, the kernel's mouse device starts each reader at the screen's centre
        and SDL its cursor at (0, 0): to the far corner and back puts all three at (0, 0).
        The mouse: far enough up and left, SDL stops it at (0, 0). The USB mouse hands
        a move over in steps of at most 127 a poll, and QEMU adds a move sent before
        the last one is handed over to its rest: the next move must wait, or it is
        swallowed by the stop at the edge."""
        if self.handheld.pointer == "tablet":
            self._move_raw("abs", TABLET_MAX, TABLET_MAX)
            time.sleep(PACE_S)
            self._move_raw("abs", 0, 0)
            time.sleep(PACE_S)
        else:
            s = self.handheld.scale
            self._move_raw("rel", -(DISPLAY_W * s + 60), -(DISPLAY_H * s + 60))
            time.sleep(4 * PACE_S * self.slack)
        self.pointer = (0, 0)

    def move(self, x, y):
        if self.handheld.pointer == "tablet":
            self._move_raw("abs", *self._abs(x, y))
        else:
            # In the display's pixels, which SDL gives the game at its size.
            s = self.handheld.scale
            self._move_raw("rel", (x - self.pointer[0]) * s, (y - self.pointer[1]) * s)
        self.pointer = (x, y)
        time.sleep(PACE_S)

    def click(self, x, y):
        self.move(x, y)
        self._send([{"type": "btn", "data": {"down": True, "button": "left"}}])
        time.sleep(PACE_S)
        self._send([{"type": "btn", "data": {"down": False, "button": "left"}}])
        time.sleep(PACE_S)

    def park_pointer(self):
        """The top-left corner, where nothing reacts to the pointer; a cursor SDL draws
        there stays within the screen models' tolerance."""
        self.move(0, 0)

    def key(self, qcode):
        self.command("send-key", keys=[{"type": "qcode", "data": qcode}])

    # -- ending ----------------------------------------------------------------
    def quit_with_escape(self, timeout=60):
        """Escape must end the game with status 0 and the guest must power off."""
        self.key("esc")
        try:
            rc = self.proc.wait(timeout * self.slack)
        except subprocess.TimeoutExpired:
            raise Failure("the handheld did not power off within %d s of Escape; console:\n%s"
                          % (timeout * self.slack, self.console_tail()))
        self.expected_exit = True
        text = self.output()
        ends = [l for l in text.splitlines() if l.startswith(EXIT_LINE)]
        if not ends:
            raise Failure("the guest powered off without the game's end; console:\n%s"
                          % self.console_tail())
        status = ends[-1][len(EXIT_LINE):].strip()
        if status != "0":
            raise Failure("the game ended with status %s; console:\n%s"
                          % (status, self.console_tail()))
        if rc != 0:
            raise Failure("the emulator ended with exit code %d" % rc)

    def check_quiet(self, allowed=None):
        problems = console_problems(self.output())
        if problems:
            raise Failure("the guest printed what a good run does not:\n" + "\n".join(problems))

    def kill(self):
        # The socket only: a signal may come while the test reads from its file, which
        # cannot be closed from inside that read.
        if self.sock:
            self.sock.close()
        if self.proc is not None:
            processes.stop(self.proc)
        if self.err is not None:
            self.err.close()
            self.err = None

    def cleanup(self):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)
        _running.discard(self)


def console_problems(text):
    """Lines of the guest's console that a good run does not print: anything but the
    kernel's own messages, the init's report of the game's end and vorlix-watch's and the
    tick probe's lines. ALSA's underrun reports are among them, and the init's complaints
    (a module that did not load, a device that never came)."""
    bad = []
    for line in text.splitlines():
        s = line.strip()
        if not s or s.startswith("[") or s.startswith(EXIT_LINE) \
                or s.startswith("watch ") or s.startswith("scenario "):
            continue
        bad.append(line)
    return bad


# ---------------------------------------------------------------------------
# Sound: the captured WAV against the game's clips.

PIECE_S = 0.040
LAG_S = 0.020


def read_wav(path):
    """A PCM WAV's (rate, samples as float mono, raw int16 array of all channels)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Failure("%s is not a WAV file" % path)
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            fmt = (int.from_bytes(body[2:4], "little"), int.from_bytes(body[4:8], "little"),
                   int.from_bytes(body[14:16], "little"))
        elif kind == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or fmt[2] != 16:
        raise Failure("%s is not 16-bit PCM" % path)
    channels, rate, _ = fmt
    raw = np.frombuffer(samples or b"", dtype="<i2")
    raw = raw[:len(raw) // channels * channels].reshape(-1, channels)
    return rate, raw.astype(np.float64).mean(axis=1), raw


def clip_matches(capture, rate, clip_path):
    """How well clip_path shows up in the captured mono stream: its onset is found by
    correlating its first part with the whole capture, then each 40 ms piece of the clip
    is compared at its best lag within 20 ms (the way through the USB device's 48 kHz
    drifts). Returns (mean piece correlation, onset in seconds)."""
    clip_rate, clip, _ = read_wav(clip_path)
    if clip_rate != rate:
        # The clips are made at whole fractions of the capture's rate: repeat samples as
        # SDL's converter does.
        factor = rate // clip_rate
        if factor * clip_rate != rate:
            raise Failure("cannot bring %d Hz to %d Hz" % (clip_rate, rate))
        clip = np.repeat(clip, factor)
    if len(capture) < len(clip):
        return 0.0, None
    head = clip[:int(0.2 * rate)]
    n = 1
    while n < len(capture) + len(head):
        n *= 2
    corr = np.fft.irfft(np.fft.rfft(capture, n) * np.conj(np.fft.rfft(head, n)), n)
    corr = corr[:len(capture) - len(head) + 1]
    # Normalised by the capture's energy under the window, so loud spots do not win.
    energy = np.concatenate(([0.0], np.cumsum(capture * capture)))
    window = energy[len(head):] - energy[:-len(head)]
    score = corr / np.sqrt(np.maximum(window, 1e-9) * float(np.dot(head, head)))
    onset = int(np.argmax(score))
    piece, lag = int(PIECE_S * rate), int(LAG_S * rate)
    scores = []
    for start in range(0, len(clip) - piece + 1, piece):
        want = clip[start:start + piece]
        if np.sqrt(np.mean(want * want)) < 100:      # a quiet piece says nothing
            continue
        best = 0.0
        for shift in range(-lag, lag + 1):
            at = onset + start + shift
            if at < 0 or at + piece > len(capture):
                continue
            got = capture[at:at + piece]
            d = np.sqrt(np.dot(got, got) * np.dot(want, want))
            if d > 0:
                best = max(best, float(np.dot(got, want) / d))
        scores.append(best)
    return (float(np.mean(scores)) if scores else 0.0), onset / rate
