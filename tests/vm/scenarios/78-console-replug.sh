# The console holds the adapter's by-id path as COM3; the adapter is unplugged and plugged
# back (it returns as another ttyUSBn under the same by-id name); choosing COM3 again opens the
# port anew and a read works. Driven by the console's own test program, offscreen.
. "$RIG_DIR/lib.sh"
export VEXLINK_RIG_ADAPTER=$usb QT_QPA_PLATFORM=offscreen
"$RIG_BUILD/tests/gyrodesk/gyrodesk_app_tests" --gtest_filter='ConsoleTest.RigReplug*' >/tmp/replug.out 2>&1
status=$?
grep -E '^\[ *(OK|FAILED|SKIPPED) *\]|Failure|Expected|Which is|Value of|Actual' /tmp/replug.out
[ $status -eq 0 ] || fail "the console did not read again after the replug (status $status)"
grep -q '^\[       OK \] ConsoleTest.RigReplug' /tmp/replug.out || fail "the test did not run"
echo "ok: COM3 chosen again after the replug reads the tracker"
