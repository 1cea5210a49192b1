#!/usr/bin/env python3
"""ini_whole.py FILE BEFORE AFTER...: exit 0 when the INI file FILE is whole: every section of
BEFORE is in it, and each of its sections reads as in BEFORE or in one of the AFTER files (as a
run, cut short anywhere, may leave it: whole sections, never a cut one). Else says which not."""
import sys


def sections(path):
    out, name = {}, None
    for line in open(path, "rb").read().decode("latin-1").split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            name = line[1:-1].lower()
            out.setdefault(name, [])
        elif name is not None and line:
            out[name].append(line)
    return out


got, before = sections(sys.argv[1]), sections(sys.argv[2])
afters = [sections(path) for path in sys.argv[3:]]
for name in before:
    if name not in got:
        sys.exit(f"section [{name}] lost")
for name, lines in got.items():
    if lines != before.get(name) and all(lines != after.get(name) for after in afters):
        sys.exit(f"section [{name}] cut: {len(lines)} lines")
