# Helpers for the scenarios, sourced by each. A scenario is a shell script that runs in the
# guest, prints what it does and exits 0 when it passed.
set -u
vexlink=$RIG_BUILD/tools/vexlink

# The devices under test: the UART, and the adapter under its by-id name.
uart=/dev/ttyS1
usb=$(ls /dev/serial/by-id/usb-*QEMU*-port0 2>/dev/null | head -1)
ports="$uart $usb"

fail() { echo "FAIL: $*"; exit 1; }
check() {  # check DESCRIPTION COMMAND...: runs COMMAND, fails the scenario when it fails
  what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
# The simulator log of the tracker behind a port (on the host, read through the 9p root).
simlog() { case $1 in "$uart") echo "$RIG_RUN/uart.log" ;; *) echo "$RIG_RUN/usb.log" ;; esac; }
# Asks the host to unplug or plug back the adapter, and waits for the by-id link to follow.
host() { echo "RIG HOST $1" >/dev/console; }
wait_path() {  # wait_path gone|there PATH SECONDS
  n=$(($3 * 10))
  while [ $n -gt 0 ]; do
    if [ "$1" = gone ] && [ ! -e "$2" ]; then return 0; fi
    if [ "$1" = there ] && [ -e "$2" ]; then return 0; fi
    sleep 0.1
    n=$((n - 1))
  done
  return 1
}
[ -n "$usb" ] || fail "no /dev/serial/by-id link for the adapter"

# A UDP listener for pose datagrams: listen PORT starts it (its count in /tmp/udp.PORT);
# received PORT prints how many came so far.
listen() {
  rm -f /tmp/udp.$1
  python3 "$RIG_DIR/udp-listen.py" "$1" /tmp/udp.$1 &
  listener=$!
  wait_path there /tmp/udp.$1 20 || fail "the UDP listener did not start"
}
received() { cat /tmp/udp.$1 2>/dev/null || echo 0; }
