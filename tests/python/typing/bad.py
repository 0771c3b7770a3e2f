"""A user's script with a wrong use on each line marked "error": mypy --strict flags exactly
those lines."""
import vexlink

vexlink.Tracker(3)  # error: a port is a name or a path
with vexlink.Tracker("COM3") as tracker:
    tracker.stream(rate="75")  # error: a rate is a number
    tracker.stream(filter="smoth")  # error: no such filter
    tracker.read(format="ascii")  # error: no such argument
    pitch: int = tracker.read().pitch  # error: a failed sample has no angles
    tracker.version()  # error: a property, not a method
    tracker.read(timeout="1")  # error: a time-out is a number of seconds
vexlink.detect().close()  # error: detect() gives None when nothing answers
vexlink.resolve(None)  # error: a name is due
