#!/usr/bin/env python3
"""Checks what scripts/test and scripts/test-sanitizers do with CTest's answer and with
the jobs they are given: each runs in a copy of the scripts, with cmake, ctest and
xvfb-run replaced by stand-ins that record how they were called.

Usage: check_test_scripts.py"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SCRIPTS = pathlib.Path(__file__).resolve().parent.parent.parent / "scripts"

STANDINS = {
    "cmake": "#!/bin/sh\nexit 0\n",
    # Prints what the case asks, records its arguments, answers with the case's status.
    "ctest": '#!/bin/sh\necho "ctest $*" >> "$STANDIN_LOG"\nprintf "%b" "$STANDIN_OUTPUT"\n'
             'exit "${STANDIN_STATUS:-0}"\n',
    # Drops xvfb-run's own options and runs the command.
    "xvfb-run": '#!/bin/bash\nwhile [ "${1#-}" != "$1" ]; do\n'
                '    case "$1" in -s|-n|-e|-f|-p|-w) shift 2 ;; *) shift ;; esac\ndone\n'
                'exec "$@"\n',
}

# (script, environment, ctest's output, ctest's status, expected status,
#  expected ctest calls as their -j value)
CASES = [
    ("test", {}, "", 0, 0, ["6"]),
    ("test", {"CMAKE_BUILD_PARALLEL_LEVEL": "2"}, "", 0, 0, ["2"]),
    ("test", {"CMAKE_BUILD_PARALLEL_LEVEL": "1"}, "", 0, 0, ["1"]),
    ("test", {}, "", 3, 3, ["6"]),
    ("test", {"CI": "true"}, "1/1 Test #1: a ...***Skipped\n", 0, 1, ["6"]),
    ("test", {"CI": "FALSE"}, "1/1 Test #1: a ...***Skipped\n", 0, 0, ["6"]),
    ("test", {"CI": " "}, "1/1 Test #1: a ...***Skipped\n", 0, 0, ["6"]),
    ("test-sanitizers", {"CMAKE_BUILD_PARALLEL_LEVEL": "3"}, "", 0, 0, ["3", "3"]),
    ("test-sanitizers", {}, "", 0, 0, ["6", "6"]),
]


def tree(folder):
    """A copy of the scripts, a setup that installs nothing, and the stand-ins."""
    scripts = pathlib.Path(folder, "repo", "scripts")
    scripts.mkdir(parents=True)
    for name in ("test", "test-sanitizers", "ci-rules.sh"):
        shutil.copy(SCRIPTS / name, scripts / name)
    (scripts / "setup").write_text("#!/bin/sh\nexit 0\n")
    standins = pathlib.Path(folder, "bin")
    standins.mkdir()
    for name, text in STANDINS.items():
        (standins / name).write_text(text)
        (standins / name).chmod(0o755)
    return scripts, standins


def jobs(log):
    calls = log.read_text().splitlines() if log.exists() else []
    found = []
    for call in calls:
        words = call.split()
        found.append(words[words.index("-j") + 1] if "-j" in words else "none")
    return found


def main():
    wrong = 0
    for number, (script, extra, output, status, expected, expected_jobs) in enumerate(CASES):
        with tempfile.TemporaryDirectory() as folder:
            scripts, standins = tree(folder)
            log = pathlib.Path(folder, "ctest.log")
            environ = {k: v for k, v in os.environ.items()
                       if k not in ("CI", "CMAKE_BUILD_PARALLEL_LEVEL")}
            environ.update(extra)
            environ.update({"PATH": "%s:%s" % (standins, os.environ["PATH"]),
                            "STANDIN_LOG": str(log), "STANDIN_OUTPUT": output,
                            "STANDIN_STATUS": str(status)})
            run = subprocess.run(["bash", str(scripts / script)], env=environ,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            got_jobs = jobs(log)
            ok = run.returncode == expected and got_jobs == expected_jobs
            wrong += not ok
            print("%s %d %-16s %-40r exit %d (expected %d), ctest -j %s (expected %s)"
                  % ("ok  " if ok else "FAIL", number, script, extra, run.returncode, expected,
                     got_jobs, expected_jobs))
            if not ok:
                print(run.stdout)
    print("test scripts: %d case(s) as expected, %d not" % (len(CASES) - wrong, wrong))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
