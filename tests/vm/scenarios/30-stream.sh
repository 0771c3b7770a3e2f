# vexlink stream sends poses to a UDP listener in the guest.
. "$RIG_DIR/lib.sh"
for p in $ports; do
  listen 5600
  $vexlink stream --port "$p" --udp 127.0.0.1:5600 --count 40 || fail "stream on $p"
  sleep 0.3
  kill $listener
  n=$(received 5600)
  [ "$n" -ge 35 ] || fail "stream on $p: $n datagrams of 40"
  echo "ok: stream on $p: $n datagrams"
done
