"""vexlink.Tracker against the simulated tracker: opening, detection, version, reads by
request in every format, the errors, and the clean-up on every way out."""
import errno
import gc
import os
import pathlib
import time

import pytest

import vexlink
from conftest import read_good

POSE = (12, 250, -30)  # pitch, yaw, roll of the tracker_path fixture
G, R = b"G", b"R"


def test_opens_a_device_path_or_a_com_name(tracker_path, monkeypatch):
    with vexlink.Tracker(pathlib.Path(tracker_path)) as tracker:
        assert tracker.port == tracker_path
        assert not tracker.closed
    assert tracker.closed

    monkeypatch.setenv("VEXLINK_COM2", tracker_path)
    with vexlink.Tracker("COM2") as tracker:
        assert tracker.port == "COM2"
        assert read_good(tracker).verdict == "good"


def test_version_is_asked_once(simulator):
    sim = simulator("--version", "2.5b")
    with vexlink.Tracker(sim.path) as tracker:
        assert tracker.version == "2.5b"
        assert tracker.version == "2.5b"
    assert sim.received().count(b"V") == 1


def test_detect_finds_the_first_com_port_that_answers(tracker_path, monkeypatch):
    assert vexlink.detect() is None

    monkeypatch.setenv("VEXLINK_COM3", tracker_path)
    tracker = vexlink.detect()
    assert isinstance(tracker, vexlink.Tracker)
    with tracker:
        assert tracker.port == "COM3"
        sample = read_good(tracker)
        assert (sample.pitch, sample.yaw, sample.roll) == POSE


@pytest.mark.parametrize("ascii,checksum,raw_length", [
    (False, False, 6),
    (False, True, 7),
    (True, False, 20),
    (True, True, 20),
])
def test_read_by_request_in_each_format(tracker_path, ascii, checksum, raw_length):
    with vexlink.Tracker(tracker_path) as tracker:
        for _ in range(3):
            before = time.monotonic()
            sample = read_good(tracker, ascii=ascii, checksum=checksum)
            after = time.monotonic()
            assert sample.verdict == "good"
            assert (sample.pitch, sample.yaw, sample.roll) == POSE
            assert before <= sample.time <= after
            assert len(sample.raw) == raw_length
            if ascii:
                assert sample.raw.startswith(b"Y  250,   12,  -30")


def test_modes_are_sent_when_they_change(simulator):
    sim = simulator("--pose", "1,2,3")
    with vexlink.Tracker(sim.path) as tracker:
        tracker.read()
        tracker.read()
        tracker.read(ascii=True)
        tracker.read(checksum=True)  # binary again, checksum on
        # A change of either mode sends both (ASCII frames carry no checksum: 'N').
        assert sim.wait_received(b"LGX" b"FNS" b"S" b"ENS" b"FMS")


@pytest.mark.parametrize("options,read,verdict", [
    (["--bad-checksum", "1"], dict(checksum=True), "checksum error"),
    (["--drop", "7"], dict(), "short frame"),
    (["--drop", "7"], dict(ascii=True), "short frame"),
])
def test_a_failed_read_says_why_and_carries_no_angles(simulator, options, read, verdict):
    # --drop 7 loses every seventh byte the tracker sends: the identification's three bytes
    # come whole, then one frame in a few loses a byte.
    sim = simulator("--pose", "12,250,-30", *options)
    with vexlink.Tracker(sim.path) as tracker:
        samples = [tracker.read(**read) for _ in range(5)]
    failed = [s for s in samples if s.verdict != "good"]
    # The fault's verdict, besides a short frame a loaded machine may let slip.
    assert verdict in {s.verdict for s in failed}, samples
    assert {s.verdict for s in failed} <= {verdict, "short frame"}
    assert all(s.pitch is None and s.yaw is None and s.roll is None for s in failed)
    assert all((s.pitch, s.yaw, s.roll) == (12, 250, -30) for s in samples if s.verdict == "good")


def test_stray_bytes_ahead_of_a_requested_frame_are_skipped_with_the_checksum(simulator):
    # --garbage sends three stray bytes before each frame; the checksum finds the frame.
    sim = simulator("--pose", "10,90,-5", "--garbage")
    with vexlink.Tracker(sim.path) as tracker:
        samples = [tracker.read(checksum=True) for _ in range(10)]
    assert all(s.verdict == "good" and (s.pitch, s.yaw, s.roll) == (10, 90, -5)
               for s in samples), samples


def test_a_read_with_no_reply_is_a_short_frame_within_its_bound(quiet_device):
    with vexlink.Tracker(quiet_device.path) as tracker:
        for read in (dict(), dict(checksum=True), dict(ascii=True)):
            before = time.monotonic()
            sample = tracker.read(**read)
            assert time.monotonic() - before < 0.3 + 0.2  # the library's bound, with slack
            assert sample.verdict == "short frame"
            assert sample.raw == b""


