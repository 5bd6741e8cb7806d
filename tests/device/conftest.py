"""Fixtures of the emulated handhelds' tests: one boot of a handheld, prepared by
`scripts/device.sh --prepare --handheld NAME`, that goes down with the test whatever
happens to it."""

import os

import pytest

import device as D

LAST_SHOT = os.path.join(D.ROOT, "build", "device-test-last-shot-%s.png")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    # The outcome of the test's own call, for the fixture's tear-down to see.
    report = (yield).get_result()
    if report.when == "call":
        item.failed_call = report.failed


def skip_or_fail(why):
    """A part of the machine missing: a failure under CI=true, else a skip."""
    if os.environ.get("CI") == "true":
        pytest.fail(why, pytrace=False)
    pytest.skip(why)


@pytest.fixture
def armhf_run():
    """The armhf game's run directory, as device.sh --prepare builds it."""
    run = os.path.join(D.ROOT, "build", "armhf-release", "run")
    if not os.path.isfile(os.path.join(run, "vorlix")):
        skip_or_fail("no armhf build: run scripts/device.sh --prepare first")
    return run


@pytest.fixture(params=sorted(D.HANDHELDS))
def handheld(request):
    """Each emulated handheld in turn, once device.sh has prepared it."""
    machine = D.HANDHELDS[request.param]
    if not os.path.isfile(os.path.join(machine.out, "initrd.img")):
        skip_or_fail("nothing built for the %s handheld: run scripts/device.sh --prepare "
                     "--handheld %s first" % (machine.name, machine.name))
    return machine


@pytest.fixture
def device(request, handheld):
    """The handheld booted headless at its -icount; on a failure its last picture is
    kept under build/."""
    dev = D.Device(handheld)
    try:
        yield dev
    finally:
        if getattr(request.node, "failed_call", False) and dev.last_shot is not None:
            dev.last_shot.save(LAST_SHOT % handheld.name)
        dev.cleanup()
