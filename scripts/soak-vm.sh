#!/usr/bin/env bash
# A long soak through the kernel's serial drivers: the VM rig (tests/vm/rig.sh) runs
# tests/vm/soak/ instead of its scenarios. In the guest, `vexlink stream` runs on the FTDI
# adapter for the first half of the time and on the 16550 UART for the second, while the
# adapter is unplugged and plugged back at random intervals and the simulators play their
# line faults. Prints the guest's closing summary; exit status 0 only when every check held.
#
# usage: scripts/soak-vm.sh MINUTES [BUILD_DIR]   (BUILD_DIR defaults to build)
#        SOAK_SEED=N repeats a run's random intervals and faults.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-}
if ! [[ $minutes =~ ^[0-9]+$ ]] || ((minutes < 1)); then
  echo "usage: scripts/soak-vm.sh MINUTES [BUILD_DIR]" >&2
  exit 2
fi
build=${2:-$repo/build}
seconds=$((minutes * 60))
# Room for the guest's boot and udev, which crawl on a busy machine, beyond the soak itself.
export RIG_SCENARIOS=$repo/tests/vm/soak
export RIG_SCENARIO_SECONDS=$((seconds + 300))
export RIG_SECONDS=$((seconds + 900))
export RIG_GUEST_ENV="soakseconds=$seconds${SOAK_SEED:+ soakseed=$SOAK_SEED}"
status=0
bash "$repo/tests/vm/rig.sh" "$build" || status=$?
console=$repo/build-vm/run/console.log
echo "== soak summary ($minutes min)"
grep -E '^ *SOAK ' "$console" | tr -d '\r' | sed 's/^ *//' || true
if ! grep -q 'SOAK total: .* all checks held' "$console"; then status=1; fi
exit "$status"
