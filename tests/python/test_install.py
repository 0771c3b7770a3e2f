"""The package as Python users install it, offline, with Debian's own setuptools, wheel and
pybind11, from a fresh copy of the sources: pip install ./python into a virtual environment,
and python3 -m build --wheel ./python, whose wheel goes into a bare virtual environment. Either
way the installed package works from anywhere, with the library it carries, and is typed.

Both builds take the same copy of the sources and one CMake build folder
(VEXLINK_CMAKE_BUILD_DIR), so that the second only puts the package together again."""
import json
import os
import pathlib
import pwd
import shutil
import subprocess
import sys
import zipfile

import pytest

from conftest import ROOT

# What a user's program sees of the installed package, run from outside every tree.
CHECK = r"""
import importlib.metadata, json, pathlib, sys
import vexlink
for attempt in range(3):  # a loaded machine may let the identification slip
    try:
        tracker = vexlink.Tracker(sys.argv[1])
        break
    except vexlink.NoTrackerError:
        if attempt == 2:
            raise
with tracker:
    for _ in range(5):  # or a frame
        sample = tracker.read()
        if sample.verdict == "good":
            break
maps = pathlib.Path("/proc/self/maps").read_text().splitlines()
print(json.dumps({
    "file": vexlink.__file__,
    "version": vexlink.__version__,
    "distribution": importlib.metadata.version("vexlink"),
    "files": sorted(p.name for p in pathlib.Path(vexlink.__file__).parent.iterdir()),
    "libraries": sorted({line.split()[-1] for line in maps if "libvexlink.so" in line}),
    "sample": [sample.verdict, sample.pitch, sample.yaw, sample.roll],
}))
"""


def fresh_copy(destination):
    """The sources as a fresh clone has them: no build folders, no git, no caches."""
    def ignored(folder, names):
        return [n for n in names if n in (".git", "__pycache__", ".pytest_cache", ".mypy_cache")
                or n.endswith(".egg-info")
                or ((n.startswith("build") or n == "dist") and os.path.isdir(os.path.join(folder, n)))]
    shutil.copytree(ROOT, destination, ignore=ignored, symlinks=True)
    return destination


def run(command, cwd, env, timeout=1500):
    result = subprocess.run([str(c) for c in command], cwd=cwd, env=env, capture_output=True,
                            text=True, timeout=timeout)
    assert result.returncode == 0, "%s\n%s\n%s" % (command, result.stdout[-4000:], result.stderr[-4000:])
    return result


@pytest.fixture(scope="module")
def shared(tmp_path_factory):
    """The folder both builds share: the sources' copy, the CMake build folder, pip's cache and
    the build's virtual environment."""
    return tmp_path_factory.mktemp("install")


@pytest.fixture(scope="module")
def source(shared):
    return fresh_copy(shared / "source")


@pytest.fixture
def env(shared):
    """No path into the build tree; pip offline, with a cache of the tests' own; the CMake
    build folder they share."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "PIP_"))}
    environment.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
                       PIP_CACHE_DIR=str(shared / "pip-cache"), PYTHONDONTWRITEBYTECODE="1",
                       VEXLINK_CMAKE_BUILD_DIR=str(shared / "cmake-build"))
    # A compiler cache, if the build uses one, keeps the user's own folder (the tests' HOME is a
    # fake one) and takes paths relative to the shared folder, so that copies of the sources
    # share what it holds.
    environment["CCACHE_BASEDIR"] = str(shared)
    if shutil.which("ccache") and "CCACHE_DIR" not in environment:
        home = dict(environment, HOME=pwd.getpwuid(os.getuid()).pw_dir)
        home.pop("XDG_CACHE_HOME", None)
        cache = subprocess.run(["ccache", "--get-config", "cache_dir"], env=home,
                               capture_output=True, text=True).stdout.strip()
        if cache:
            environment["CCACHE_DIR"] = cache
    return environment


def check_installed(python, venv, simulator, env, elsewhere):
    sim = simulator("--pose", "12,250,-30")
    seen = json.loads(run([python, "-c", CHECK, sim.path], elsewhere, env).stdout)
    package = pathlib.Path(seen["file"]).parent
    assert package.is_relative_to(venv), seen
    assert seen["version"] == seen["distribution"] == os.environ["VEXLINK_VERSION"], seen
    assert {"__init__.py", "__init__.pyi", "py.typed", "libvexlink.so.1"} <= set(seen["files"]), seen
    assert any(f.startswith("_vexlink.") and f.endswith(".so") for f in seen["files"]), seen
    # The library the package carries, not one of a build tree or the system.
    assert seen["libraries"] == [str(package / "libvexlink.so.1")], seen
    assert seen["sample"] == ["good", 12, 250, -30], seen


@pytest.fixture(scope="module")
def build_venv(shared):
    """A virtual environment with Debian's setuptools, wheel, build and pybind11 from the
    system's site-packages: both builds run in it (one interpreter, one CMake configuration)."""
    venv = shared / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True,
                   timeout=300)
    return venv


def test_pip_install_into_a_virtual_environment(tmp_path, simulator, env, source, build_venv):
    venv = build_venv
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", "--no-build-isolation", source / "python"],
        tmp_path, env)
    check_installed(python, venv, simulator, env, elsewhere)
    # The installed package is typed: mypy finds its stubs through py.typed.
    script = elsewhere / "script.py"
    shutil.copy(pathlib.Path(__file__).parent / "typing" / "good.py", script)
    run([python, "-m", "mypy", "--strict", "--cache-dir", elsewhere / "cache", script], elsewhere, env,
        timeout=300)


def test_wheel_carries_the_library(tmp_path, simulator, env, source, build_venv):
    dist = tmp_path / "dist"
    run([build_venv / "bin" / "python", "-m", "build", "--no-isolation", "--wheel", "--outdir",
         dist, source / "python"], tmp_path, env)
    (wheel,) = dist.glob("vexlink-*.whl")
    assert wheel.name.startswith("vexlink-%s-" % os.environ["VEXLINK_VERSION"])
    names = set(zipfile.ZipFile(wheel).namelist())
    assert {"vexlink/__init__.py", "vexlink/__init__.pyi", "vexlink/py.typed",
            "vexlink/libvexlink.so.1"} <= names, names
    # A bare virtual environment: nothing but the wheel and the system's C++ runtime.
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", venv], tmp_path, env)
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", wheel], tmp_path, env)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    check_installed(python, venv, simulator, env, elsewhere)
