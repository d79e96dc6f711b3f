# The cases of a script test (sourced, not run): `check NAME EXPECTED ACTUAL` counts a case, and says what differs
# when it fails; `failures` and `passes` count them.
failures=0
passes=0
check() {
    local name=$1 expected=$2 actual=$3
    if [ "$expected" = "$actual" ]; then
        passes=$((passes + 1))
    else
        echo "FAIL: $name"
        echo "  expected: $expected"
        echo "  actual:   $actual"
        failures=$((failures + 1))
    fi
}
