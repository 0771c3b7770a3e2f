"""The module's type stubs: mypy --strict accepts a right script and flags each wrong line of
another, and stubtest finds the stubs in step with the module as built."""
import pathlib
import re
import subprocess
import sys

import vexlink

CASES = pathlib.Path(__file__).resolve().parent / "typing"


def run(tmp_path, *arguments):
    # Run from a folder of the test's own: no cache or configuration of the source tree.
    return subprocess.run([sys.executable, "-m", *arguments], cwd=tmp_path, capture_output=True,
                          text=True, timeout=300)


def test_mypy_strict_accepts_right_use_and_flags_wrong_use(tmp_path):
    # The package found as an installed one is, by its py.typed marker, through the path.
    assert (pathlib.Path(vexlink.__file__).parent / "py.typed").exists()
    good = run(tmp_path, "mypy", "--strict", str(CASES / "good.py"))
    assert good.returncode == 0, good.stdout + good.stderr

    bad_script = CASES / "bad.py"
    bad = run(tmp_path, "mypy", "--strict", str(bad_script))
    assert bad.returncode == 1, bad.stdout + bad.stderr
    marked = {n for n, line in enumerate(bad_script.read_text().splitlines(), 1) if "# error" in line}
    flagged = {int(n) for n in re.findall(r"^.*bad\.py:(\d+): error:", bad.stdout, re.MULTILINE)}
    assert flagged == marked, bad.stdout


# What stubtest says of every pybind11 class, which no stub can state: the classes are made by
# pybind11's own metaclass, and a class without a constructor has pybind11's stand-in __init__
# (which raises TypeError), where the stubs declare none.
CLASSES = {"Tracker", "Stream", "Sample", "SerialDevice", "ResolvedPort"}
NO_CONSTRUCTOR = CLASSES - {"Tracker", "Sample"}
PYBIND11_FACTS = {"vexlink.%s is inconsistent, metaclass differs" % c for c in CLASSES} | {
    'vexlink.%s.__init__ is inconsistent, stub does not have *args argument "args"' % c
    for c in NO_CONSTRUCTOR}


def test_stubs_match_the_module(tmp_path):
    result = run(tmp_path, "mypy.stubtest", "--concise", "vexlink")
    assert not result.stderr, result.stderr
    # Exactly those: stubtest compared every class, and found nothing else.
    assert set(result.stdout.splitlines()) == PYBIND11_FACTS, result.stdout
