"""The soak's guest side: `vexlink stream` for SOAK_SECONDS, the first half on the FTDI adapter
and the second on the 16550 UART, while the host unplugs and plugs back the adapter at random
intervals and the simulator behind the port in use plays its line faults (garbage, dropped
bytes, bad checksums, a silent spell). Prints a closing summary ("SOAK ..." lines) and exits 0
only when every check held:
  - the stream came back after every cycle (an unplug and replug, or a fault), within
    OUTAGE_LIMIT_S of the replug or of the fault's end;
  - every pose received matches, in order, a frame the simulator logged as sent whole with a
    good checksum (none shifted, none made up);
  - the stream's resident memory and open descriptors are flat from start to end;
  - each stream ended with status 0 and put the tracker back: its simulator heard 'G' and the
    reset 'R' after the stream was told to stop.
Needs the rig's environment (RIG_BUILD, RIG_RUN) and its simulators' control FIFOs.

Also usable on a host for the log check alone:
  soak.py check SIM_LOG POSES   (POSES: one 'yaw pitch roll' a line)"""
import glob
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

OUTAGE_LIMIT_S = 60.0  # generous: the guest is emulated on a machine that may be busy
FIRST_SAMPLE_LIMIT_S = 90.0
MEMORY_GROWTH_LIMIT_KB = 2048


def wrap(angle):
    """An angle as the stream sends it without centering: -180..180."""
    return ((angle + 180) % 360) - 180


def frame_pose(data):
    """The wrapped (yaw, pitch, roll) of a binary frame whose checksum holds, else None."""
    if len(data) in (8, 9) and data[0] == 0xFF:
        body = data[2:]
    elif len(data) in (6, 7):
        body = data
    else:
        return None
    if len(body) == 7 and (body[1] + body[3] + body[5]) & 0xFF != body[6]:
        return None
    words = [body[i] << 8 | body[i + 1] for i in (0, 2, 4)]
    yaw = (words[0] * 360) >> 15
    pitch = ((words[1] * 180) >> 15) - 90
    roll = ((words[2] * 180) >> 15) - 90
    return (wrap(yaw), wrap(pitch), wrap(roll))


def whole_frames(log_path):
    """Frames of the simulator log: (count of every frame sent, poses of those sent whole)."""
    sent, poses = 0, []
    with open(log_path, errors="replace") as log:
        for line in log:
            fields = line.split()
            if len(fields) < 4 or fields[1] != "frame-end":
                continue
            sent += 1
            if fields[3] != "intact" or len(fields) < 5:
                continue
            pose = frame_pose(bytes.fromhex(fields[4]))
            if pose is not None:
                poses.append(pose)
    return sent, poses


def unmatched(received, whole):
    """How many received poses follow no frame sent whole, in order. A pose may repeat the
    frame matched last (the same frame handed on twice is no wrong sample)."""
    bad, j = 0, 0
    for pose in received:
        if j > 0 and whole[j - 1] == pose:
            continue
        k = j
        while k < len(whole) and whole[k] != pose:
            k += 1
        if k == len(whole):
            bad += 1
        else:
            j = k + 1
    return bad


