"""The emulated handheld (scripts/device.sh) booted headless and driven through QEMU's
monitor (QMP): screendump reads the framebuffer, input-send-event moves the USB tablet
and presses its button, send-key types on the USB keyboard. Shows the same face as the
X end-to-end harness's Game (capture, wait_until, click_canvas, ...) so that the screen
models of tests/e2e apply unchanged.
"""

import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from vorlix_e2e import (DISPLAY_H, DISPLAY_W, Failure, Image, Watched,  # noqa: E402
                        display_point, parse_ppm)

# The tablet's absolute range.
TABLET_MAX = 32767
# What the guest's init prints about the game's end.
EXIT_LINE = "vorlix-device: the game ended with exit status "
UNDERRUN = "underrun occurred"
# A player's hand: a motion, a press and a release each get a few of the game's frames
# to themselves, or the tablet's reports of a quick sequence reach the game merged.
PACE_S = 0.15
SLACK = 3


class Device(Watched):
    """One boot of the emulated handheld. Every wait has a deadline and fails as soon as
    the emulator is gone. The screen models' timeouts are a desktop's: the emulated core
    runs as fast as the host can spare, so each gets SLACK times as long."""

    slack = SLACK

    def __init__(self, icount=3, watch=False, probe=False, build=False):
        self.dir = tempfile.mkdtemp(prefix="vorlix_device_")
        self.qmp_path = os.path.join(self.dir, "qmp")
        self.console_path = os.path.join(self.dir, "console")
        self.wav_path = os.path.join(self.dir, "sound.wav")
        args = ["bash", os.path.join(ROOT, "scripts", "device.sh"), "--headless",
                "--icount", str(icount), "--qmp", self.qmp_path, "--wav", self.wav_path,
                "--console", self.console_path]
        if watch:
            args.append("--watch")
        if probe:
            args.append("--probe")
        if not build:
            args.append("--no-build")
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.err,
                                     stderr=self.err, start_new_session=True)
        self.sock = None
        self.file = None
        # The display is the emulator's own: there is no window to find.
        self.window = "display"
        self.pointer = None
        self.shown_game = False
        self.last_shot = None
        self.expected_exit = False
        self._connect()

    # -- the monitor -----------------------------------------------------------
    def _connect(self, timeout=120):
        deadline = time.monotonic() + timeout
        while True:
            self.check_alive()
            if os.path.exists(self.qmp_path):
                try:
                    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    sock.connect(self.qmp_path)
                    break
                except OSError:
                    sock.close()
            if time.monotonic() > deadline:
                raise Failure("the emulator's monitor never opened")
            time.sleep(0.1)
        sock.settimeout(60)
        self.sock = sock
        self.file = sock.makefile("rw")
        self.file.readline()                     # the greeting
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

    # -- the game's face, as the X harness's Game shows it ---------------------
    def find_window(self):
        return self.window

    def search_window(self):
        return self.window

    def hold(self):
        """Stops the whole guest, its clock with it: the display cannot change while it
        is read, and the game loses no time to the look."""
        self.check_alive()
        self.command("stop")

    def release(self):
        self.command("cont")

    def output(self):
        with open(self.console_path, errors="replace") as f:
            return f.read()

    def describe_exit(self, rc):
        return "emulator exit code %s" % rc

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
        if (shot.w, shot.h) != (DISPLAY_W, DISPLAY_H):
            # Before the game sets its mode the card shows the boot's: nothing of the
            # game yet, a black display to the screen models.
            if self.shown_game:
                raise Failure("the display went to %dx%d" % (shot.w, shot.h))
            return Image(DISPLAY_W, DISPLAY_H)
        self.shown_game = True
        self.last_shot = shot
        return shot

    def try_capture(self):
        return self.capture()


    def wait_still(self, what, timeout=30, still_s=0.5):
        """Waits until the display has not changed for still_s: a fade's last steps
        differ from its end in too few pixels for the screen models to see."""
        since = [None, None]

        def test():
            shot = self.capture()
            now = time.monotonic()
            if since[0] is None or not np.array_equal(shot.a, since[0].a):
                since[0], since[1] = shot, now
                return None
            return shot if now - since[1] >= still_s else None
        return self.wait_until(what, test, timeout)

    # -- input -----------------------------------------------------------------
    def _abs(self, x, y):
        """Tablet values that land on display pixel (x, y)."""
        return (int((x + 0.5) * TABLET_MAX / DISPLAY_W),
                int((y + 0.5) * TABLET_MAX / DISPLAY_H))

    def _send(self, events):
        self.command("input-send-event", events=events)

    def _move_raw(self, ax, ay):
        self._send([{"type": "abs", "data": {"axis": "x", "value": ax}},
                    {"type": "abs", "data": {"axis": "y", "value": ay}}])

    def home_pointer(self):
        """Once the game has opened the mouse device (with its display mode). The tablet reports nothing for a move to where it is, the kernel's mouse
        device starts each reader at the screen's centre and SDL its cursor at (0, 0):
        to the far corner and back puts all three at (0, 0)."""
        self._move_raw(TABLET_MAX, TABLET_MAX)
        time.sleep(PACE_S)
        self._move_raw(0, 0)
        time.sleep(PACE_S)
        self.pointer = (0, 0)

    def move(self, x, y):
        self._move_raw(*self._abs(x, y))
        self.pointer = (x, y)
        time.sleep(PACE_S)

    def click(self, x, y):
        self.move(x, y)
        self._send([{"type": "btn", "data": {"down": True, "button": "left"}}])
        time.sleep(PACE_S)
        self._send([{"type": "btn", "data": {"down": False, "button": "left"}}])
        time.sleep(PACE_S)

    def move_canvas(self, cx, cy):
        self.move(*display_point(cx, cy))

    def click_canvas(self, cx, cy):
        self.click(*display_point(cx, cy))

    def park_pointer(self):
        """The top-left corner, where nothing reacts to the pointer; SDL's own cursor is
        drawn there, within the screen models' tolerance."""
        self.move(0, 0)

    def key(self, qcode):
        self.command("send-key", keys=[{"type": "qcode", "data": qcode}])

    # -- ending ----------------------------------------------------------------
    def quit_with_escape(self, timeout=60):
        """Escape must end the game with status 0 and the guest must power off."""
        self.key("esc")
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the handheld did not power off within %d s of Escape; console:\n%s"
                          % (timeout, self.console_tail()))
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

    def kill(self):
        if self.file:
            try:
                self.file.close()
                self.sock.close()
            except OSError:
                pass
            self.file = None
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        self.err.close()

    def cleanup(self):
        self.kill()
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)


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
    import numpy as np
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
    import numpy as np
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
