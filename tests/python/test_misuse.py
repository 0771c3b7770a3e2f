"""vexlink.Tracker given what a program may wrongly pass it: port names of every kind, numbers
out of range or of the wrong type, calls on a closed tracker, a port already held here."""
import errno
import logging
import os
import pathlib
import time

import pytest

import vexlink
from conftest import Simulator, read_good


def opened(port):
    with vexlink.Tracker(port) as tracker:
        return tracker.port, read_good(tracker).verdict


@pytest.mark.parametrize("name", ["trackér-ü", "tracker-☃"])
def test_unicode_and_bytes_and_path_like_names_open(tmp_path, name):
    sim = Simulator(tmp_path, name, ["--pose", "1,2,3"])
    try:
        for port in (sim.path, os.fsencode(sim.path), pathlib.Path(sim.path)):
            assert opened(port) == (sim.path, "good"), port
    finally:
        sim.stop()


def test_a_name_that_is_no_utf8_opens_as_os_fsdecode_gives_it(tmp_path):
    raw = os.fsencode(str(tmp_path)) + b"/tracker-\xff"
    sim = Simulator(tmp_path, os.fsdecode(b"tracker-\xff"), ["--pose", "1,2,3"])
    try:
        assert opened(raw) == (os.fsdecode(raw), "good")
    finally:
        sim.stop()


@pytest.mark.parametrize("port,error,match,fault", [
    ("{path}\0junk", ValueError, "embedded null byte", None),
    ("COM3\0junk", ValueError, "embedded null byte", None),
    (b"{path}\0", ValueError, "embedded null byte", None),
    ("", vexlink.PortError, "not a port name", "invalid name"),
    ("relative/tty", vexlink.PortError, "not a port name", "invalid name"),
    ("/" + "x" * 5000, vexlink.PortError, "", None),
    (3, TypeError, "not int", None),
    (None, TypeError, "not NoneType", None),
])
def test_a_bad_port_name_is_refused(tracker_path, port, error, match, fault):
    if isinstance(port, str):
        port = port.replace("{path}", tracker_path)
    elif isinstance(port, bytes):
        port = port.replace(b"{path}", os.fsencode(tracker_path))
    with pytest.raises(error, match=match) as raised:
        vexlink.Tracker(port)
    if fault:
        assert raised.value.fault == fault
    # The NUL's name must not have opened the path before it: the port is free.
    assert opened(tracker_path)[1] == "good"


@pytest.mark.parametrize("call,error,match", [
    (lambda t: t.stream(rate=2**31), ValueError, r"rate must be 5, 10, \.\.\. or 75, not 2147483648"),
    (lambda t: t.stream(rate=-75), ValueError, "rate must be .* not -75"),
    (lambda t: t.stream(rate=0), ValueError, "rate must be .* not 0"),
    (lambda t: t.stream(rate=True), TypeError, "rate must be an int, not bool"),
    (lambda t: t.stream(rate=7.5), TypeError, "rate must be an int, not float"),
    (lambda t: t.stream(rate=None), TypeError, "rate must be an int, not NoneType"),
    (lambda t: t.stream(speed=-9600), ValueError, "speed must be 9600 or 19200, not -9600"),
    (lambda t: t.stream(speed=2**64), ValueError, "speed must be 9600 or 19200"),
    (lambda t: t.stream(speed=9600.0), TypeError, "speed must be an int, not float"),
    (lambda t: t.read(timeout=-1), ValueError, "timeout must be between 0.3 and 3600 seconds"),
    (lambda t: t.read(timeout=0.1), ValueError, "timeout must be between"),
    (lambda t: t.read(timeout=float("nan")), ValueError, "timeout must be between"),
    (lambda t: t.read(timeout=float("inf")), ValueError, "timeout must be between"),
    (lambda t: t.read(timeout=2**100), ValueError, "timeout must be between"),
    (lambda t: t.read(timeout=True), TypeError, "timeout must be a number of seconds, not bool"),
    (lambda t: t.read(timeout="1"), TypeError, "timeout must be a number of seconds, not str"),
])
def test_a_bad_number_is_refused_and_sends_nothing(simulator, call, error, match):
    sim = simulator("--pose", "1,2,3")
    with vexlink.Tracker(sim.path) as tracker:
        received = sim.received()
        with pytest.raises(error, match=match):
            call(tracker)
        time.sleep(0.05)
        assert sim.received() == received
        assert read_good(tracker).verdict == "good"