class Receiver(threading.Thread):
    """Takes the stream's pose datagrams (six little-endian doubles: x, y, z, yaw, pitch,
    roll), each with its arrival time."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", port))
        self.sock.settimeout(0.2)
        self.poses, self.times = [], []
        self.lock = threading.Lock()
        self.running = True

    def run(self):
        while self.running:
            try:
                data = self.sock.recv(100)
            except socket.timeout:
                continue
            if len(data) != 48:
                continue
            yaw, pitch, roll = struct.unpack("<6d", data)[3:]
            with self.lock:
                self.poses.append((round(yaw), round(pitch), round(roll)))
                self.times.append(time.monotonic())

    def count(self):
        with self.lock:
            return len(self.poses)

    def first_after(self, moment, limit):
        """Seconds from moment to the first pose after it, or None within limit."""
        end = moment + limit
        while time.monotonic() < end:
            with self.lock:
                later = [t for t in self.times[-200:] if t > moment]
            if later:
                return later[0] - moment
            time.sleep(0.05)
        return None

    def stop(self):
        self.running = False
        self.join()
        self.sock.close()


def say(text):
    print(text, flush=True)


def to_host(request):
    with open("/dev/console", "w") as console:
        console.write("RIG HOST " + request + "\n")


def wait_until(done, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if done():
            return True
        time.sleep(0.1)
    return False


def adapter():
    found = glob.glob("/dev/serial/by-id/usb-*QEMU*-port0")
    return found[0] if found else None


def figures(pid):
    """(resident kB, open descriptors) of a process."""
    rss = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def log_lines(path):
    with open(path, errors="replace") as log:
        return sum(1 for _ in log)


def put_back(path, after_line):
    """True when the simulator heard 'G' and then the reset 'R', understood, after that line."""
    seen = []
    with open(path, errors="replace") as log:
        for n, line in enumerate(log):
            fields = line.split()
            if n >= after_line and len(fields) == 4 and fields[3] == "understood":
                seen.append(fields[1])
    return "0x47" in seen and "0x52" in seen[seen.index("0x47"):]


class Half:
    """One stream on one port, with its faults and figures."""

    def __init__(self, name, sim, seconds, rng, udp_port):
        self.name, self.sim, self.seconds, self.rng = name, sim, seconds, rng
        self.udp_port = udp_port
        self.log = os.path.join(os.environ["RIG_RUN"], sim + ".log")
        self.problems, self.outages, self.cycles = [], [], 0
        self.replugs = 0

    def port(self):
        return adapter() if self.sim == "usb" else "/dev/ttyS1"

    def faults(self, words=""):
        to_host(f"sim {self.sim} faults {words}".rstrip())

    def resumed(self, moment, what):
        delay = self.receiver.first_after(moment, OUTAGE_LIMIT_S)
        if delay is None:
            self.problems.append(f"no sample within {OUTAGE_LIMIT_S:.0f} s after {what}")
            return False
        self.cycles += 1
        return True

    def replug(self):
        to_host("unplug")
        if not wait_until(lambda: adapter() is None, 20):
            self.problems.append("the adapter's by-id link stayed after an unplug")
        time.sleep(self.rng.uniform(0.5, 3.0))
        to_host("replug")
        replugged = time.monotonic()
        if not wait_until(lambda: adapter() is not None, 30):
            self.problems.append("the adapter's by-id link did not come back")
        self.replugs += 1
        delay = self.receiver.first_after(replugged, OUTAGE_LIMIT_S)
        if delay is None:
            self.problems.append(f"no sample within {OUTAGE_LIMIT_S:.0f} s of a replug")
        else:
            self.outages.append(delay)
            self.cycles += 1

    def line_fault(self, words, spell):
        self.faults(words)
        time.sleep(spell)
        self.faults()
        self.resumed(time.monotonic(), f"'{words}'")

    def run(self):
        port = self.port()
        if port is None:
            self.problems.append("no adapter to stream on")
            return
        self.receiver = Receiver(self.udp_port)
        self.receiver.start()
        self.faults()
        err = open(f"/tmp/soak-{self.name}.err", "w")
        stream = subprocess.Popen(
            [os.environ["RIG_BUILD"] + "/tools/vexlink", "stream", "--port", port,
             "--udp", f"127.0.0.1:{self.udp_port}", "--no-center"], stderr=err)
        started = time.monotonic()
        try:
            if self.receiver.first_after(started - 1, FIRST_SAMPLE_LIMIT_S) is None:
                self.problems.append("the stream sent nothing")
                return
            time.sleep(2)
            self.start_figures = figures(stream.pid)
            end = started + self.seconds
            actions = []
            while time.monotonic() < end - 15:
                if not actions:
                    actions = ["garbage", "drop", "bad-checksum", "silent"]
                    if self.sim == "usb":
                        actions += ["replug", "replug"]
                    self.rng.shuffle(actions)
                time.sleep(self.rng.uniform(1.0, 5.0))
                action = actions.pop()
                if action == "replug":
                    self.replug()
                elif action == "silent":
                    # longer than the stream's 3 s without a good sample: it reconnects
                    self.line_fault("silent", self.rng.uniform(3.5, 6.0))
                elif action == "garbage":
                    self.line_fault("garbage", self.rng.uniform(2.0, 5.0))
                elif action == "drop":
                    self.line_fault(f"drop {self.rng.randint(15, 60)}", self.rng.uniform(2.0, 5.0))
                else:
                    self.line_fault(f"bad-checksum {self.rng.randint(3, 12)}",
                                    self.rng.uniform(2.0, 5.0))
            if not self.resumed(time.monotonic() - 0.5, "the last cycle"):
                return
            time.sleep(1)
            self.end_figures = figures(stream.pid)
        finally:
            mark = log_lines(self.log)
            stream.send_signal(signal.SIGTERM)
            try:
                self.status = stream.wait(timeout=30)
            except subprocess.TimeoutExpired:
                stream.kill()
                self.status = stream.wait()
            err.close()
            self.receiver.stop()
            self.sent, self.whole = whole_frames(self.log)
            if self.status != 0:
                self.problems.append(f"the stream ended with status {self.status}")
            if not wait_until(lambda: put_back(self.log, mark), 10):
                self.problems.append("the simulator did not hear 'G' and the reset at the end")
        self.wrong = unmatched(self.receiver.poses, self.whole)
        if self.wrong:
            self.problems.append(f"{self.wrong} pose(s) match no frame sent whole")
        (rss0, fd0), (rss1, fd1) = self.start_figures, self.end_figures
        if rss1 - rss0 > MEMORY_GROWTH_LIMIT_KB:
            self.problems.append(f"resident memory grew {rss1 - rss0} kB")
        if fd1 > fd0:
            self.problems.append(f"open descriptors grew from {fd0} to {fd1}")

    def summary(self):
        received = self.receiver.count() if hasattr(self, "receiver") else 0
        say(f"SOAK {self.name}: {self.seconds} s on {self.sim}, {self.cycles} cycles survived "
            f"({self.replugs} replugs)")
        say(f"SOAK {self.name}: frames sent {getattr(self, 'sent', 0)} "
            f"(whole with a good checksum {len(getattr(self, 'whole', []))}), "
            f"samples received {received}, wrong {getattr(self, 'wrong', '?')}")
        if self.outages:
            say(f"SOAK {self.name}: outage after a replug: longest {max(self.outages):.1f} s, "
                f"median {sorted(self.outages)[len(self.outages) // 2]:.1f} s; each: "
                + " ".join(f"{o:.1f}" for o in self.outages))
        if hasattr(self, "start_figures") and hasattr(self, "end_figures"):
            (rss0, fd0), (rss1, fd1) = self.start_figures, self.end_figures
            say(f"SOAK {self.name}: resident {rss0} kB -> {rss1} kB, descriptors {fd0} -> {fd1}")
        say(f"SOAK {self.name}: tracker put back: "
            f"{'no' if any('reset' in p for p in self.problems) else 'yes'}")
        for problem in self.problems:
            say(f"SOAK {self.name}: FAILED: {problem}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        _, whole = whole_frames(sys.argv[2])
        with open(sys.argv[3]) as f:
            poses = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
        wrong = unmatched(poses, whole)
        print(f"{len(poses)} poses, {len(whole)} frames sent whole, {wrong} unmatched")
        return 1 if wrong else 0
    seconds = int(os.environ.get("soakseconds", "180"))
    seed = int(os.environ.get("soakseed", str(int(time.time()))))
    rng = random.Random(seed)
    say(f"soak: {seconds} s, seed {seed}")
    halves = [Half("adapter", "usb", seconds // 2, rng, 5801),
              Half("uart", "uart", seconds - seconds // 2, rng, 5802)]
    for half in halves:
        say(f"soak: streaming on the {half.name} for {half.seconds} s")
        half.run()
        half.summary()
    cycles = sum(h.cycles for h in halves)
    failed = sum(len(h.problems) for h in halves)
    say(f"SOAK total: {seconds} s, {cycles} cycles survived, "
        f"{'all checks held' if not failed else f'{failed} check(s) failed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
