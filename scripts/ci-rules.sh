# Sourced by the test scripts: what counts as a CI run, and its rule for skips.

# CI is on for any value of CI but empty and "false".
under_ci() {
    local value="${CI:-}"
    [ -n "$value" ] && [ "${value,,}" != "false" ]
}

# Fails, under CI, when CTest's log (the file given) shows a skipped test.
fail_skips_under_ci() {
    if under_ci && grep -q "\*\*\*Skipped\|(Skipped)\|Not Run" "$1"; then
        echo "Tests were skipped; under CI every test must run."
        return 1
    fi
}
