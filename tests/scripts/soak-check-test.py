"""The soak's sample check (tests/vm/soak/soak.py check): a pose counts as right only when it
follows, in order, a frame the simulator logged as sent whole with a good checksum."""
import os
import subprocess
import sys
import tempfile

soak = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vm", "soak", "soak.py")

# whole: (90, 0, -23), (180, 22, -45), (45, 0, 0), (540 sent as -180, 0, 0); the damaged one
# would read (270 sent as -90, 0, 0), the one with a wrong checksum (315 sent as -45, 0, 0)
log = """# monotonic-seconds frame-end bytes intact|damaged hex
1.000000 0x53 19200 understood
1.010000 frame-end 9 intact FF0020004000300000
1.020000 frame-end 9 intact FF0040005000200000
1.030000 frame-end 8 damaged FF00600040004000
1.040000 frame-end 9 intact FF0070004000400001
1.050000 frame-end 9 intact FF0010004000400000
1.060000 frame-end 9 intact FF00C0004000400000
"""

cases = [
    ("in order, some skipped, one handed on twice", [(90, 0, -23), (90, 0, -23), (45, 0, 0)], 0),
    ("yaw 540 wrapped as the stream sends it", [(45, 0, 0), (-180, 0, 0)], 0),
    ("a damaged frame's pose", [(90, 0, -23), (-90, 0, 0)], 1),
    ("a frame with a wrong checksum", [(-45, 0, 0)], 1),
    ("out of order", [(45, 0, 0), (180, 22, -45)], 1),
    ("made up", [(1, 2, 3), (90, 0, -23)], 1),
]

failed = 0
with tempfile.TemporaryDirectory() as d:
    log_path = os.path.join(d, "sim.log")
    with open(log_path, "w") as f:
        f.write(log)
    for what, poses, wrong in cases:
        poses_path = os.path.join(d, "poses")
        with open(poses_path, "w") as f:
            f.write("".join(f"{y} {p} {r}\n" for y, p, r in poses))
        run = subprocess.run([sys.executable, soak, "check", log_path, poses_path],
                             capture_output=True, text=True)
        if f", {wrong} unmatched" not in run.stdout or run.returncode != (1 if wrong else 0):
            print(f"FAIL {what}: {run.stdout.strip()} {run.stderr.strip()} "
                  f"(status {run.returncode})")
            failed += 1
sys.exit(1 if failed else 0)