def test_good_numbers_of_any_int_type_are_taken(simulator):
    class Rate:
        def __index__(self):
            return 25

    sim = simulator("--pose", "1,2,3")
    with vexlink.Tracker(sim.path) as tracker:
        with tracker.stream(rate=Rate(), speed=9600) as stream:
            assert next(stream).verdict in ("good", "malformed")
        assert read_good(tracker, timeout=1).verdict == "good"
        assert read_good(tracker, timeout=2).verdict == "good"


@pytest.mark.parametrize("call", [
    lambda t: t.read(), lambda t: t.reset(), lambda t: t.center(), lambda t: t.stream(),
    lambda t: t.version,
])
def test_calls_on_a_closed_tracker_raise(simulator, call):
    sim = simulator("--pose", "1,2,3")
    tracker = vexlink.Tracker(sim.path)
    assert tracker.is_open
    tracker.close()
    assert not tracker.is_open and tracker.closed
    with pytest.raises(ValueError, match="closed tracker"):
        call(tracker)
    tracker.close()  # closing again does nothing


def test_a_port_held_in_this_process_says_so(tracker_path, monkeypatch):
    monkeypatch.setenv("VEXLINK_COM2", tracker_path)
    with vexlink.Tracker(tracker_path):
        for port in (tracker_path, "COM2", "com2"):  # any name of the same device
            with pytest.raises(vexlink.PortError, match="already open in this process") as raised:
                vexlink.Tracker(port)
            assert raised.value.errno == errno.EBUSY
            assert raised.value.fault == "busy"
            assert raised.value.holder is None
        assert vexlink.detect() is None  # COM2 is held: detection passes it by
    assert opened("COM2") == ("COM2", "good")


def test_read_timeout_asks_again_until_a_frame_comes(quiet_device, simulator):
    with vexlink.Tracker(quiet_device.path) as tracker:
        before = time.monotonic()
        assert tracker.read().verdict == "short frame"
        assert time.monotonic() - before < 0.3 + 0.2  # the library's own bound
        before = time.monotonic()
        assert tracker.read(timeout=1.0).verdict == "short frame"
        took = time.monotonic() - before
        assert 0.6 <= took < 1.0 + 0.3, took
        assert quiet_device.received.count(b"S") >= 3  # asked again, not one long wait

    # A frame lost now and then is asked for again; a good one ends the read at once.
    sim = simulator("--pose", "1,2,3", "--drop", "13")
    with vexlink.Tracker(sim.path) as tracker:
        samples = [tracker.read(timeout=3) for _ in range(10)]
    assert all(s.verdict == "good" for s in samples), samples


def test_stream_repr_names_its_tracker_and_modes(simulator):
    sim = simulator("--pose", "1,2,3")
    with vexlink.Tracker(sim.path) as tracker:
        stream = tracker.stream(rate=25, checksum=False, center=True, filter="smooth")
        assert repr(stream) == (
            "<vexlink.Stream of <vexlink.Tracker %s open> rate=25 checksum=False ascii=False "
            "speed=9600 reconnect=False center=True filter='smooth' running>" % sim.path)
        stream.close()
        assert repr(stream).endswith(" ended>")


def test_a_refused_speed_switch_is_logged(simulator, caplog):
    sim = simulator("--pose", "1,2,3", "--refuse-19200")
    with caplog.at_level(logging.WARNING, logger="vexlink"):
        with vexlink.Tracker(sim.path) as tracker:
            with tracker.stream(speed=19200) as stream:
                assert next(stream)
    warnings = [r for r in caplog.records if r.name == "vexlink"]
    assert [r.getMessage() for r in warnings] == [
        "the tracker on %s did not take the switch to 19200 bit/s: streaming at 9600 bit/s"
        % sim.path], warnings
