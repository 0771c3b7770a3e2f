"""Tracker.stream for head tracking: poses centred and smoothed, recentering, and a stream that
waits through an unplugged tracker."""
import itertools
import time

import pytest

import vexlink


def good_samples(stream, n):
    return [s for s in itertools.islice(stream, n) if s.verdict == "good"]


def test_poses_are_signed_centred_and_smoothed_as_asked(simulator):
    sim = simulator("--pose", "10,350,0")
    with vexlink.Tracker(sim.path) as tracker:
        with tracker.stream() as stream:
            good = good_samples(stream, 5)
            assert good and all(s.pose == (-10.0, 10.0, 0.0) for s in good)  # yaw, pitch, roll
        with tracker.stream(center=True, filter="smooth") as stream:
            good = good_samples(stream, 5)
            assert good and all(s.pose == (0.0, 0.0, 0.0) for s in good)
        with pytest.raises(ValueError, match="filter"):
            tracker.stream(filter="kalman")


def test_the_response_per_axis_applies_last_and_refuses_what_the_tool_refuses(simulator):
    sim = simulator("--pose", "10,350,5")  # pitch 10, yaw -10, roll 5
    with vexlink.Tracker(sim.path) as tracker:
        with tracker.stream(deadzone={"yaw": 2}, gain={"yaw": 3}, curve={"pitch": [(20, 60), (40, 70)]},
                            disable=["roll"]) as stream:
            good = good_samples(stream, 5)
            assert good and all(s.pose == (-24.0, 30.0, 0.0) for s in good)
        for bad, reason in [
            (dict(deadzone={"yaw": -1}), "deadzone: yaw: .*negative"),
            (dict(curve={"pitch": [(30, 90), (10, 5)]}), "curve: pitch: .*increase"),
            (dict(gain={"pan": 2}), "gain: unknown axis 'pan'"),
            (dict(disable=["yaw", "tilt"]), "disable: unknown axis 'tilt'"),
        ]:
            with pytest.raises(ValueError, match=reason):
                tracker.stream(**bad)


def test_center_makes_the_next_sample_straight_ahead(simulator):
    sim = simulator()  # a moving head
    with vexlink.Tracker(sim.path) as tracker:
        with tracker.stream(center=True) as stream:
            good_samples(stream, 40)
            moved = good_samples(stream, 2)[-1]
            assert moved.pose != (0.0, 0.0, 0.0)
            tracker.center()
            assert good_samples(stream, 1)[0].pose == (0.0, 0.0, 0.0)
        tracker.center()  # no stream: nothing to do


def test_reconnect_waits_through_an_unplug_and_says_so(simulator):
    sim = simulator("--pose", "1,2,3", "--vanish-after", "1", "--come-back-after", "1")
    with vexlink.Tracker(sim.path) as tracker:
        verdicts = []
        deadline = time.monotonic() + 10
        with tracker.stream(reconnect=True) as stream:
            for s in stream:
                verdicts.append(s.verdict)
                assert time.monotonic() < deadline, verdicts
                if "reconnected" in verdicts and s.verdict == "good":
                    assert s.pose == (2.0, 1.0, 3.0)
                    break
        gone = verdicts.index("device gone")
        assert verdicts[0] == "good" and "reconnected" in verdicts[gone:], verdicts
