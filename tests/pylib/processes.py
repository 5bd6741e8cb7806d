"""The programs the tests start (X servers, games, other windows): each in a session of
its own, so that stopping one takes down whatever it started, and all of them taken down
when the test run itself is stopped by a signal (ctest's time limit)."""

import os
import signal
import subprocess
import time

_running = set()


def start(args, **kw):
    """Starts a program in a session of its own; stop() ends it."""
    proc = subprocess.Popen(args, start_new_session=True, **kw)
    _running.add(proc)
    return proc


def stop(proc, grace=0):
    """Ends proc's whole session, asking first (SIGTERM) for grace seconds when given,
    and reaps it."""
    if proc.poll() is None:
        if grace:
            proc.terminate()
            try:
                proc.wait(grace)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        proc.wait()
    _running.discard(proc)


def hold(proc, timeout=10):
    """Stops every thread of proc (SIGSTOP) and returns True once all of them are
    stopped, False when proc has ended; release() lets it go on."""
    if proc.poll() is not None:
        return False
    os.kill(proc.pid, signal.SIGSTOP)
    tasks = "/proc/%d/task" % proc.pid
    deadline = time.monotonic() + timeout
    while True:
        try:
            states = []
            for task in os.listdir(tasks):
                with open(os.path.join(tasks, task, "stat")) as f:
                    states.append(f.read().rsplit(")", 1)[1].split()[0])
        except OSError:
            states = None           # a thread ended as we looked: look again
        if states and all(state in "tT" for state in states):
            return True
        if proc.poll() is not None:
            return False
        if time.monotonic() > deadline:
            raise TimeoutError("the threads of %d did not stop (%s)" % (proc.pid, states))
        time.sleep(0.001)


def release(proc):
    if proc.poll() is None:
        os.kill(proc.pid, signal.SIGCONT)


def _stop_all(signum, frame):
    for proc in list(_running):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    os._exit(128 + signum)


def stop_all_on_signals(signals=(signal.SIGTERM, signal.SIGHUP)):
    """When this process is stopped by one of the signals, everything it started goes
    down with it."""
    for s in signals:
        signal.signal(s, _stop_all)


def describe_exit(rc):
    if rc is None:
        return "still running"
    if rc < 0:
        try:
            return "killed by %s" % signal.Signals(-rc).name
        except ValueError:
            return "killed by signal %d" % -rc
    return "exit code %d" % rc
