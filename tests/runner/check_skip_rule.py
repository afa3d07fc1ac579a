#!/usr/bin/env python3
"""Checks that CTest counts a Qt Test program failed when one function fails and
another skips, when it exits non-zero after passing (an abort at exit) and when it
prints no totals; skipped only when all it ran skipped, and failed for any skip under
CI. The made-up program runs under the command and properties CMake gave a real test,
in a CTest folder of its own, so the check follows any change to how tests are added.
Also checks that the runner and the test scripts judge the value of CI alike.

Usage: check_skip_rule.py BUILD_DIR REAL_TEST SAMPLE_PROGRAM"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

# (name, functions run, expected without CI, expected under CI)
CASES = [
    ("fail_and_skip", "fails skips", "Failed", "Failed"),
    ("only_skips", "skips", "Skipped", "Failed"),
    ("pass_and_skip", "passes skips", "Passed", "Failed"),
    ("only_passes", "passes", "Passed", "Passed"),
    ("only_fails", "fails", "Failed", "Failed"),
    ("passes_then_aborts", "passes --abort-at-exit", "Failed", "Failed"),
    ("exits_without_totals", "passes exitsEarly", "Failed", "Failed"),
]
# (value of CI, whether it is a CI run); None leaves CI unset.
CI_VALUES = [
    (None, False), ("", False), (" ", False), ("\t ", False), ("false", False),
    ("FALSE", False), ("False", False), (" false\n", False),
    ("true", True), ("1", True), ("0", True), ("no", True), ("falsey", True), ("x", True),
]
HERE = pathlib.Path(__file__).resolve().parent
CI_RULES = HERE.parent.parent / "scripts" / "ci-rules.sh"
sys.path.insert(0, str(HERE))
import runqtest  # noqa: E402
RESULT = re.compile(r"Test +#\d+: (\w+) \.+\**\s*(Passed|Failed|Skipped|Not Run)")


def real_test(build, name):
    """The add_test and set_tests_properties lines CMake wrote for test name."""
    quoted = re.escape("[=[%s]=]" % name)
    for testfile in pathlib.Path(build).rglob("CTestTestfile.cmake"):
        text = testfile.read_text()
        add = re.search(r"^add_test\(%s (.*)\)$" % quoted, text, re.MULTILINE)
        props = re.search(r"^set_tests_properties\(%s (PROPERTIES .*)\)$" % quoted, text,
                          re.MULTILINE)
        if add and props:
            return add.group(1), props.group(1)
    sys.exit("check_skip_rule: no test %s under %s" % (name, build))


def testfile(command, properties, program):
    # The real program is the command's last word; the sample takes its place.
    words = re.findall(r'"[^"]*"|\S+', command)
    lines = []
    for name, functions, _, _ in CASES:
        run = words[:-1] + ['"%s"' % program] + ['"%s"' % f for f in functions.split()]
        lines.append("add_test([=[%s]=] %s)" % (name, " ".join(run)))
        lines.append("set_tests_properties([=[%s]=] %s)" % (name, properties))
    return "\n".join(lines) + "\n"


def environment(ci_value):
    environ = {k: v for k, v in os.environ.items() if k != "CI"}
    if ci_value is not None:
        environ["CI"] = ci_value
    return environ


def shell_under_ci(ci_value):
    command = 'source "%s" && under_ci' % CI_RULES
    return subprocess.run(["bash", "-c", command], env=environment(ci_value)).returncode == 0


def check_ci_values():
    wrong = 0
    for value, expected in CI_VALUES:
        runner = runqtest.under_ci(environment(value))
        shell = shell_under_ci(value)
        ok = runner == expected and shell == expected
        wrong += not ok
        print("%s CI=%-10r expected %-5s runner %-5s scripts %s"
              % ("ok  " if ok else "FAIL", value, expected, runner, shell))
    return wrong


def run_ctest(folder, ci):
    # The plain run sets CI to a word that means no CI run.
    environ = environment("true" if ci else "FALSE")
    output = subprocess.run(["ctest", "--test-dir", folder], env=environ,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True).stdout
    return {m.group(1): m.group(2) for m in RESULT.finditer(output)}, output


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__.splitlines()[-1])
    build, name, program = argv[1:]
    command, properties = real_test(build, name)
    if "SKIP_REGULAR_EXPRESSION" in properties:
        print("FAIL: %s still has a SKIP_REGULAR_EXPRESSION, which outranks failures" % name)
        return 1
    wrong = 0
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "CTestTestfile.cmake").write_text(
            testfile(command, properties, program))
        for ci in (False, True):
            results, output = run_ctest(folder, ci)
            for case, _, plain, under_ci in CASES:
                expected = under_ci if ci else plain
                got = results.get(case, "missing")
                state = "ok  " if got == expected else "FAIL"
                wrong += got != expected
                print("%s %-20s %-8s expected %-8s got %s"
                      % (state, case, "CI" if ci else "plain", expected, got))
            if wrong:
                print(output)
                break
    print("skip rule: %d case(s) as expected, %d not" % (2 * len(CASES) - wrong, wrong))
    wrong_ci = check_ci_values()
    print("CI values: %d judged as expected, %d not" % (len(CI_VALUES) - wrong_ci, wrong_ci))
    return 1 if wrong or wrong_ci else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
