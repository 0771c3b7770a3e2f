#!/usr/bin/env bash
# Runs the programs of a build against the kernel's own serial drivers: Debian's kernel boots
# under QEMU with this machine's root mounted read-only, so the built programs run unchanged
# inside. The guest has a 16550 UART (/dev/ttyS1, the 8250 driver) and an FTDI FT232 USB
# adapter (/dev/ttyUSB0, ftdi_sio), each wired to korvisor-sim on a pseudo-terminal here.
# The guest runs every scenario in tests/vm/scenarios/ in turn; a scenario asks this script
# to unplug or plug the adapter by printing "RIG HOST unplug" or "RIG HOST replug".
#
# A scenario may also ask for line faults of the simulator behind a port: "RIG HOST sim uart
# faults garbage" (or usb; the words of korvisor-sim's --control).
#
# usage: tests/vm/rig.sh [BUILD_DIR] [ONLY]   (BUILD_DIR defaults to build; ONLY: a glob of
#        scenario names to run, e.g. '*stream*'). Exit status 0 when every scenario passed.
#        RIG_SCENARIOS: another folder of scenarios; RIG_SCENARIO_SECONDS: each one's time
#        limit (90); RIG_SECONDS: the whole guest's (480); RIG_GUEST_ENV: NAME=VALUE words
#        handed to the guest's scenarios.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
only=${2:-*}
scenarios=$(cd "${RIG_SCENARIOS:-$here/scenarios}" && pwd)
vm=$repo/build-vm    # kernel cache and the files of one run
mkdir -p "$vm"
bash "$repo/scripts/install-deps.sh" >/dev/null

say() { echo "rig: $*"; }

# Debian's kernel, unpacked, not installed; fetched once.
kpkg=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
kver=${kpkg#linux-image-}
kroot=$vm/kernel-$kver
if [[ ! -f $kroot/lib/modules/$kver/modules.dep ]]; then
  say "fetching $kpkg"
  rm -rf "$kroot" "$vm"/linux-image-*.deb
  (cd "$vm" && apt-get download "$kpkg" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  dpkg -x "$vm/${kpkg}"_*.deb "$kroot"
  depmod -b "$kroot" "$kver"
  rm -f "$vm"/linux-image-*.deb
fi

# The initramfs: busybox and the modules that reach the host root over 9p.
initrd=$vm/initrd-$kver.cpio.gz
if [[ ! -f $initrd || $here/init -nt $initrd ]]; then
  tree=$(mktemp -d)
  mkdir -p "$tree/bin" "$tree/m"
  cp /bin/busybox "$tree/bin/busybox"
  ln -s busybox "$tree/bin/sh"
  for m in 9p 9pnet_virtio virtio_pci; do
    modprobe -d "$kroot" -S "$kver" --show-depends "$m" | awk '$1 == "insmod" {print $2}'
  done | awk '!seen[$0]++' | while read -r ko; do
    cp "$ko" "$tree/m/" && basename "$ko" >>"$tree/m/order"
  done
  install -m 755 "$here/init" "$tree/init"
  (cd "$tree" && find . | cpio -o -H newc --quiet | gzip -1) >"$initrd"
  rm -rf "$tree"
fi

# One run: the two simulated trackers, the guest, and the host side of plugging.
run=$vm/run
rm -rf "$run" && mkdir -p "$run"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
sim() {  # sim NAME: starts a tracker, logging into $run/NAME.log, faults asked on NAME.ctl; sets $pty
  mkfifo "$run/$1.ctl"
  "$build/sim/korvisor-sim" --log "$run/$1.log" --control "$run/$1.ctl" >"$run/$1.path" &
  pids+=($!)
  for _ in $(seq 50); do [[ -s $run/$1.path ]] && break; sleep 0.1; done
  pty=$(head -1 "$run/$1.path")
  [[ -c $pty ]] || { say "korvisor-sim gave no device"; exit 1; }
}
sim uart && uart=$pty
sim usb && usb=$pty

console=$run/console.log
: >"$console"
say "booting $kver (scenarios: $only)"
timeout "${RIG_SECONDS:-480}" qemu-system-x86_64 -accel tcg -cpu max -m 768 -smp 1 -nodefaults -display none \
  -no-reboot -kernel "$kroot/boot/vmlinuz-$kver" -initrd "$initrd" \
  -append "console=ttyS0 quiet panic=-1 rigdir=$here rigbuild=$build rigrun=$run rigkernel=$kroot rigonly=$only rigscenarios=$scenarios rigseconds=${RIG_SCENARIO_SECONDS:-90} ${RIG_GUEST_ENV:-}" \
  -chardev file,id=con,path="$console" -serial chardev:con \
  -chardev serial,id=c1,path="$uart" -serial chardev:c1 \
  -chardev serial,id=c0,path="$usb" -device qemu-xhci,id=xhci \
  -device usb-serial,chardev=c0,id=u0,bus=xhci.0,port=1 \
  -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=root,mount_tag=hostroot \
  -monitor unix:"$run/monitor",server,nowait &
qemu=$!
pids+=($qemu)

monitor() {
  python3 - "$run/monitor" "$1" <<'PY'
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(sys.argv[2].encode() + b"\n")
time.sleep(0.3)
s.close()
PY
}

# Follow the guest's console: show it, and plug or unplug the adapter when asked.
tail --pid="$qemu" -n +1 -F "$console" 2>/dev/null | while IFS= read -r line; do
  line=${line%$'\r'}
  echo "  | $line"
  case $line in
    "RIG HOST unplug"*) monitor "device_del u0" ;;
    "RIG HOST replug"*) monitor "device_add usb-serial,chardev=c0,id=u0,bus=xhci.0,port=1" ;;
    "RIG HOST sim uart "* | "RIG HOST sim usb "*)
      words=${line#RIG HOST sim }
      # the simulator holds its FIFO open, so this write does not wait; bounded all the same
      timeout 5 sh -c 'echo "$1" >"$2"' - "${words#* }" "$run/${words%% *}.ctl" || true ;;
    "RIG DONE"*) break ;;
  esac
done &
follower=$!
pids+=($follower)

status=0
wait "$qemu" || status=$?
wait "$follower" || true

passed=$(grep -c '^RIG PASS' "$console" || true)
failed=$(grep -c '^RIG FAIL' "$console" || true)
echo "== rig summary ($kver, QEMU 16550 UART and FT232 adapter)"
grep -E '^RIG (PASS|FAIL)' "$console" | tr -d '\r' || true
if ! grep -q '^RIG DONE' "$console"; then
  echo "RIG FAIL guest: did not finish (qemu status $status; console in $console)"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
((failed == 0 && passed > 0))
