#!/usr/bin/env python3
"""The upgrade, cut at any moment and failed at any call (Linux engine).

A clean run of the medium's SETUP.EXE is traced with strace to learn its system calls. Then:
  kill sweep:  the engine is killed (SIGKILL, by strace's injection) at a spread of its
               state-changing calls;
  fault sweep: one call of one kind fails (strace's error injection) at a spread of points.
After every point Setup runs again, and:
  - no file of the user's changed (drive C: outside the installation, and the user's own files
    inside it), neither by the cut run nor by the second;
  - a first run that ended with status 0 left the machine as the rules say;
  - the second run ends with status 0, the machine as the rules say (MakeScenario check), and
    nothing is left behind: drive C: and the medium hold exactly the files of a clean run.

usage: upgrade_sweep.py BIN-DIR ARTEFACT-DIR [--kill-points N|all] [--faults-per-kind N|all]
QVP_PREFIX names the test machine. Prints TAP lines; exit status 1 when a point failed.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys

MEDIUM = "D:\\sweep"
INSTALL = "QUORVEX32"
# The user's own files inside the installation, which no run may change.
USERS_INSIDE = ["PROJECTS/MYLINE.PRJ", "PROJECTS/MYLINE.ESX", "MYNOTES.TXT"]

# Calls that change what is on the disk; a write counts when its descriptor is a file.
CHANGING = {"rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir", "mkdirat", "rmdir",
            "fsync", "fdatasync", "ftruncate", "fchown", "fchmod", "fchmodat", "link", "linkat",
            "symlink", "symlinkat", "setxattr", "fsetxattr", "utimensat"}
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")

# The kinds of call made to fail, each with the error a real machine gives for it.
FAULT_KINDS = [("openat", "EACCES"), ("openat", "EMFILE"), ("read", "EIO"), ("pread64", "EIO"),
               ("getdents64", "EIO"), ("write", "ENOSPC"), ("rename", "EIO"), ("unlinkat", "EACCES"),
               ("fsync", "EIO"), ("mkdir", "ENOSPC"), ("close", "EIO"), ("fchmod", "EPERM"),
               ("fchown", "EPERM"), ("newfstatat", "EIO"), ("flock", "ENOLCK"), ("rmdir", "EBUSY")]

LINE = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")


class Machine:
    def __init__(self, prefix, bin_dir):
        self.prefix = prefix
        self.bin = bin_dir
        self.c = os.path.realpath(os.path.join(prefix, "dosdevices", "c:"))
        self.medium = os.path.join(os.path.realpath(os.path.join(prefix, "dosdevices", "d:")), "sweep")

    def tool(self, *args):
        return subprocess.run([os.path.join(self.bin, args[0])] + list(args[1:]), capture_output=True, text=True)

    def reset(self):
        """The scenario as MakeScenario lays it out, with nothing an earlier point left."""
        for name in (INSTALL, "QUORVEX4", "PLANT"):
            shutil.rmtree(os.path.join(self.c, name), ignore_errors=True)
        windows = os.path.join(self.c, "windows")
        for name in os.listdir(windows):
            path = os.path.join(windows, name)
            if name.upper().startswith("QV"):
                os.remove(path)
            elif name.upper() == "TEMP":
                shutil.rmtree(path)
                os.mkdir(path)
        shutil.rmtree(self.medium, ignore_errors=True)
        made = self.tool("MakeScenario", "make", MEDIUM)
        if made.returncode != 0:
            raise RuntimeError("MakeScenario make: " + made.stdout + made.stderr)

    def run(self, strace_args=None):
        """SETUP.EXE /S in the medium, under strace when asked; its status."""
        command = ["./SETUP.EXE", "/S"]
        if strace_args is not None:
            command = ["strace", "-qq"] + strace_args + ["--"] + command
        done = subprocess.run(command, cwd=self.medium, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return done.returncode

    def check(self):
        out = self.tool("MakeScenario", "check", "C:\\" + INSTALL).stdout
        return out.startswith("The machine is as the rules say."), out

    def users_files(self):
        """Path and checksum of every file of the user's."""
        state = {}
        for top, dirs, files in os.walk(self.c):
            rel_top = os.path.relpath(top, self.c)
            parts = rel_top.upper().split(os.sep)
            if parts[0] in (INSTALL, "QUORVEX4") or parts[:2] == ["WINDOWS", "TEMP"]:
                continue
            for name in files:
                rel = os.path.normpath(os.path.join(rel_top, name))
                # The settings file, and the temporaries of its rewrites (whether they are left
                # behind is asked of the second run).
                if rel.upper().startswith(os.path.join("windows", "QV400.INI").upper()):
                    continue
                state[rel] = digest(os.path.join(top, name))
        for rel in USERS_INSIDE:
            path = os.path.join(self.c, INSTALL, rel)
            state[os.path.join(INSTALL, rel)] = digest(path) if os.path.exists(path) else None
        return state

    def log(self):
        """The medium's SETUP.LOG, or None."""
        path = os.path.join(self.medium, "SETUP.LOG")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def drive_c(self):
        """Every file of drive C: with its checksum, and every directory."""
        state = {}
        for top, dirs, files in os.walk(self.c):
            for name in dirs:
                state[os.path.relpath(os.path.join(top, name), self.c).upper()] = "dir"
            for name in files:
                state[os.path.relpath(os.path.join(top, name), self.c).upper()] = digest(os.path.join(top, name))
        return state

    def names(self):
        """Every file and directory of drive C: and of the medium."""
        found = set()
        for root, label in ((self.c, "C:"), (self.medium, "medium")):
            for top, dirs, files in os.walk(root):
                for name in dirs + files:
                    found.add(label + "/" + os.path.relpath(os.path.join(top, name), root).upper())
        return found


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def changed_users_files(machine, before):
    now = machine.users_files()
    return ", ".join(sorted(k for k in set(before) | set(now) if before.get(k) != now.get(k)))


