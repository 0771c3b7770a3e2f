#!/usr/bin/env bash
# Installs Debian 12's packages for what is to be done, from the one list below, where each
# package has its purpose. Idempotent: packages already present are left alone and nothing is
# fetched for them.
#   scripts/install-deps.sh [PURPOSE...]   the packages of those purposes; none: every package
#   scripts/install-deps.sh --list [PURPOSE...]   print them, one a line, and install nothing
# Purposes: run (build and run Gyrodesk, the simulator and the tool), test, fuzz, bench,
# python, package, windows (the cross build), wintest (its tests under Wine), vm (the real-driver rig). The run packages come without the packages they merely recommend,
# so that the run command stays short; every other purpose installs recommends too.
set -euo pipefail

list='
run      build-essential cmake pkg-config          # toolchain: g++ 12, CMake 3.25
run      ninja-build                               # builds in parallel across targets, where make waits for each
run      libcli11-dev libevdev-dev                 # the vexlink tool: options by CLI11, the virtual joystick by libevdev
run      qt6-base-dev qt6-qpa-plugins              # Gyrodesk: Qt 6 Widgets, and its X11 platform plugin
run      fonts-liberation                          # metric-compatible stand-ins for the dialog fonts
run      xvfb xauth x11-utils imagemagick          # the run without a display: Xvfb, and its screenshot
test     libgtest-dev libgmock-dev                 # the tests
test     man-db appstream desktop-file-utils       # checks of the manual pages and desktop metadata
test     librsvg2-bin                              # the scalable icon drawn, to compare with the PNGs
test     systemd                                   # the user unit checked
fuzz     clang libclang-rt-14-dev                  # libFuzzer fuzz targets
bench    python3-serial strace                     # the pyserial reference loop; system calls a frame counted
python   python3-dev pybind11-dev python3-pytest   # the Python module and its tests
python   build-essential cmake pkg-config libevdev-dev libcli11-dev # pip install ./python: its setup.py builds the library and module with CMake
python   python3-setuptools python3-wheel python3-pybind11 # ... offline, with the build tools of Debian (pip --no-build-isolation)
python   python3-venv python3-pip python3-build     # into a virtual environment; python3 -m build --wheel
python   python3-mypy                              # the type stubs checked: mypy --strict and stubtest
package  debhelper dpkg-dev lintian dh-python      # Debian packages (scripts/package-deb.sh)
windows  cmake make zip g++-mingw-w64-x86-64-posix libcli11-dev wixl # the Windows build (scripts/build-windows.sh), its MSI by wixl
wintest  googletest wine wine64 xdotool             # its test programs (GoogleTest from source), run under Wine
vm       qemu-system-x86 udev busybox-static cpio kmod # the real-driver rig (tests/vm/rig.sh)
vm       python3-evdev                             # its joystick scenario reads the device back
'
all_purposes=(run test fuzz bench python package windows wintest vm)

listing=0
if [[ ${1:-} == --list ]]; then
  listing=1
  shift
fi
wanted=("$@")
((${#wanted[@]})) || wanted=("${all_purposes[@]}")
for w in "${wanted[@]}"; do
  [[ " ${all_purposes[*]} " == *" $w "* ]] || { echo "install-deps.sh: no purpose '$w' (${all_purposes[*]})" >&2; exit 2; }
done

packages=()
while read -r purpose names; do
  names=${names%%#*}
  [[ -n $purpose && " ${wanted[*]} " == *" $purpose "* ]] || continue
  for p in $names; do packages+=("$p"); done
done <<<"$list"

if ((listing)); then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  recommends=()
  [[ ${wanted[*]} == run ]] && recommends=(--no-install-recommends)
  apt-get update -qq
  # dpkg without a sync after every file: a third faster, at the risk of a package to
  # reinstall should the machine lose power halfway.
  apt-get install -y -qq -o Dpkg::Options::=--force-unsafe-io "${recommends[@]}" "${missing[@]}"
fi
