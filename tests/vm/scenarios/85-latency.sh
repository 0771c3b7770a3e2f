# ftdi_sio's latency timer: low while the library streams, put back after.
. "$RIG_DIR/lib.sh"
dev=$(basename "$(readlink -f "$usb")")
timer=/sys/bus/usb-serial/devices/$dev/latency_timer
[ -r "$timer" ] || fail "no $timer"
idle=$(cat "$timer")
$vexlink stream --port "$usb" --udp 127.0.0.1:5800 --seconds 3 2>/dev/null &
stream=$!
sleep 1.5
during=$(cat "$timer")
wait $stream
after=$(cat "$timer")
echo "latency_timer: $idle before, $during while streaming, $after after"
[ "$during" -le 1 ] || fail "no low latency while streaming"
[ "$after" = "$idle" ] || fail "latency timer not put back"
