"""A user's script that mypy --strict accepts: every part of the module's API, used rightly."""
import copy
import os
import pickle

import vexlink


def log(port: str | bytes | os.PathLike[str], count: int) -> list[tuple[float, int | None]]:
    rows: list[tuple[float, int | None]] = []
    with vexlink.Tracker(port) as tracker:
        print(tracker.port, tracker.version, tracker.closed, tracker.is_open)
        print(tracker.read(timeout=1.5).verdict, tracker.read(timeout=2).verdict)
        first: vexlink.Sample = tracker.read(ascii=True, checksum=False)
        print(first.verdict, first.raw.hex(), copy.copy(first) == pickle.loads(pickle.dumps(first)))
        with tracker.stream(rate=50, speed=19200, reconnect=True, center=True, filter="smooth") as stream:
            for sample in stream:
                if sample.pose is not None:
                    yaw, pitch, roll = sample.pose
                    print(round(yaw + pitch + roll, 1))
                rows.append((sample.time, sample.pitch))
                if len(rows) == count:
                    break
        tracker.center()
        tracker.reset()
    return rows


def main() -> None:
    print(vexlink.__version__.split("."))
    for device in vexlink.ports():
        print(device.path, device.driver or "-", ",".join(device.com_names), device.is_console)
    resolved = vexlink.resolve("COM3")
    print(resolved.source, resolved.path or "no port")
    found = vexlink.detect()
    if found is not None:
        found.close()
    try:
        log("COM3", 10)
        log(b"/dev/ttyUSB0", 1)
    except vexlink.PortError as error:
        print(error.errno, error.filename, error.fault, error.holder)
    except vexlink.NoTrackerError:
        print("no tracker")
    except vexlink.Error as error:
        print(error)


if __name__ == "__main__":
    main()
