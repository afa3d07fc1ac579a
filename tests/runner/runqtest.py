#!/usr/bin/env python3
"""Runs one Qt Test program for CTest and decides what its run counts as.

Qt Test exits 0 when functions skip, and CTest's SKIP_REGULAR_EXPRESSION would call a
program skipped as soon as one line says SKIP, failures of its other functions
included. Here a program fails when it exits non-zero, prints a failure, or prints
no totals; it is skipped (exit code SKIPPED, CTest's SKIP_RETURN_CODE) only when every
function it ran skipped; under CI any skip fails it, since there every test must run.

Usage: runqtest.py PROGRAM [ARGUMENTS...]"""
import os
import re
import signal
import subprocess
import sys

SKIPPED = 77
# initTestCase and cleanupTestCase pass around functions that all skipped.
FRAME = re.compile(r"::(initTestCase|cleanupTestCase)\(\)")
RESULT = re.compile(r"^(PASS|FAIL!|XPASS|SKIP) +: (\S+)")
TOTALS = re.compile(r"^Totals: \d+ passed, (\d+) failed, (\d+) skipped")


def under_ci(environ):
    return environ.get("CI", "").strip().lower() not in ("", "false")


def verdict(exit_code, lines, ci):
    """(exit code for CTest, reason or None) for a finished run's output lines."""
    passed = failed = skipped = 0
    totals = False
    for line in lines:
        match = RESULT.match(line)
        if match:
            kind, where = match.group(1).strip(), match.group(2)
            if kind == "PASS":
                passed += 0 if FRAME.search(where) else 1
            elif kind == "SKIP":
                skipped += 1
            else:
                failed += 1
        match = TOTALS.match(line)
        if match:
            totals = True
            failed = max(failed, int(match.group(1)))
            skipped = max(skipped, int(match.group(2)))
    if exit_code != 0:
        return (exit_code if 0 < exit_code < 256 and exit_code != SKIPPED else 1,
                "exited with %d" % exit_code)
    if failed:
        return 1, "%d function(s) failed" % failed
    if not totals:
        return 1, "printed no Qt Test totals"
    if skipped and ci:
        return 1, "%d function(s) skipped under CI, where every test must run" % skipped
    if skipped and not passed:
        return SKIPPED, None
    return 0, None


def main(argv):
    if len(argv) < 2:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    child = subprocess.Popen(argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # CTest ends a test that runs too long by signalling this process: pass it on.
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda number, frame: child.send_signal(number))
    lines = []
    for raw in child.stdout:
        sys.stdout.buffer.write(raw)
        sys.stdout.flush()
        lines.append(raw.decode("utf-8", "replace").rstrip("\r\n"))
    exit_code = child.wait()
    if exit_code < 0:
        exit_code = 128 - exit_code
    code, reason = verdict(exit_code, lines, under_ci(os.environ))
    if reason:
        print("runqtest: %s fails: %s" % (os.path.basename(argv[1]), reason))
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
