# Sourced by the end-to-end scripts: a named comparison that counts failures.
failures=0
check() {  # check DESCRIPTION ACTUAL EXPECTED
    if [[ "$2" == "$3" ]]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: got '$2', expected '$3'"
        failures=$((failures + 1))
    fi
}
