#!/usr/bin/env bash
# Tests the Windows build under Wine against simulated trackers on Linux. A private Wine prefix
# maps COM ports onto Unix paths (HKLM\Software\Wine\Ports, which Wine turns into the comN links
# of the prefix's dosdevices folder):
#   COM1, COM4  paths that do not exist       COM2  korvisor-sim --silent
#   COM3        korvisor-sim --pose 10,90,-5  COM255 (unmapped) no such port
#   COM5        korvisor-sim --vanish-after 4 (only for the test of a device that goes away)
# Then it runs the Windows test programs and the packaged vexlink.exe: open, identify, detect,
# version, read in every mode, stream to a UDP listener on 127.0.0.1 (the datagrams compared
# with the Linux program's), a silent port, missing ports, a held port and `vexlink center`
# reaching a stream in another process. Then the packaged gyrodesk.exe on Xvfb, with COM3 a
# tracker whose head moves and COM1, COM2, COM4 absent, worked with mouse clicks (xdotool) and
# gyrodesk-probe.exe (reads controls, presses keys). Last, the installer in a fresh prefix:
# install, both programs from the install folder, an upgrade, uninstall, nothing left.
# Then gyrodesk.exe --plot: its live plot window opens, draws, and follows a Continuous stream.
#   --screenshot   also saves the main dialog as docs/gyrodesk-main-windows.png and the live plot
#                  as docs/gyrodesk-plot-windows.png
#   --only=LIST    runs only these of the checks, comma-separated: programs (the test programs),
#                  tool (vexlink.exe), console (gyrodesk.exe), plot (its live plot), msi (the
#                  installer)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

screenshot=0 only=""
for arg in "$@"; do
  case $arg in
    --screenshot) screenshot=1 ;;
    --only=*) only=${arg#--only=} ;;
    *) echo "usage: scripts/test-windows.sh [--screenshot] [--only=programs,tool,console,plot,msi]" >&2; exit 2 ;;
  esac
done
want() { [[ -z $only || ",$only," == *",$1,"* ]]; }

