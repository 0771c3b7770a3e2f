#!/bin/sh
# The rig's guest side, run by the guest's init in the host's root (read-only, with tmpfs on
# /tmp and /run): loads the serial drivers, lets udev name the devices, then runs every
# scenario in scenarios/ (or the folder the rig names), each bounded in time, and prints
# "RIG PASS NAME" or "RIG FAIL NAME".
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/tmp/home XDG_CONFIG_HOME=/tmp/home/.config PYTHONDONTWRITEBYTECODE=1
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export SYSTEMD_IGNORE_CHROOT=1  # udev runs in the chroot that stands for the whole system
export RIG_DIR="$rigdir" RIG_BUILD="$rigbuild" RIG_RUN="$rigrun" RIG_KERNEL="$rigkernel"
mkdir -p "$HOME"
dmesg -n 1

modprobe -d "$RIG_KERNEL" -a xhci_pci ftdi_sio uinput
# On a busy host the emulated guest is slow: udevd may take many seconds to answer, and a
# trigger sent before it does is lost (no by-id link then). Wait for it, and for the link.
/lib/systemd/systemd-udevd --daemon >/dev/null 2>&1
for _ in $(seq 60); do udevadm control --ping -t 5 >/dev/null 2>&1 && break; sleep 1; done
udevadm trigger
udevadm settle -t 120
for _ in $(seq 600); do
  ls /dev/serial/by-id/usb-*QEMU*-port0 >/dev/null 2>&1 && break
  sleep 0.1
done
echo "guest: $(uname -r); $(ls /dev/ttyS1 /dev/ttyUSB0 /dev/serial/by-id/* 2>&1 | tr '\n' ' ')"

for scenario in "${rigscenarios:-$RIG_DIR/scenarios}"/[0-9]*.sh; do
  name=$(basename "$scenario" .sh)
  case $name in $rigonly) ;; *) continue ;; esac
  echo "== $name"
  if timeout -k 5 "${rigseconds:-90}" sh "$scenario" >/tmp/scenario.out 2>&1; then result=PASS; else result=FAIL; fi
  sed 's/^/   /' /tmp/scenario.out
  echo "RIG $result $name"
done
echo "RIG DONE"
