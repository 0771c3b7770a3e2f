"""Builds the package vexlink: the repository's CMake project makes the library libvexlink.so.1
and the extension vexlink._vexlink (with the RUNPATH $ORIGIN), and both go into the package
beside its pure files, so that the installed package needs nothing of the source or build tree.

Needs the repository around this folder (its CMakeLists.txt and sources), CMake, a C++20
compiler, pybind11 and libevdev's development files; scripts/install-deps.sh python installs
them on Debian. CMAKE_GENERATOR, CMAKE_BUILD_PARALLEL_LEVEL and the compiler launcher variables
of the environment apply to the build as usual. VEXLINK_CMAKE_BUILD_DIR names the CMake build
folder to use instead of one inside setuptools' own build folder: builds of the same sources
(pip install, then a wheel) share it and the second one only relinks what changed.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    """The project's version, from its one record: project(Vexlink VERSION ...)."""
    text = (ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"^project\(Vexlink\s+VERSION\s+([0-9.]+)", text, re.MULTILINE)
    if not match:
        raise RuntimeError("no project(Vexlink VERSION ...) in %s" % (ROOT / "CMakeLists.txt"))
    return match.group(1)


class CMakeBuild(build_ext):
    """Builds the extension with CMake instead of compiling sources itself."""

    def build_extension(self, ext):
        build = pathlib.Path(os.environ.get("VEXLINK_CMAKE_BUILD_DIR")
                             or pathlib.Path(self.build_temp) / "cmake").resolve()
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DPython3_EXECUTABLE=" + sys.executable,
            "-DVEXLINK_PYTHON_BUNDLE=ON",
            "-DVEXLINK_BUILD_GYRODESK=OFF",
            "-DVEXLINK_BUILD_TESTS=OFF",
            "-DVEXLINK_BUILD_BENCH=OFF",
            "-DVEXLINK_BUILD_PROGRAMS=OFF",
        ]
        try:  # pybind11's own CMake package, where the Python package pybind11 is installed
            import pybind11
            configure.append("-Dpybind11_DIR=" + pybind11.get_cmake_dir())
        except ImportError:
            pass
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "vexlink_python",
                        "--parallel", jobs], check=True)

        built = build / "python" / "vexlink"
        extension = pathlib.Path(self.get_ext_fullpath(ext.name))
        extension.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built / extension.name, extension)
        shutil.copyfile(built / "libvexlink.so.1", extension.parent / "libvexlink.so.1")


setup(
    version=project_version(),
    packages=["vexlink"],
    package_data={"vexlink": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("vexlink._vexlink", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
