# vexlink capture through both drivers: the recording holds the host's commands and the
# tracker's frames, and korvisor-sim --replay plays it back to vexlink read in the guest. The
# adapter's capture is printed too ("capture-usb: " lines), to be kept as a regression log.
. "$RIG_DIR/lib.sh"
sim=$RIG_BUILD/sim/korvisor-sim
for p in $ports; do
  file=/tmp/capture.$(basename "$p")
  $vexlink capture --port "$p" --seconds 1 --udp 127.0.0.1:9 "$file" 2>/tmp/capture.err ||
    { cat /tmp/capture.err; fail "capture on $p"; }
  grep -q '^vexlink-capture 1 9600$' "$file" || fail "capture on $p: no header"
  grep -q ' host 48$' "$file" || fail "capture on $p: no 'H' sent"
  frames=$(grep -c ' tracker ' "$file")
  [ "$frames" -gt 40 ] || fail "capture on $p: only $frames reads"
  echo "ok: capture on $p: $(wc -l <"$file") lines, $frames reads"
  $sim --replay "$file" --com 3 -- $vexlink read --port COM3 --continuous --checksum --rate 75 \
    --speed 19200 --count 40 >/tmp/replay.out 2>/tmp/replay.err ||
    { cat /tmp/replay.err; fail "replay of the capture on $p"; }
  good=$(grep -c ',good$' /tmp/replay.out)
  [ "$good" -eq 40 ] || { cat /tmp/replay.err; fail "replay of $p: $good good samples of 40"; }
  echo "ok: replay of the capture on $p: 40 good samples"
done
sed 's/^/capture-usb: /' "/tmp/capture.$(basename "$usb")"
