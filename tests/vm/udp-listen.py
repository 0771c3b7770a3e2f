"""Counts the pose datagrams that `vexlink stream` sends: udp-listen.py PORT COUNTFILE.

Writes the number received so far (48-byte datagrams of six doubles only) into COUNTFILE after
each one (0 once it listens), and runs until killed or 60 s have passed."""
import os
import socket
import sys
import time

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", int(sys.argv[1])))
sock.settimeout(0.5)
count, end = 0, time.monotonic() + 60


def write(n):
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w") as f:
        f.write(f"{n}\n")
    os.replace(tmp, sys.argv[2])


write(0)  # bound: ready
while time.monotonic() < end:
    try:
        data = sock.recv(100)
    except socket.timeout:
        continue
    if len(data) == 48:
        count += 1
        write(count)
