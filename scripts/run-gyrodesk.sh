#!/usr/bin/env bash
# Builds what the run and the README's next commands use (the console, the simulator, the
# vexlink tool and gyrodesk-render; not the tests) and runs Gyrodesk against a simulated tracker
# on COM3. The other three COM names point at paths that do not exist, so the run never probes
# this machine's own ports. Installs only the packages running needs (install-deps.sh run).
# With no display, runs headless under Xvfb instead and saves a screenshot.
#   --headless   run under Xvfb even when a display is available
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
# New build folders are made with Ninja (a folder already configured keeps its generator).
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

# A first configure leaves the tests out (they need GoogleTest, which running does not);
# scripts/test-all.sh turns them on in the same folder.
options=()
[[ -f build/CMakeCache.txt ]] || options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLINK_BUILD_TESTS=OFF)
cmake -S . -B build "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target gyrodesk korvisor-sim vexlink_cli gyrodesk-render

sim=build/sim/korvisor-sim
app=build/gyrodesk/app/gyrodesk
nowhere=/nonexistent/vexlink
export VEXLINK_COM1=$nowhere/COM1 VEXLINK_COM2=$nowhere/COM2 VEXLINK_COM4=$nowhere/COM4

headless=0
[[ ${1:-} == --headless ]] && headless=1
if [[ $headless == 0 && -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display is available (DISPLAY is not set): running Gyrodesk headless under Xvfb instead."
  headless=1
fi

if [[ $headless == 0 ]]; then
  echo "Starting Gyrodesk with the simulated tracker on COM3. Press Poll, or choose Continuous and Start."
  exec "$sim" --com 3 -- "$app"
fi

shot=$PWD/build/gyrodesk-screenshot.png
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$1" --com 3 -- "$2" & pid=$!
  for _ in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"Gyrodesk\"" && break
    sleep 0.2
  done
  sleep 1
  import -window root "$3"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
' _ "$sim" "$app" "$shot"
echo "Screenshot of Gyrodesk with the simulated tracker: $shot"
