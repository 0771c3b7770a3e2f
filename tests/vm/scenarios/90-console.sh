# The guest's own console (ttyS0, COM1 by default) is never opened: the tracker search and the
# device listing send it nothing.
. "$RIG_DIR/lib.sh"
tx() { sed -n 's/^0: .* tx:\([0-9]*\).*/\1/p' /proc/tty/driver/serial; }
before=$(tx)
$vexlink detect >/tmp/detect.out 2>&1
$vexlink detect --all >/tmp/detect-all.out 2>&1
$vexlink ports >/dev/null 2>&1
after=$(tx)
cat /tmp/detect.out /tmp/detect-all.out
grep -q '^COM2 version 1.02' /tmp/detect.out || fail "detect did not find the tracker on COM2 (ttyS1)"
[ "$before" = "$after" ] || fail "the console sent $((after - before)) bytes meanwhile"
echo "ok: the console sent nothing ($before bytes before and after)"
