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
    """A good sample by request, a failed one, and good and failed ones from a smoothed,
    centred stream (sub-degree poses)."""
    sim = simulator("--pose", "12,250,-30", "--bad-checksum", "4")
    with vexlink.Tracker(sim.path) as tracker:
        taken = [read_good(tracker)]
        stream = tracker.stream(rate=75, checksum=True, center=True, filter="smooth")
        streamed = list(itertools.islice(stream, 12))
        stream.close()
    taken.append(next(s for s in streamed if s.verdict == "good"))
    taken.append(next(s for s in streamed if s.verdict == "checksum error"))
    with vexlink.Tracker(quiet_device.path) as tracker:
        taken.append(tracker.read())
    assert [s.verdict for s in taken] == ["good", "good", "checksum error", "short frame"]
    return taken


def test_samples_pickle_copy_and_compare_by_value(samples):
    for sample in samples:
        copies = [copy.copy(sample), copy.deepcopy(sample)]
        copies += [pickle.loads(pickle.dumps(sample, protocol))
                   for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1)]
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


@pytest.mark.parametrize("state,error", [
    (("good", 1, 2, 3, 0.5, b""), ValueError),                          # a field short
    (("good", 1, 2, 3, 0.5, b"", None, None), ValueError),              # a field over
    (("good", "1", 2, 3, 0.5, b"", None), TypeError),                   # an angle not a number
    (("good", 1, 2, 3, 0.5, b"", (1.0, 2.0)), TypeError),               # a pose of two angles
    (("good", 1, 2, 3, 0.5, "text", None), TypeError),                  # raw not bytes
])
def test_a_forged_pickle_is_refused(state, error):
    sample = vexlink.Sample.__new__(vexlink.Sample)
    with pytest.raises(error):
        sample.__setstate__(state)
