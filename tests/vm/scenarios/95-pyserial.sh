# The reference: a plain pyserial loop identifies the tracker and reads a sample through both
# drivers; beside it the same through the library. Only the figures are printed, not judged.
. "$RIG_DIR/lib.sh"
for p in $ports; do
  python3 - "$p" <<'PY' || fail "pyserial on $p"
import sys, time, serial
s = serial.Serial(sys.argv[1], 9600, timeout=0.2)
t = time.monotonic()
s.write(b"G"); time.sleep(0.01); s.reset_input_buffer(); s.write(b"X")
reply = s.read(3)
ms = (time.monotonic() - t) * 1000
assert reply == b"KHX", reply
s.write(b"S"); frame = s.read(6)
print(f"pyserial: identified in {ms:.1f} ms, sample {frame.hex()}")
s.write(b"R"); s.close()
PY
  start=$(date +%s%N)
  $vexlink version --port "$p" >/dev/null || fail "vexlink version on $p"
  echo "vexlink version on $p: $((($(date +%s%N) - start) / 1000000)) ms, start-up included"
done
