"""One vexlink.Tracker used from several threads: calls take turns, and a stream run by one
thread ends cleanly when another reads, resets or closes, and goes on when it recenters."""
import threading
import time

import pytest

import vexlink

G, R = b"G", b"R"


def run_threads(*targets):
    """Runs each target in a thread of its own; the exceptions they raised."""
    raised = []

    def guarded(target):
        try:
            target()
        except BaseException as error:  # noqa: B902 - reported to the test
            raised.append(error)

    threads = [threading.Thread(target=guarded, args=(t,)) for t in targets]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=60)
        assert not thread.is_alive(), "a thread is stuck"
    return raised


def test_two_threads_reading_take_turns(simulator):
    sim = simulator("--pose", "12,250,-30")
    verdicts = []
    with vexlink.Tracker(sim.path) as tracker:
        def reader(**modes):
            def read():
                for _ in range(60):
                    sample = tracker.read(**modes)
                    verdicts.append(sample.verdict)
                    if sample.verdict == "good":
                        assert (sample.pitch, sample.yaw, sample.roll) == (12, 250, -30)
            return read

        # Two modes, so that each turn also sends its modes: a mixed request shows at once.
        # Both modes judge their frames (a checksum, the ASCII layout): a frame's late bytes
        # that a loaded machine leaves to the next read fail it rather than pass as angles.
        assert run_threads(reader(checksum=True), reader(ascii=True)) == []
    assert len(verdicts) == 120
    # A loaded machine may let a frame slip, no more.
    assert verdicts.count("good") >= 110, verdicts


def stream_in_thread(tracker, started, seen, **modes):
    def run():
        with tracker.stream(**modes) as stream:
            for sample in stream:
                seen.append(sample)
                started.set()
    return run


@pytest.mark.parametrize("action", ["read", "reset", "close"])
def test_read_reset_or_close_from_another_thread_ends_a_stream_cleanly(simulator, action):
    sim = simulator("--pose", "12,250,-30")
    tracker = vexlink.Tracker(sim.path)
    started, seen, done = threading.Event(), [], []

    def act():
        assert started.wait(5)
        if action == "read":
            done.append(tracker.read(timeout=2).verdict)
        else:
            getattr(tracker, action)()
            done.append(action)

    # The streaming thread's loop just ends: the stream has been ended, no error.
    assert run_threads(stream_in_thread(tracker, started, seen), act) == []
    assert done == ["good" if action == "read" else action]
    assert seen and all(s.verdict == "good" for s in seen[:1])
    assert tracker.closed == (action == "close")
    # The stream was ended ('G') before the action went out.
    assert sim.wait_seen(G + {"read": b"FNS", "reset": R, "close": R}[action])
    if action != "close":
        assert tracker.read(timeout=2).verdict == "good"
        tracker.close()


def test_center_from_another_thread_recenters_the_running_stream(simulator):
    sim = simulator("--pose", "12,250,-30")
    with vexlink.Tracker(sim.path) as tracker:
        stream = tracker.stream(filter="none")
        first = next(stream)
        assert first.pose == (-110.0, 12.0, -30.0)  # signed, not centred
        assert run_threads(tracker.center) == []
        poses = [next(stream).pose for _ in range(3)]
        assert poses[-1] == (0.0, 0.0, 0.0), poses
        stream.close()


def test_a_waiting_turn_releases_the_gil(quiet_device):
    # One thread reads a device that never answers (each read waits out its bound); another
    # waits for its turn on the same tracker meanwhile. The interpreter runs on.
    with vexlink.Tracker(quiet_device.path) as tracker:
        ticks = []
        stop = threading.Event()

        def tick():
            while not stop.is_set():
                ticks.append(time.monotonic())
                time.sleep(0.01)

        ticker = threading.Thread(target=tick)
        ticker.start()
        try:
            before = time.monotonic()
            assert run_threads(lambda: tracker.read(timeout=1), lambda: tracker.read(timeout=1)) == []
            took = time.monotonic() - before
        finally:
            stop.set()
            ticker.join()
        # Each read's requests take turns with the other's; each ends by its own time-out.
        assert 0.6 <= took < 2.5, took
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        assert max(gaps) < 0.25, max(gaps)
