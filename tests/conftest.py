"""Fixtures the Python tests share: the build's run directory, the game in an X server
of its own, the game installed from the build, the tools a test needs. The harness's
modules come from tests/pylib through PYTHONPATH, as ctest and the scripts set it."""

import contextlib
import os
import shutil
import subprocess
import tempfile

import pytest

import processes
from vorlix_e2e import Session, Xvfb, compat_library, missing_tools


def pytest_addoption(parser):
    group = parser.getgroup("vorlix")
    group.addoption("--run-dir", help="the build's run directory (build/<name>/run)")
    group.addoption("--build-dir", help="the build directory, to install the game from")
    group.addoption("--prefix", default="/usr",
                    help="where the Debian package is installed (default /usr)")


def pytest_configure(config):
    # ctest's time limit stops pytest with SIGTERM: the games and X servers go too.
    processes.stop_all_on_signals()


def pytest_runtest_setup(item):
    for mark in item.iter_markers("tools"):
        missing = missing_tools(*mark.args)
        if not missing:
            continue
        skip_or_fail("missing " + ", ".join(missing)
                     + " (scripts/install-deps.sh --test installs them)")


@pytest.hookimpl(trylast=True)
def pytest_sessionfinish(session, exitstatus):
    # ctest reads 77 as skipped: a run whose every test was skipped says so. No test
    # at all stays pytest's 5, a failure.
    if hasattr(session.config, "workerinput") or exitstatus != 0:
        return
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    stats = reporter.stats if reporter else {}
    if stats.get("skipped") and not stats.get("passed"):
        session.exitstatus = 77


def skip_or_fail(why):
    """A missing part of the machine: a failure under CI=true, where it is a fault of the
    machine and no reason to pass, else a skip."""
    if os.environ.get("CI") == "true":
        pytest.fail(why, pytrace=False)
    pytest.skip(why)


@pytest.fixture(scope="session")
def run_dir(request):
    path = request.config.getoption("--run-dir")
    if not path:
        pytest.fail("--run-dir names the build's run directory (build/<name>/run)",
                    pytrace=False)
    return os.path.abspath(path)


@pytest.fixture
def xvfb():
    """An X server of our own, 640x480."""
    server = Xvfb()
    yield server
    server.stop()


@pytest.fixture
def session():
    """Starts the game, each in an X server of its own: session(run_dir, screen=...,
    binary=..., extra_env=..., scale=...) gives the vorlix_e2e.Game; all of them and
    their servers end with the test."""
    with contextlib.ExitStack() as stack:
        yield lambda run_dir, **kw: stack.enter_context(Session(run_dir, **kw))


@pytest.fixture(scope="module")
def installed(request):
    """The build installed into a folder of its own: (launcher, data folder)."""
    build_dir = request.config.getoption("--build-dir")
    if not build_dir:
        pytest.fail("--build-dir names the build directory", pytrace=False)
    prefix = tempfile.mkdtemp(prefix="vorlix-install-")
    try:
        subprocess.run([os.environ.get("VORLIX_CMAKE", "cmake"), "--install", build_dir,
                        "--prefix", prefix], check=True, stdout=subprocess.DEVNULL, timeout=120)
        yield (os.path.join(prefix, "games", "vorlix"),
               os.path.join(prefix, "share", "games", "vorlix"))
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


@pytest.fixture
def on_compat(installed):
    """The installed launcher and data folder, where the launcher plays on sdl12-compat."""
    lib = compat_library(installed[0])
    if not os.path.exists(lib):
        skip_or_fail("no sdl12-compat at %s (scripts/install-deps.sh installs it)" % lib)
    return installed
