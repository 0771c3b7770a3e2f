"""One verdict for one fault, whichever front end reads it: vexlink read, vexlink stream and
the module, against the same simulated faults."""
import os
import re
import subprocess

import pytest

import vexlink

VEXLINK = os.path.join(os.environ.get("VEXLINK_BUILD_DIR", ""), "tools", "vexlink")

# A fault of the simulator; the modes as vexlink read, vexlink stream and the module ask for
# them; the verdict every front end gives the fault.
CASES = [
    ("bad checksums", ["--bad-checksum", "2"],
     ["--checksum"], ["--request"], dict(checksum=True), "checksum error"),
    ("cut frames", ["--drop", "5"],
     [], ["--request", "--no-checksum"], dict(), "short frame"),
    ("cut ASCII frames", ["--drop", "5"],
     ["--ascii"], ["--request", "--ascii"], dict(ascii=True), "short frame"),
    ("garbled continuous ASCII", ["--drop", "5"],
     ["--ascii", "--continuous"], ["--ascii"], dict(ascii=True, stream=True), "malformed"),
    ("bad checksums, continuous", ["--bad-checksum", "2"],
     ["--checksum", "--continuous"], [], dict(checksum=True, stream=True), "checksum error"),
]

SUMMARY = re.compile(r"(\d+) checksum errors?, (\d+) short frames?(?:, (\d+) malformed)?")


def summary_verdicts(stderr):
    found = SUMMARY.search(stderr)
    assert found, stderr
    counts = dict(zip(("checksum error", "short frame", "malformed"),
                      (int(n or 0) for n in found.groups())))
    return {verdict for verdict, n in counts.items() if n}


@pytest.mark.skipif(not os.path.exists(VEXLINK), reason="the vexlink tool is not built")
@pytest.mark.parametrize("case,faults,read_options,stream_options,modes,verdict", CASES,
                         ids=[c[0] for c in CASES])
def test_one_verdict_for_one_fault(case, faults, read_options, stream_options, modes, verdict,
                                   simulator):
    # A simulator each: a dropped byte could otherwise fall into the next identification.
    sim = simulator("--pose", "12,250,-30", *faults)
    read = subprocess.run([VEXLINK, "read", "--port", sim.path, "--count", "30", *read_options],
                          capture_output=True, text=True, timeout=30)
    read_verdicts = {line.split(",")[-1] for line in read.stdout.splitlines()[1:]} - {"good"}
    sim = simulator("--pose", "12,250,-30", *faults)
    stream = subprocess.run([VEXLINK, "stream", "--port", sim.path, "--count", "30",
                             "--udp", "127.0.0.1:9", "--no-reconnect", "--speed", "9600",
                             *stream_options],
                            capture_output=True, text=True, timeout=30)
    stream_verdicts = summary_verdicts(stream.stderr)
    sim = simulator("--pose", "12,250,-30", *faults)
    with vexlink.Tracker(sim.path) as tracker:
        if modes.pop("stream", False):
            with tracker.stream(**modes) as samples:
                module = [next(samples) for _ in range(30)]
        else:
            module = [tracker.read(**modes) for _ in range(30)]
    module_verdicts = {s.verdict for s in module} - {"good"}
    # The fault's verdict from each; besides it, only a short frame a loaded machine may let slip
    # (upon request), or a frame the stream found cut by the slip (malformed).
    for verdicts in (read_verdicts, stream_verdicts, module_verdicts):
        assert verdict in verdicts, (read_verdicts, stream_verdicts, module_verdicts)
        assert verdicts <= {verdict, "short frame", "malformed"} - (
            {"malformed"} if verdict == "short frame" else set()), verdicts
