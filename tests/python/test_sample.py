"""Samples are plain data: they pickle, copy, compare and hash by value, and their repr shows
every field."""
import copy
import itertools
import pickle

import pytest

import vexlink
from conftest import read_good

FIELDS = ("verdict", "pitch", "yaw", "roll", "time", "raw", "pose")


def fields(sample):
    return tuple(getattr(sample, name) for name in FIELDS)


@pytest.fixture
def samples(simulator, quiet_device):
    """A good sample by request, a good one from a smoothed, centred stream (sub-degree poses),
    a checksum error and a short frame."""
    with vexlink.Tracker(simulator("--pose", "12,250,-30").path) as tracker:
        taken = [read_good(tracker)]
        with tracker.stream(rate=75, center=True, filter="smooth") as stream:
            taken.append(next(s for s in stream if s.verdict == "good"))
    with vexlink.Tracker(simulator("--pose", "12,250,-30", "--bad-checksum", "1").path) as tracker:
        taken.append(read_good(tracker, checksum=True))
    with vexlink.Tracker(quiet_device.path) as tracker:
        taken.append(tracker.read())
    assert [s.verdict for s in taken] == ["good", "good", "checksum error", "short frame"]
    return taken


def test_samples_pickle_copy_and_compare_by_value(samples):
    for sample in samples:
        copies = [copy.copy(sample), copy.deepcopy(sample)]
        copies += [pickle.loads(pickle.dumps(sample, protocol))
                   for protocol in range(pickle.HIGHEST_PROTOCOL + 1)]
        copies.append(vexlink.Sample(**dict(zip(FIELDS, fields(sample)))))
        for other in copies:
            assert type(other) is vexlink.Sample
            assert fields(other) == fields(sample)
            assert other == sample and not other != sample
            assert hash(other) == hash(sample)
            assert repr(other) == repr(sample)
    # Samples that differ in any field differ; other types are never equal to a sample.
    for a, b in itertools.combinations(samples, 2):
        assert a != b and not a == b
    assert samples[0] != fields(samples[0]) and samples[0] != None  # noqa: E711
    assert len({*samples, *map(copy.copy, samples)}) == len(samples)
    # The pickle names the class by the package's name.
    assert b"vexlink" in pickle.dumps(samples[0]) and b"_vexlink" not in pickle.dumps(samples[0])


def test_repr_shows_the_verdict_and_the_angles(samples):
    good, streamed, checksum_error, short = samples
    assert repr(good) == ("Sample(verdict='good', pitch=12, yaw=250, roll=-30, time=%r, raw=%r, "
                          "pose=None)" % (good.time, good.raw))
    assert repr(streamed).startswith("Sample(verdict='good', pitch=12, yaw=250, roll=-30, ")
    assert repr(streamed).endswith(", pose=%r)" % (streamed.pose,))
    assert repr(checksum_error).startswith(
        "Sample(verdict='checksum error', pitch=None, yaw=None, roll=None, ")
    assert repr(short) == ("Sample(verdict='short frame', pitch=None, yaw=None, roll=None, "
                           "time=%r, raw=b'', pose=None)" % (short.time,))


def test_a_sample_made_by_hand_takes_only_its_fields_types():
    made = vexlink.Sample("good", 1, 2, 3, time=0.5, raw=b"\x01", pose=[1, 2.5, 3])
    assert fields(made) == ("good", 1, 2, 3, 0.5, b"\x01", (1.0, 2.5, 3.0))
    assert fields(vexlink.Sample("short frame")) == ("short frame", None, None, None, 0.0, b"", None)
    for wrong in (dict(pitch="1"), dict(pitch=1.5), dict(raw="text"), dict(pose=(1.0, 2.0)),
                  dict(time="now")):
        with pytest.raises(TypeError):
            vexlink.Sample("good", **wrong)
