# Sourced by the test scripts: what counts as a CI run, its rule for skips, and how many
# tests run at once.

# CI is on for any value of CI but empty, blanks and "false" in any letter case
# (tests/runner/runqtest.py judges it alike).
under_ci() {
    local value="${CI:-}"
    value="${value#"${value%%[![:space:]]*}"}"
    value="${value%"${value##*[![:space:]]}"}"
    [ -n "$value" ] && [ "${value,,}" != "false" ]
}

# Fails, under CI, when CTest's log (the file given) shows a skipped test.
fail_skips_under_ci() {
    if under_ci && grep -q "\*\*\*Skipped\|(Skipped)\|Not Run" "$1"; then
        echo "Tests were skipped; under CI every test must run."
        return 1
    fi
}

# Tests run at once: CMAKE_BUILD_PARALLEL_LEVEL, which also limits the build, when set.
test_jobs() {
    echo "${CMAKE_BUILD_PARALLEL_LEVEL:-6}"
}
