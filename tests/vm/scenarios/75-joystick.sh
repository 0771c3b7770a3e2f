# vexlink stream --output joystick makes the virtual joystick through uinput, and its axes move
# with the tracker: read back with python3-evdev, the device is a joystick (RX, RY, RZ at
# +-18000 hundredths of a degree, one button) named "Vexlink head tracker".
. "$RIG_DIR/lib.sh"
[ -c /dev/uinput ] || fail "no /dev/uinput in the guest"
# The event interface (/dev/input/eventN) through which programs read joysticks.
modprobe -d "$RIG_KERNEL" evdev || fail "cannot load evdev"
$vexlink stream --port "$usb" --no-center --output joystick --seconds 15 2>/tmp/joystick.err &
stream=$!
python3 - <<'PY' || { cat /tmp/joystick.err; ls -l /dev/input /dev/uinput; fail "joystick read back"; }
import glob
import select
import time

import evdev
from evdev import ecodes

# The device node the stream names on standard error, else any event device by its name.
deadline = time.monotonic() + 5
device = None
while device is None and time.monotonic() < deadline:
    for path in sorted(glob.glob("/dev/input/event*")):
        try:
            d = evdev.InputDevice(path)
        except OSError:
            continue
        if d.name == "Vexlink head tracker":
            device = d
            break
    else:
        time.sleep(0.1)
assert device is not None, "no input device named 'Vexlink head tracker': " + open("/tmp/joystick.err").read()
print("ok: joystick at", device.path)

caps = device.capabilities(absinfo=True)
axes = dict(caps[ecodes.EV_ABS])
for code in (ecodes.ABS_RX, ecodes.ABS_RY, ecodes.ABS_RZ):
    info = axes[code]
    assert (info.min, info.max) == (-18000, 18000), (code, info)
assert ecodes.BTN_TRIGGER in caps[ecodes.EV_KEY], caps[ecodes.EV_KEY]
print("ok: axes RX, RY, RZ at +-18000 and a trigger button")

# The simulated head moves: the axes must change, and stay within full scale.
seen = {ecodes.ABS_RX: set(), ecodes.ABS_RY: set(), ecodes.ABS_RZ: set()}
until = time.monotonic() + 1.5
while time.monotonic() < until:
    if not select.select([device.fd], [], [], 0.2)[0]:
        continue
    for event in device.read():
        if event.type == ecodes.EV_ABS and event.code in seen:
            assert -18000 <= event.value <= 18000, event
            seen[event.code].add(event.value)
assert all(len(values) > 3 for values in seen.values()), {k: len(v) for k, v in seen.items()}
print("ok: axes moving:", {ecodes.ABS[k]: len(v) for k, v in seen.items()})
PY
wait $stream
status=$?
cat /tmp/joystick.err
[ $status -eq 0 ] || fail "stream ended with status $status"
echo "ok: stream ended cleanly"
