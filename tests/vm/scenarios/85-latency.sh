# ftdi_sio's latency timer: low whenever the library holds the adapter (reading upon request
# and streaming), put back after.
. "$RIG_DIR/lib.sh"
dev=$(basename "$(readlink -f "$usb")")
timer=/sys/bus/usb-serial/devices/$dev/latency_timer
[ -r "$timer" ] || fail "no $timer"
idle=$(cat "$timer")
for run in "read --seconds 3" "stream --udp 127.0.0.1:5800 --seconds 3"; do
  $vexlink $run --port "$usb" >/dev/null 2>&1 &
  pid=$!
  sleep 1.5
  during=$(cat "$timer")
  wait $pid
  after=$(cat "$timer")
  echo "latency_timer around vexlink $run: $idle before, $during while held, $after after"
  [ "$during" -le 1 ] || fail "no low latency during vexlink $run"
  [ "$after" = "$idle" ] || fail "latency timer not put back after vexlink $run"
done
