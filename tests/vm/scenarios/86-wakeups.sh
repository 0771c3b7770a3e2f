# Wake-ups a frame while streaming, through the UART and the FTDI adapter (low latency on):
# the times the program slept and was woken (voluntary context switches) and its system calls
# (strace, in a second window), each against the datagrams sent in that window. In step the
# program returns from one poll and one read per frame; it changes the terminal's wake-up count
# only around a frame whose words hold 0xFF (which the moving head's frames sometimes do), and
# the kernel still looks at each chunk the driver passes on while the poll waits.
. "$RIG_DIR/lib.sh"
sleeps() { cat /proc/$1/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
for p in $ports; do
  listen 5801
  $vexlink stream --port "$p" --udp 127.0.0.1:5801 --seconds 60 >/dev/null 2>&1 &
  pid=$!
  sleep 3
  f0=$(received 5801) s0=$(sleeps $pid)
  sleep 2
  f1=$(received 5801) s1=$(sleeps $pid)
  trace=/tmp/wakeups.strace
  strace -c -f -q -o $trace -p $pid &
  tracer=$!
  sleep 2.5
  kill -INT $tracer
  wait $tracer
  kill -TERM $pid
  wait $pid
  kill $listener
  frames=$((f1 - f0))
  [ "$frames" -ge 50 ] || fail "stream on $p: $frames datagrams in 2 s"
  awk -v port="$p" -v frames="$frames" -v sleeps=$((s1 - s0)) '
    $NF ~ /^(ppoll|read|ioctl|sendto|sendmsg|clock_nanosleep)$/ { n[$NF] = $4 }
    END {
      sent = n["sendto"] + n["sendmsg"]
      if (sent == 0) { print "FAIL: no sends traced on " port; exit 1 }
      printf "%s: %.2f wake-ups a frame (%d over %d frames); a frame: %.2f ppoll, %.2f read, %.2f ioctl, %.2f sleeps (%d frames traced)\n",
        port, sleeps / frames, sleeps, frames, n["ppoll"] / sent, n["read"] / sent,
        n["ioctl"] / sent, n["clock_nanosleep"] / sent, sent
      if (n["ppoll"] > 1.5 * sent || n["read"] > 1.5 * sent || n["ioctl"] > 0.5 * sent ||
          n["clock_nanosleep"] > 0) {
        print "FAIL: " port " is not read in one wait a frame"; exit 1
      }
    }' $trace || fail "wake-ups on $p"
done