bash scripts/build-windows.sh --tests >/dev/null
# The simulator, and the Linux program for the datagram comparison, from the normal build.
if [[ ! -x build/sim/korvisor-sim || ! -x build/tools/vexlink ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target korvisor-sim vexlink_cli >/dev/null
fi
for p in wine zip Xvfb xdotool import; do
  command -v $p >/dev/null || { echo "missing: $p (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/vexlink-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

sim=$root/build/sim/korvisor-sim
"$sim" --link "$work/tracker" --pose 10,90,-5 --log "$work/tracker.log" >"$work/tracker.out" 2>&1 & pids+=($!)
"$sim" --link "$work/silent" --silent >"$work/silent.out" 2>&1 & pids+=($!)
for link in tracker silent; do
  for _ in $(seq 50); do [[ -e $work/$link ]] && break; sleep 0.1; done
  [[ -e $work/$link ]] || { echo "the simulator did not start"; exit 1; }
done

echo "== Wine prefix (the first start of a prefix takes a while)"
wineboot -i >/dev/null 2>&1
cat >"$work/ports.reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM1"="/nonexistent/vexlink-com1"
"COM2"="$work/silent"
"COM3"="$work/tracker"
"COM4"="/nonexistent/vexlink-com4"
"COM5"="$work/vanishing"
REG
wine regedit /S "$work/ports.reg"
wineserver -k; wineserver -w
wineserver -p  # kept running: every later start of a program is quick
wine cmd /c exit >/dev/null 2>&1  # Wine's device manager makes the comN links
for n in 1 2 3 4; do
  target=$(readlink "$WINEPREFIX/dosdevices/com$n" || true)
  case $n:$target in
    1:/nonexistent/*|4:/nonexistent/*|2:$work/silent|3:$work/tracker) ;;
    *) echo "com$n links to '$target', not to the test's port"; exit 1 ;;
  esac
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

exe=build-windows/vexlink-windows-x64/vexlink.exe  # the program run() runs
# run NAME EXPECTED-STATUS ARGS...: runs the program, keeps its output in $out and $err.
run() {
  local name=$1 want=$2; shift 2
  local start=$(date +%s%N) status=0
  wine "$exe" "$@" >"$work/out" 2>"$work/err" || status=$?
  took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  out=$(tr -d '\r' <"$work/out"); err=$(tr -d '\r' <"$work/err")
  if [[ $status != "$want" ]]; then fail "$name: status $status, not $want: $err"; return 1; fi
}

if want programs; then
echo "== Windows test programs"
tests=build-windows/tests/windows
cp build-windows/vexlink/vexlink.dll "$tests/"
for t in cli_unit_tests vexlink_platform_tests vexlink_link_tests; do
  if wine "$tests/$t.exe" --gtest_brief=1 --gtest_filter=-DeviceGone.* >"$work/$t.log" 2>&1; then
    pass "$t: $(grep -a 'PASSED' "$work/$t.log" | tr -d '\r')"
  else
    cat "$work/$t.log"; fail "$t"
  fi
done
# A device that goes away while the port is open: the simulator hangs up 4 s after it starts.
"$sim" --link "$work/vanishing" --vanish-after 4 >"$work/vanishing.out" 2>&1 & pids+=($!)
for _ in $(seq 50); do [[ -e $work/vanishing ]] && break; sleep 0.1; done
if wine "$tests/vexlink_platform_tests.exe" --gtest_brief=1 --gtest_filter=DeviceGone.* >"$work/gone.log" 2>&1; then
  pass "a device that went away: every failed call leaves its error"
else
  cat "$work/gone.log"; fail "a device that went away"
fi
fi

if want tool; then
echo "== vexlink.exe from the package"
run ports 0 ports && { [[ $out == *COM2* && $out == *COM3* ]] && pass "ports: lists COM2 and COM3 from the registry" \
                                                         || fail "ports: '$out'"; }
run version 0 version --port COM3 && { [[ $out == 1.02 ]] && pass "version: $out" || fail "version: '$out'"; }
run detect 0 detect && { [[ $out == "COM3 version 1.02" ]] && pass "detect: $out" || fail "detect: '$out'"; }

# Every good sample is the tracker's pose; on a loaded machine one sample of a stream may come
# too late (the simulator runs on the same cores), so one miss is tolerated.
for mode in "" "--checksum" "--continuous" "--checksum --continuous" "--ascii" "--ascii --continuous"; do
  # shellcheck disable=SC2086
  run "read $mode" 0 read --port COM3 --count 6 $mode || continue
  good=$(grep -c ',good$' <<<"$out" || true)
  right=$(grep -c '^[0-9.]*,10,90,-5,good$' <<<"$out" || true)
  if [[ $good == "$right" && $good -ge 5 ]]; then
    pass "read ${mode:-(binary, upon request)}: $good of 6 samples good, all at 10,90,-5"
  else
    fail "read $mode: $good good samples of 6, $right at the pose: $out"
  fi
done

# A UDP listener on 127.0.0.1 that keeps the first N datagrams, in hex, one a line.
listen() {
  /usr/bin/python3 - "$1" "$2" <<'PY' &
import socket, sys
n, path = int(sys.argv[1]), sys.argv[2]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(20)
with open(path + ".port", "w") as f:
    f.write(str(s.getsockname()[1]))
got = []
try:
    while len(got) < n:
        got.append(s.recv(2048).hex())
except socket.timeout:
    pass
with open(path, "w") as f:
    f.write("".join(g + "\n" for g in got))
PY
  listener=$!
  for _ in $(seq 50); do [[ -s $2.port ]] && break; sleep 0.1; done
  port=$(cat "$2.port")
}

listen 5 "$work/windows.udp"
run stream 0 stream --port COM3 --continuous --count 5 --udp "127.0.0.1:$port"
wait "$listener" || true
listen 5 "$work/linux.udp"
VEXLINK_COM3=$work/tracker build/tools/vexlink stream --port COM3 --continuous --count 5 \
  --udp "127.0.0.1:$port" >/dev/null 2>&1 || fail "stream on Linux"
wait "$listener" || true
if [[ $(wc -l <"$work/windows.udp") == 5 && $(sort -u "$work/windows.udp" | wc -l) == 1 ]] &&
   cmp -s "$work/windows.udp" "$work/linux.udp"; then
  pass "stream: 5 datagrams of $(($(head -1 "$work/windows.udp" | tr -d '\n' | wc -c) / 2)) bytes, the same as on Linux"
else
  fail "stream: Windows sent $(wc -l <"$work/windows.udp"), Linux $(wc -l <"$work/linux.udp"), or they differ"
fi

run "silent port" 1 read --port COM2 --count 1 &&
  { [[ $err == *"no tracker answered on COM2"* && $took_ms -lt 5000 ]] && pass "silent port: '$err' (${took_ms} ms with Wine's start)" \
                                                                  || fail "silent port: '$err' after $took_ms ms"; }
for port in COM255 COM1; do
  run "missing port $port" 1 version --port $port &&
    { [[ $err == *"does not exist"* ]] && pass "missing port $port: $err" || fail "missing port $port: '$err'"; }
done

# A port held by another program: a stream holds COM3 while a second program asks for it.
listen 1 "$work/held.udp"
wine "$exe" stream --port COM3 --continuous --seconds 6 --udp "127.0.0.1:$port" >/dev/null 2>&1 &
holder=$!
wait "$listener" || true  # the first datagram: the stream holds the port now
run "held port" 1 version --port COM3 &&
  { [[ $err == *"in use by another program"* ]] && pass "held port: $err" || fail "held port: '$err'"; }
wait "$holder" || fail "the stream that held the port"
run "released port" 0 version --port COM3 && pass "the port opens again once released"

# Recentering from another program, through the stream's pipe. The stream does not center at
# start, so its datagrams carry the tracker's pose until `vexlink center` reaches it; from then
# on they are 0,0,0. The stream is given "com3", the requests "COM3" and no port at all.
/usr/bin/python3 - "$work/center.udp" <<'PY' &
import socket, struct, sys
path = sys.argv[1]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
with open(path + ".port", "w") as f:
    f.write(str(s.getsockname()[1]))
s.settimeout(20)
poses = []
try:
    while True:
        d = s.recv(2048)
        yaw, pitch, roll = struct.unpack("<6d", d[:48])[3:]
        poses.append("%g,%g,%g" % (yaw, pitch, roll))
        if len(poses) == 1:
            open(path + ".first", "w").close()
        s.settimeout(3)  # the stream has ended after 3 s of silence
except socket.timeout:
    pass
with open(path, "w") as f:
    f.write("".join(p + "\n" for p in poses))
PY
listener=$!
for _ in $(seq 50); do [[ -s $work/center.udp.port ]] && break; sleep 0.1; done
wine "$exe" stream --port com3 --continuous --no-center --seconds 12 \
  --udp "127.0.0.1:$(cat "$work/center.udp.port")" >/dev/null 2>"$work/center.err" &
streamer=$!
for _ in $(seq 200); do [[ -e $work/center.udp.first ]] && break; sleep 0.1; done
run "center by port" 0 center --port COM3 &&
  { [[ ${out,,} == "recentered the stream on com3" ]] && pass "center --port COM3: '$out'" || fail "center --port COM3: '$out'"; }
run "center another port" 1 center --port COM2 &&
  { [[ $err == *"no stream runs on COM2"* ]] && pass "center --port COM2: '$err'" || fail "center --port COM2: '$err'"; }
run "center any" 0 center &&
  { [[ ${out,,} == "recentered the stream on com3" ]] && pass "center (no port): '$out'" || fail "center (no port): '$out'"; }
wait "$streamer" || fail "the stream that was recentered: $(tr -d '\r' <"$work/center.err")"
wait "$listener" || true
first=$(head -1 "$work/center.udp"); last=$(tail -1 "$work/center.udp")
[[ -n $first && $first != 0,0,0 && $last == 0,0,0 ]] &&
  pass "the recentered stream: $first before, $last after ($(wc -l <"$work/center.udp") datagrams)" ||
  fail "the recentered stream: '$first' first, '$last' last"
run "center, no stream" 1 center &&
  { [[ $err == *"no stream is running"* ]] && pass "center with no stream: '$err'" || fail "center with no stream: '$err'"; }

fi

echo "== gyrodesk.exe from the package, on a virtual screen"
# The console's own rig: COM3 a tracker whose head moves, COM1, COM2 and COM4 absent, and an X
# server for Wine's windows. The prefix starts again so that its desktop has the display.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null & pids+=($!)
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
wineserver -k; wineserver -w
# Windows 10's face colour for dialogs and buttons (Wine's own is lighter), which the logos are
# drawn on.
sed -e "s#^\"COM2\"=.*#\"COM2\"=\"/nonexistent/vexlink-com2\"#" \
    -e "s#^\"COM3\"=.*#\"COM3\"=\"$work/console\"#" "$work/ports.reg" >"$work/console-ports.reg"
printf '\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\n"ButtonFace"="240 240 240"\n"Menu"="240 240 240"\n' \
  >>"$work/console-ports.reg"
wine regedit /S "$work/console-ports.reg"
wineserver -k; wineserver -w
wineserver -p
wine cmd /c exit >/dev/null 2>&1
[[ $(readlink "$WINEPREFIX/dosdevices/com3") == "$work/console" &&
   $(readlink "$WINEPREFIX/dosdevices/com2") == /nonexistent/* ]] ||
  { echo "com2 and com3 do not link to the console's ports"; exit 1; }

gyrodesk=build-windows/vexlink-windows-x64/gyrodesk.exe
probe_exe=build-windows/tests/windows/gyrodesk-probe.exe
# Controls of the console's dialogs (gyrodesk/res/resource.h).
IDOK=1 PITCH=1008 YAW=1009 ROLL=1010 VERSION=1016 RATE_SPIN=1026 ABOUT=1028 COM3=1031
STOP=1033 START=1034 ASCII=1035 BINARY=1036 CHECKSUM_ON=1037 UPON_REQUEST=1039
CONTINUOUS=1040 POLL=1046 PORT_OUTPUT=1047 HELP_ME=1048 STATUS=1055 RATE_EDIT=1061
IDM_ABOUTBOX=16 VK_RETURN=13 VK_ESCAPE=27

probe() { wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; }
# A mouse click in the middle of a control (or at a fraction of its height: click C ID 4 is the
# upper quarter), as a user clicks.
# A probe is a Wine program of its own, which now and then fails to start on a loaded machine:
# the control's place is asked for again for up to 3 s before the click counts as failed.
click() {
  local rect="" x y w h
  for _ in $(seq 30); do rect=$(probe rect "$1" "$2") && break; rect=""; sleep 0.1; done
  [[ -n $rect ]] && read -r x y w h <<<"$rect" || { fail "no control $2 in '$1'"; return 1; }
  xdotool mousemove $((x + w / 2)) $((y + h / ${3:-2})) click 1
}
# wait_text CAPTION ID REGEX: until the control's text matches (5 s at most).
wait_text() {
  for _ in $(seq 50); do [[ $(probe text "$1" "$2") =~ $3 ]] && return 0; sleep 0.1; done
  return 1
}
# The bytes the console's tracker received after log line $1, as hex, one a line.
received_since() { tail -n +$(($1 + 1)) "$work/console.log" | awk '$2 ~ /^0x/ {print $2}'; }
log_lines() { wc -l <"$work/console.log"; }
# wait_bytes LINE BYTES...: until the tracker has received BYTES, in order, since LINE.
wait_bytes() {
  local since=$1; shift
  local want="$*"
  for _ in $(seq 50); do
    [[ " $(received_since "$since" | tr '\n' ' ')" == *" $want "* ]] && return 0
    sleep 0.1
  done
  return 1
}
angles() { echo "$(probe text Gyrodesk $PITCH),$(probe text Gyrodesk $YAW),$(probe text Gyrodesk $ROLL)"; }
# start_console [ARGS]: runs the packaged program and waits for its dialog.
start_console() {
  wine "$gyrodesk" "$@" >"$work/gyrodesk.out" 2>&1 & console=$!
  probe wait Gyrodesk 30 >/dev/null || { fail "gyrodesk.exe shows no dialog"; return 1; }
}
# end_status PID: sets status to its exit status once it ends (10 s at most; 124 when it does
# not, and it is stopped).
end_status() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1"; wineserver -k; wait "$1" 2>/dev/null; wineserver -p; status=124; return
  fi
  status=0; wait "$1" || status=$?
}

if want console; then
# No tracker yet (COM3's device is not there): the link's warning, then the dialog with no port.
wine "$gyrodesk" >"$work/gyrodesk.out" 2>&1 & console=$!
if probe wait Error 30 && probe key Error $VK_RETURN && probe wait Gyrodesk 10 &&
   [[ -z $(probe text Gyrodesk $VERSION) && $(probe state Gyrodesk $COM3) == unchecked* ]]; then
  pass "no tracker: the warning box, then the dialog with no port chosen"
else
  fail "no tracker: no warning box, or a port chosen"
fi
probe key Gyrodesk $VK_ESCAPE; end_status $console

"$sim" --link "$work/console" --log "$work/console.log" >"$work/console.out" 2>&1 & pids+=($!)
for _ in $(seq 50); do [[ -e $work/console ]] && break; sleep 0.1; done
[[ -e $work/console ]] || { echo "the simulator did not start"; exit 1; }

if start_console; then
  version=$(probe text Gyrodesk $VERSION)
  [[ $version == 1.02 && $(probe state Gyrodesk $COM3) == "checked enabled" ]] &&
    received_since 0 | grep -q '^0x56$' &&
    pass "start-up: found the tracker on COM3, version $version" ||
    fail "start-up: version '$version', Com3 $(probe state Gyrodesk $COM3)"

  # Poll: one request, the angles and the frame as hex.
  n=$(log_lines); click Gyrodesk $POLL
  if wait_text Gyrodesk $PORT_OUTPUT '^[0-9A-F]{6,}$' && wait_bytes "$n" 0x53 &&
     [[ $(angles) =~ ^-?[0-9]+,[0-9]+,-?[0-9]+$ ]]; then
    pass "Poll: sent S, shows $(angles) and the frame $(probe text Gyrodesk $PORT_OUTPUT)"
  else
    fail "Poll: angles '$(angles)', frame '$(probe text Gyrodesk $PORT_OUTPUT)'"
  fi
  if ((screenshot)); then
    import -window "$(xdotool search --name '^Gyrodesk$' | head -1)" docs/gyrodesk-main-windows.png &&
      echo "saved docs/gyrodesk-main-windows.png"
  fi

  # A mode change and back: the letters, the status line, the checksum choice.
  n=$(log_lines); click Gyrodesk $ASCII
  wait_bytes "$n" 0x45 && wait_text Gyrodesk $STATUS '^ASCII Mode Enabled$' &&
    [[ $(probe state Gyrodesk $CHECKSUM_ON) == *disabled ]] &&
    pass "ASCII: sent E, '$(probe text Gyrodesk $STATUS)', checksum choice disabled" ||
    fail "ASCII: sent '$(received_since "$n" | tr '\n' ' ')', status '$(probe text Gyrodesk $STATUS)'"
  n=$(log_lines); click Gyrodesk $BINARY
  wait_bytes "$n" 0x46 && wait_text Gyrodesk $STATUS '^Binary Mode Enabled$' &&
    pass "Binary: sent F, '$(probe text Gyrodesk $STATUS)'" ||
    fail "Binary: sent '$(received_since "$n" | tr '\n' ' ')', status '$(probe text Gyrodesk $STATUS)'"

  # The rate's up arrow: 40 to 45, sent at once (45 / 5 + 127 = 0x88).
  n=$(log_lines); click Gyrodesk $RATE_SPIN 4
  wait_text Gyrodesk $RATE_EDIT '^45$' && wait_bytes "$n" 0x88 &&
    pass "rate up arrow: 45, sent 0x88" ||
    fail "rate up arrow: '$(probe text Gyrodesk $RATE_EDIT)', sent '$(received_since "$n" | tr '\n' ' ')'"

  # Continuous, Start: the angles follow the moving head; Stop: they stay.
  n=$(log_lines); click Gyrodesk $CONTINUOUS
  if wait_bytes "$n" 0x88 0x48 && [[ $(probe state Gyrodesk $START) == *" enabled" &&
                                     $(probe state Gyrodesk $POLL) == *disabled ]]; then
    pass "Continuous: sent the rate and H, Start enabled, Poll disabled"
  else
    fail "Continuous: sent '$(received_since "$n" | tr '\n' ' ')'"
  fi
  click Gyrodesk $START
  seen=()
  for _ in $(seq 8); do sleep 0.25; seen+=("$(angles)"); done
  distinct=$(printf '%s\n' "${seen[@]}" | sort -u | wc -l)
  ((distinct >= 3)) && pass "Start: the angles follow the tracker ($distinct readings in 2 s)" ||
    fail "Start: $distinct different readings in 2 s: ${seen[*]}"
  click Gyrodesk $STOP
  sleep 0.3; before=$(angles); sleep 1; after=$(angles)
  [[ $before == "$after" ]] && pass "Stop: the angles stay at $after" ||
    fail "Stop: the angles went on from $before to $after"
  n=$(log_lines); click Gyrodesk $UPON_REQUEST
  wait_bytes "$n" 0x47 && pass "Upon Request: sent G" || fail "Upon Request: sent '$(received_since "$n" | tr '\n' ' ')'"

  # The About box from its button and from the system menu, the Help box from its button.
  click Gyrodesk $ABOUT
  if probe wait "About Gyrodesk" 5 && [[ $(probe state Gyrodesk) == *disabled ]] &&
     click "About Gyrodesk" $IDOK && probe gone "About Gyrodesk" 5; then
    pass "About Us: the About box opens over the disabled dialog and OK closes it"
  else
    fail "About Us: the box did not open and close"
  fi
  probe menu Gyrodesk $IDM_ABOUTBOX
  probe wait "About Gyrodesk" 5 && probe key "About Gyrodesk" $VK_ESCAPE && probe gone "About Gyrodesk" 5 &&
    pass "system menu: About Gyrodesk... opens the box, Esc closes it" ||
    fail "system menu: the About box did not open and close"
  click Gyrodesk $HELP_ME
  probe wait Dialog 5 && click Dialog $IDOK && probe gone Dialog 5 &&
    pass "Help Me!: the box opens and OK closes it" || fail "Help Me!: the box did not open and close"
  [[ $(probe state Gyrodesk) == *" enabled" ]] || fail "the dialog stays disabled after the boxes"

  # Esc: the program ends (status 0) without resetting the tracker.
  n=$(log_lines); probe key Gyrodesk $VK_ESCAPE
  end_status $console
  [[ $status == 0 ]] && ! received_since "$n" | grep -q '^0x52$' &&
    pass "Esc: ends with status 0, nothing sent" ||
    fail "Esc: status $status, sent '$(received_since "$n" | tr '\n' ' ')'"
fi

# Exit: status 1, and the tracker reset last.
if start_console; then
  n=$(log_lines); click Gyrodesk $IDOK
  end_status $console
  [[ $status == 1 && $(received_since "$n" | tail -1) == 0x52 ]] &&
    pass "Exit: ends with status 1 after resetting the tracker (R)" ||
    fail "Exit: status $status, sent '$(received_since "$n" | tr '\n' ' ')'"
fi

fi

if want plot; then
echo "== the live plot"
if [[ ! -e $work/console ]]; then  # the console's checks did not run
  "$sim" --link "$work/console" --log "$work/console.log" >"$work/console.out" 2>&1 & pids+=($!)
  for _ in $(seq 50); do [[ -e $work/console ]] && break; sleep 0.1; done
fi
PLOT="Gyrodesk - Live Plot"
# shot NAME: the plot window's picture; colours NAME: how many colours it has.
shot() { import -window "$(xdotool search --name "^$PLOT\$" | head -1)" "$work/$1.png"; }
colours() { convert "$work/$1.png" -format %k info:; }
# same A B: the two pictures have the same pixels.
same() { [[ $(convert "$work/$1.png" rgb:- | md5sum) == "$(convert "$work/$2.png" rgb:- | md5sum)" ]]; }
if start_console --plot; then
  if probe wait "$PLOT" 10 >/dev/null && sleep 1 && shot empty; then
    # Axes, grid, labels and the instruments: many colours, not a blank window.
    (($(colours empty) > 20)) && pass "--plot: the plot window opens and draws ($(colours empty) colours)" ||
      fail "--plot: the plot window shows $(colours empty) colours"
    click Gyrodesk $CONTINUOUS && sleep 0.5 && click Gyrodesk $START
    sleep 1.5; shot one; sleep 1; shot two
    if ! same one two && ! same empty two; then
      pass "Continuous: the plot follows the stream (the picture changes)"
    else
      fail "Continuous: the plot's picture stays the same while streaming"
    fi
    click Gyrodesk $STOP
    sleep 0.5; shot three; sleep 1; shot four
    same three four && pass "Stop: the plot stays still" ||
      fail "Stop: the plot's picture still changes"
    if ((screenshot)); then
      click Gyrodesk $START; sleep 6; shot windows; click Gyrodesk $STOP
      cp "$work/windows.png" docs/gyrodesk-plot-windows.png && echo "saved docs/gyrodesk-plot-windows.png"
    fi
  else
    fail "--plot: no plot window"
  fi
  probe key Gyrodesk $VK_ESCAPE; end_status $console
  [[ $status == 0 ]] && pass "Esc with the plot open: ends with status 0" ||
    fail "Esc with the plot open: status $status"
fi
fi

if want msi; then
echo "== the installer, in a prefix of its own"
# Installed quietly into a fresh prefix whose COM3 is the console's tracker; both programs run
# from the install folder; uninstalled quietly, nothing of it is left: no file, no shortcut, no
# registry key that names Vexlink, nor a software key named by a code (the installer's keys of
# a product, a component or an upgrade code; the system's own device keys come and go).
msi=$(ls build-windows/vexlink-*-x64.msi)
if [[ ! -e $work/console ]]; then  # the console's checks did not run
  "$sim" --link "$work/console" --log "$work/console.log" >"$work/console.out" 2>&1 & pids+=($!)
  for _ in $(seq 50); do [[ -e $work/console ]] && break; sleep 0.1; done
fi
console_prefix=$WINEPREFIX
wineserver -k; wineserver -w
export WINEPREFIX=$work/msi-prefix
wineboot -i >/dev/null 2>&1
wine regedit /S "$work/console-ports.reg"
wineserver -k; wineserver -w
# snapshot NAME: the prefix's files and registry keys (the registry as saved when the server ends).
snapshot() {
  (cd "$WINEPREFIX" && find drive_c | grep -v -i '/temp$\|/temp/' | sort >"$work/$1.files" &&
   cat system.reg user.reg | sed -n 's/^\(\[.*\]\) [0-9]*$/\1/p' | sort >"$work/$1.keys")
}
snapshot before
if wine msiexec /i "$msi" /qn; then
  installed="$WINEPREFIX/drive_c/Program Files/Vexlink"
  missing=""
  for f in gyrodesk.exe vexlink.exe vexlink.dll README.txt; do [[ -f $installed/$f ]] || missing+=" $f"; done
  # Wine keeps per-machine shortcuts in the user's Start menu folder; Windows in ProgramData's.
  menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Vexlink' -type d | head -1)
  [[ -z $missing && -f $menu/Gyrodesk.lnk && -f "$menu/Vexlink command prompt.lnk" ]] &&
    pass "msiexec /i: $(basename "$msi") put $(ls "$installed" | tr '\n' ' ')and two Start-menu shortcuts" ||
    fail "msiexec /i: missing${missing:- nothing}, shortcuts in '${menu:-nowhere}'"
  wineserver -w; wineserver -p
  wine cmd /c exit >/dev/null 2>&1
  exe="C:\\Program Files\\Vexlink\\vexlink.exe"
  run "installed vexlink.exe" 0 read --port COM3 --count 3 &&
    { [[ $(grep -c ',good$' <<<"$out") == 3 ]] && pass "installed vexlink.exe: read 3 good samples on COM3" ||
        fail "installed vexlink.exe: '$out'"; }
  wine "C:\\Program Files\\Vexlink\\gyrodesk.exe" >"$work/gyrodesk.out" 2>&1 & console=$!
  if probe wait Gyrodesk 30 && wait_text Gyrodesk $VERSION '^1\.02$'; then
    pass "installed gyrodesk.exe: the dialog found the tracker on COM3"
  else
    fail "installed gyrodesk.exe: no dialog, or no tracker found"
  fi
  probe key Gyrodesk $VK_ESCAPE; end_status $console
  # A newer package (the same files, the patch number one higher) replaces the installed one:
  # one Vexlink in the list of installed programs, at the new version.
  version=${msi##*/vexlink-}; version=${version%-x64.msi}
  newer=${version%.*}.$((${version##*.} + 1))
  (cd build-windows/vexlink-windows-x64 &&
   wixl -a x64 -D Version="$newer" -o "$work/vexlink-$newer-x64.msi" ../../packaging/windows/vexlink.wxs)
  wine msiexec /i "$work/vexlink-$newer-x64.msi" /qn || fail "msiexec /i of $newer: status $?"
  listed=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
             tr -d '\r' | awk '/^HKEY/ {key=$0} /DisplayName.*Vexlink/ {print key}')
  shown=$(wine reg query "$(head -1 <<<"$listed")" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $3}')
  [[ $(wc -l <<<"$listed") == 1 && $shown == "$newer" && -f $installed/vexlink.exe ]] &&
    pass "upgrade: $version replaced by $newer, one entry in the installed programs" ||
    fail "upgrade: entries '$listed', version '$shown'"
  msi=$work/vexlink-$newer-x64.msi
  wineserver -k; wineserver -w
  wine msiexec /x "$msi" /qn || fail "msiexec /x: status $?"
  wineserver -w
  snapshot after
  left=$( (comm -13 "$work/before.files" "$work/after.files" | grep -v '^drive_c/windows/Installer$'
           comm -13 "$work/before.keys" "$work/after.keys" |
             grep -i 'vexlink\|gyrodesk\|^\[Software\\\\.*\([0-9a-f]\{32\}\|{[0-9a-f-]\{36\}}\)') || true)
  [[ -z $left ]] && pass "msiexec /x: no file, shortcut or registry key left" ||
    fail "msiexec /x left: $left"
else
  fail "msiexec /i: status $?"
fi
export WINEPREFIX=$console_prefix
fi

if ((failures)); then
  echo "$failures Windows check(s) failed; what the trackers heard that they did not take in:"
  grep -v ' understood$\| intact$' "$work/tracker.log" "$work/console.log" | tail -20 || true
  exit 1
fi
echo "All Windows checks passed under Wine."