def test_reset_sends_the_reset_and_modes_again(simulator):
    sim = simulator("--pose", "1,2,3")
    with vexlink.Tracker(sim.path) as tracker:
        tracker.read(checksum=True)
        tracker.reset()
        assert read_good(tracker, checksum=True).verdict == "good"
        assert sim.wait_seen(b"FMS" b"RRR" b"FMS")


# The cause of each failure (PortError.fault), and errno where the system's own code is the
# point; the library may give one for its own findings too (not a tty, no such name).
@pytest.mark.parametrize("port_kind,error_class,fault,error_number", [
    ("missing", vexlink.PortError, "not found", errno.ENOENT),
    ("regular file", vexlink.PortError, "not serial", None),
    ("held", vexlink.PortError, "busy", errno.EBUSY),
    ("unknown name", vexlink.PortError, "invalid name", None),
    ("empty mapping", vexlink.PortError, "no port", None),
    ("silent device", vexlink.NoTrackerError, None, None),
    ("wrong identification", vexlink.NoTrackerError, None, None),
])
def test_errors(port_kind, error_class, fault, error_number, simulator, tmp_path, monkeypatch):
    holder = None
    if port_kind == "missing":
        port = str(tmp_path / "nothing-here")
    elif port_kind == "regular file":
        port = str(tmp_path / "file")
        pathlib.Path(port).write_bytes(b"")
    elif port_kind == "held":
        port = simulator().path
        holder = vexlink.Tracker(port)
    elif port_kind == "unknown name":
        port = "COM9"
    elif port_kind == "empty mapping":
        monkeypatch.setenv("VEXLINK_COM2", "")
        port = "COM2"
    elif port_kind == "silent device":
        port = simulator("--silent").path
    else:
        port = simulator("--id-reply", "KH").path

    with pytest.raises(error_class) as raised:
        vexlink.Tracker(port)
    error = raised.value
    assert isinstance(error, vexlink.Error)
    assert port in str(error)
    if error_class is vexlink.PortError:
        assert isinstance(error, OSError)
        assert error.fault == fault
        if error_number is not None:
            assert error.errno == error_number
            assert error.strerror == os.strerror(error_number)
            assert error.filename == port
    if holder:
        holder.close()
        vexlink.Tracker(port).close()  # free again once its holder let go


def test_an_unanswered_port_is_closed_with_its_reset_byte(simulator):
    sim = simulator("--id-reply", "KH")
    with pytest.raises(vexlink.NoTrackerError):
        vexlink.Tracker(sim.path)
    assert sim.wait_received(b"X" + R)


def leave_normally(tracker):
    tracker.read()


def leave_by_exception(tracker):
    tracker.read()
    raise LookupError("out of the block")


def leave_mid_stream(tracker):
    for n, _ in enumerate(tracker.stream(rate=75)):
        if n == 3:
            raise LookupError("out of the loop")


@pytest.mark.parametrize("leave", [leave_normally, leave_by_exception, leave_mid_stream])
def test_leaving_the_block_stops_resets_and_closes(simulator, leave):
    sim = simulator("--pose", "1,2,3")
    try:
        with vexlink.Tracker(sim.path) as tracker:
            leave(tracker)
    except LookupError:
        pass
    assert tracker.closed
    assert sim.wait_received((G + R) if leave is leave_mid_stream else (b"S" + R))
    with pytest.raises(ValueError):
        tracker.read()
    with vexlink.Tracker(sim.path):  # the port is free again
        pass


def test_close_and_collection_close_the_port(simulator):
    sim = simulator("--pose", "1,2,3")
    tracker = vexlink.Tracker(sim.path)
    tracker.close()
    tracker.close()  # closing twice does nothing more
    assert sim.wait_received(b"LGX" + R)
    time.sleep(0.05)
    assert sim.received().count(R) == 1

    tracker = vexlink.Tracker(sim.path)
    tracker.read()
    del tracker
    gc.collect()
    assert sim.wait_received(b"S" + R)


def test_every_name_has_a_docstring():
    names = [vexlink, vexlink.detect, vexlink.Error, vexlink.PortError, vexlink.NoTrackerError]
    for cls in (vexlink.Tracker, vexlink.Sample, vexlink.Stream):
        names.append(cls)
        names += [getattr(cls, n) for n in vars(cls) if not n.startswith("_") or n in (
            "__init__", "__enter__", "__exit__", "__next__", "__iter__")]
    missing = [repr(n) for n in names if not (getattr(n, "__doc__", None) or "").strip()]
    assert not missing


def test_the_goodbye_goes_out_at_the_trackers_speed(simulator, tmp_path):
    # The port was at 19200 bit/s before the open, the tracker at 9600: the reset byte on
    # close must reach the tracker at 9600, before the port's own settings are put back.
    sim = simulator("--pose", "1,2,3", "--port-speed", "19200")
    with vexlink.Tracker(sim.path) as tracker:
        tracker.read()
    assert sim.wait_received(R)
    judged = [line.split() for line in sim.log.read_text().splitlines() if " 0x52 " in line]
    assert [fields[2:] for fields in judged] == [["9600", "understood"]], judged
