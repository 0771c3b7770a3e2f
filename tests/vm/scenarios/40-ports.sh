# vexlink ports lists the adapter under its by-id name; detect --all --save maps it to a COM
# name, and that name reaches the tracker.
. "$RIG_DIR/lib.sh"
out=$($vexlink ports 2>&1)
echo "$out"
echo "$out" | grep -qF "$usb" || fail "ports does not list $usb"
out=$($vexlink detect --all 2>&1)
echo "$out"
echo "$out" | grep -qF "$usb version 1.02" || fail "detect --all did not find the tracker on $usb"
echo "$out" | grep -qF "$uart version 1.02" || fail "detect --all did not find the tracker on $uart"
# With the UART held by another program, the adapter is the first tracker found: saved under
# its by-id name to the first free COM name.
rm -f /tmp/held
python3 -c "import fcntl, os, time; fd = os.open('$uart', os.O_RDWR | os.O_NONBLOCK); fcntl.flock(fd, fcntl.LOCK_EX); open('/tmp/held', 'w'); time.sleep(30)" &
holder=$!
wait_path there /tmp/held 20 || fail "could not hold $uart"
out=$($vexlink detect --all --save 2>&1)
kill $holder
echo "$out"
echo "$out" | grep -qF "$uart skipped" || fail "detect --all tried a port another program holds"
echo "$out" | grep -q "^/dev/ttyS0 " && ! echo "$out" | grep -q "^/dev/ttyS0 skipped" &&
  fail "detect --all tried the system console"
conf=$XDG_CONFIG_HOME/vexlink/ports.conf
cat "$conf" || fail "nothing saved"
grep -qF "$usb" "$conf" || fail "the adapter was not saved under its by-id name"
com=$(grep -o '^COM[1-4]' "$conf" | head -1)
[ -n "$com" ] || fail "no COM name saved"
check "version on the saved $com" sh -c "$vexlink version --port $com | grep -qx 1.02"
