# The adapter unplugged and plugged back during vexlink stream on its by-id path: the stream
# says so, waits, and resumes on the new device (the adapter comes back as another ttyUSBn
# while the old one is still held, under the same by-id name).
. "$RIG_DIR/lib.sh"
listen 5700
$vexlink stream --port "$usb" --udp 127.0.0.1:5700 --seconds 14 2>/tmp/stream.err &
stream=$!
sleep 2
before=$(received 5700)
[ "$before" -gt 20 ] || fail "stream did not start: $before datagrams"
host unplug
wait_path gone "$usb" 10 || fail "the by-id link stayed after the unplug"
echo "ok: unplugged after $before datagrams"
sleep 1
host replug
wait_path there "$usb" 10 || fail "the by-id link did not come back"
echo "ok: plugged back as $(readlink -f "$usb")"
sleep 4
after=$(received 5700)
echo "ok: $((after - before)) datagrams since the unplug"
wait $stream
status=$?
kill $listener
cat /tmp/stream.err
[ "$after" -gt $((before + 40)) ] || fail "the stream did not resume"
[ $status -eq 0 ] || fail "stream ended with status $status"
