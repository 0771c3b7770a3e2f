# The switch to 19200 bit/s: the tracker (on the host, behind QEMU) sees the new speed.
. "$RIG_DIR/lib.sh"
for p in $ports; do
  log=$(simlog "$p")
  before=$(grep -c ' 19200 understood' "$log")
  out=$($vexlink read --port "$p" --speed 19200 --count 5 2>&1)
  good=$(echo "$out" | grep -c ',good$')
  [ "$good" -ge 4 ] || { echo "$out"; fail "read at 19200 on $p: $good good of 5"; }
  after=$(grep -c ' 19200 understood' "$log")
  [ "$after" -gt "$before" ] || fail "the tracker on $p saw no byte at 19200 bit/s"
  echo "ok: 19200 bit/s on $p: $good good samples, $((after - before)) bytes seen at 19200"
done
