#!/usr/bin/env python3
"""A hostile local user racing the clean-up: while the file GO stands in ROOT, swaps each
directory the clean-up deletes in (QVP/BIN, QVP/PROGRAM/BIN, QVP/KNOWBASE, QVP/HELP,
QVP/PROJECTS) with a link to a directory outside (OUT/...) that holds files of the same names,
each an atomic exchange of the two names, over and over. When GO goes, it puts every directory
back, removes its links and writes DONE with the number of exchanges it made. READY tells that
the links are made and the swapping has begun. Stops by itself
after SECONDS.

usage: swap_attacker.py ROOT SECONDS
"""
import ctypes
import os
import sys
import time

AT_FDCWD = -100
RENAME_EXCHANGE = 2
DIRECTORIES = ["BIN", "PROGRAM/BIN", "KNOWBASE", "HELP", "PROJECTS"]

libc = ctypes.CDLL(None, use_errno=True)


def exchange(a, b):
    return libc.renameat2(AT_FDCWD, a.encode(), AT_FDCWD, b.encode(), RENAME_EXCHANGE) == 0


def main():
    root = sys.argv[1]
    deadline = time.monotonic() + float(sys.argv[2])
    go = os.path.join(root, "GO")
    done = os.path.join(root, "DONE")
    ready = os.path.join(root, "READY")
    pairs = [(os.path.join(root, "QVP", d), os.path.join(root, "OUT", d.replace("/", "_"))) for d in DIRECTORIES]
    while time.monotonic() < deadline:
        if not os.path.exists(go):
            time.sleep(0.001)
            continue
        for real, outside in pairs:
            if not os.path.lexists(real + ".SWAP"):
                os.symlink(outside, real + ".SWAP")
        swaps = 0
        for real, _ in pairs:
            if exchange(real, real + ".SWAP"):
                swaps += 1
        open(ready, "w").close()
        while os.path.exists(go) and time.monotonic() < deadline:
            for flip in range(2):  # all five out, then all five back
                for real, _ in pairs:
                    if exchange(real, real + ".SWAP"):
                        swaps += 1
        os.unlink(ready)
        for real, _ in pairs:
            if os.path.islink(real):
                exchange(real, real + ".SWAP")
            if os.path.islink(real + ".SWAP"):
                os.unlink(real + ".SWAP")
        with open(done + ".new", "w") as f:
            f.write(str(swaps))
        os.rename(done + ".new", done)
        while os.path.exists(go) and time.monotonic() < deadline:
            time.sleep(0.001)


main()