def calls_of(trace_path):
    """[(syscall, its occurrence among calls of that name, 1-based, changes-the-disk)]."""
    calls, seen, file_fds = [], {}, set()
    with open(trace_path) as trace:
        for line in trace:
            match = LINE.match(line)
            if not match:
                continue
            name, args, result = match.groups()
            seen[name] = seen.get(name, 0) + 1
            changing = name in CHANGING
            if name in ("openat", "open", "creat"):
                changing = bool(WRITE_FLAGS.search(args))
                if result not in ("?",) and int(result) >= 0:
                    file_fds.add(int(result))
            elif name == "close":
                file_fds.discard(int(args.split(",")[0]) if args.split(",")[0].isdigit() else -1)
            elif name in ("write", "pwrite64", "writev"):
                fd = args.split(",")[0]
                changing = fd.isdigit() and int(fd) in file_fds
            calls.append((name, seen[name], changing))
    return calls


def injection(name, what, occurrence):
    """strace's arguments that do `what` to the occurrence-th call of name (counted by strace
    per name; its seccomp filter, which would be faster, does not count)."""
    return ["-o", "/dev/null", "-e", "trace=" + name,
            "-e", "inject=%s:%s:when=%d" % (name, what, occurrence)]


def spread(items, count):
    if count == "all" or int(count) >= len(items):
        return list(items)
    count = int(count)
    return [items[i * len(items) // count] for i in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("artefacts")
    parser.add_argument("--kill-points", default="64")
    parser.add_argument("--faults-per-kind", default="4")
    options = parser.parse_args()
    # LeakSanitizer cannot work in a traced process and ends it with status 1: the sanitizer
    # build's leaks are looked for by the runs without strace.
    os.environ["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    machine = Machine(os.environ["QVP_PREFIX"], os.path.abspath(options.bin))
    os.makedirs(options.artefacts, exist_ok=True)
    failures = 0
    number = 0

    def report(ok, text):
        nonlocal failures, number
        number += 1
        print(("ok" if ok else "not ok") + " %d - %s" % (number, text), flush=True)
        failures += 0 if ok else 1

    # The clean run: what a whole upgrade does, and what it leaves.
    machine.reset()
    users = machine.users_files()
    trace = os.path.join(options.artefacts, "clean.trace")
    status = machine.run(["-o", trace])
    right, said = machine.check()
    report(status == 0 and right, "a clean run ends with status 0 and the machine as the rules say")
    if status != 0 or not right:
        print(said)
        return 1
    clean_names = machine.names()
    calls = calls_of(trace)
    changing = [c for c in calls if c[2]]
    print("# the clean run made %d system calls, %d of them changing the disk" % (len(calls), len(changing)), flush=True)

    def after_point(label, strace_args, first_may_succeed):
        machine.reset()
        drive_c_before = machine.drive_c()
        first = machine.run(strace_args)
        problems = []
        changed = changed_users_files(machine, users)
        if changed:
            problems.append("the first run changed a file of the user's: " + changed)
        log = machine.log()
        if log is not None and log and not log.endswith(b"\r\n"):
            problems.append("SETUP.LOG is cut")
        last = log.decode("latin-1").rstrip("\r\n").split("\r\n")[-1] if log else ""
        if first not in (0, -9, 137) and log is not None:
            # Stopped by itself: it says why, and a claim that nothing changed is true. (With no
            # log, it never began: the loader could not read the program.)
            if not last.startswith("Setup stopped: "):
                problems.append("the first run ended with status %d without saying why" % first)
            if last.endswith("Nothing on this computer has been changed.") and machine.drive_c() != drive_c_before:
                problems.append("the first run said nothing had changed, yet drive C: did")
        if first == 0:
            right, said = machine.check()
            if not right:
                problems.append("the first run ended with status 0, yet: " + said.strip().splitlines()[0])
            if not first_may_succeed:
                problems.append("the first run, killed, ended with status 0")
        second = machine.run()
        right, said = machine.check()
        if second != 0:
            problems.append("Setup run again ended with status %d" % second)
        if not right:
            problems.append("after Setup run again: " + said.strip().splitlines()[0])
        changed = changed_users_files(machine, users)
        if changed:
            problems.append("Setup run again changed a file of the user's: " + changed)
        left = sorted(machine.names() - clean_names)
        missing = sorted(clean_names - machine.names())
        if left:
            problems.append("left behind: " + ", ".join(left[:5]))
        if missing:
            problems.append("missing: " + ", ".join(missing[:5]))
        report(not problems, label + ("" if not problems else ": " + "; ".join(problems)))
        return first

    for index, (name, occurrence, _) in enumerate(spread(changing, options.kill_points)):
        after_point("killed at %s #%d" % (name, occurrence),
                    injection(name, "signal=KILL", occurrence), False)

    for name, error in FAULT_KINDS:
        occurrences = [c for c in calls if c[0] == name]
        # Where the kind changes the disk, there; else anywhere it is called.
        wanted = [c for c in occurrences if c[2]] or occurrences
        if not wanted:
            print("# %s is never called" % name)
            continue
        for _, occurrence, _ in spread(wanted, options.faults_per_kind):
            after_point("%s #%d fails with %s" % (name, occurrence, error),
                        injection(name, "error=" + error, occurrence), True)
    print("1..%d" % number)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
