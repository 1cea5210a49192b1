#!/usr/bin/env python3
"""Writes the profile fuzzer's seeds from the recorded behaviour vectors: one seed a case, its
initial file and its calls in the fuzzer's input format (see profile_fuzzer.cpp).
usage: make_seeds.py OUT-DIR VECTORS.json..."""
import json
import os
import struct
import sys


def text(value, limit=255):
    data = (value or "").encode("latin-1")[:limit]
    return bytes([len(data)]) + data


def seed(case):
    initial = case.get("initial")
    out = bytearray()
    if initial is None:
        out += struct.pack("<H", 0xFFFF)
    else:
        data = initial.encode("latin-1")[:0xFFFE]
        out += struct.pack("<H", len(data)) + data
    for call in case["calls"]:
        section, key = call.get("section"), call.get("key")
        if call["function"] == "get":
            other = call.get("default")
            kind = 2 if key is None and section is not None and call.get("size", 0) > 2 else 0
        else:
            other = call.get("value")
            kind = 1
        op = kind | (4 if section is None else 0) | (8 if key is None else 0) | (16 if other is None else 0)
        out.append(op)
        if kind != 1:
            out += struct.pack("<H", min(call.get("size", 0), 4095))
        out += text(section) + text(key) + text(other)
    return bytes(out)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for vectors in sys.argv[2:]:
        with open(vectors, encoding="utf-8") as f:
            cases = json.load(f)["cases"]
        for case in cases:
            with open(os.path.join(out_dir, case["name"]), "wb") as f:
                f.write(seed(case))


if __name__ == "__main__":
    main()
