#!/usr/bin/env python3
"""Checks the shipped FlightGear protocol file against the datagram vexlink sends.

    check-flightgear-protocol.py PROTOCOL_XML

The file must be a binary input protocol whose chunks are, in order, x, y, z, heading, pitch,
roll as doubles and the status as an int: 52 bytes, the record length it declares.
"""

import sys
import xml.etree.ElementTree as ET

SIZES = {"double": 8, "int": 4}
EXPECTED = [("x", "double"), ("y", "double"), ("z", "double"), ("heading", "double"),
            ("pitch", "double"), ("roll", "double"), ("status", "int")]


def main():
    root = ET.parse(sys.argv[1]).getroot()
    inp = root.find("generic/input")
    problems = []
    if inp is None:
        sys.exit("check-flightgear-protocol: no <generic><input> section")
    if (inp.findtext("binary_mode") or "").strip() != "true":
        problems.append("binary_mode is not true")
    chunks = [(c.findtext("name", "").strip(), c.findtext("type", "").strip())
              for c in inp.findall("chunk")]
    if chunks != EXPECTED:
        problems.append(f"chunks {chunks}, expected {EXPECTED}")
    length = sum(SIZES.get(t, 0) for _, t in chunks)
    if length != 52 or (inp.findtext("record_length") or "").strip() != "52":
        problems.append(f"record length {inp.findtext('record_length')} ({length} from the chunks), not 52")
    for c in inp.findall("chunk"):
        if not (c.findtext("node") or "").startswith("/"):
            problems.append(f"chunk {c.findtext('name')} has no property node")
    if problems:
        sys.exit("check-flightgear-protocol: " + "; ".join(problems))
    print("vexlink-headtrack.xml: 52-byte record as vexlink sends it")


if __name__ == "__main__":
    main()
