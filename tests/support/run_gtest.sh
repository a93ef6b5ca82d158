#!/usr/bin/env bash
# Runs one GoogleTest program and passes only when it reached its normal end
# with every test passed: exit status 0, a console output that goes on to
# GoogleTest's closing summary, and the result file, which GoogleTest writes
# only at the end, counting tests and no failures or errors. Under Wine a
# status alone is not enough: a program that dies can still end with 0.
# Usage: run_gtest.sh <result file> <program, after its emulator if any> [argument…]
set -uo pipefail
result=$1
shift
mkdir -p "$(dirname "$result")"
rm -f "$result" "$result.log"

# Relative to the working folder, which is the same folder under Wine.
"$@" --gtest_output="xml:$(realpath -m --relative-to=. "$result")" | tee "$result.log"
status=${PIPESTATUS[0]}

failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^\[  PASSED  \] ' "$result.log" || fail "the console output stops before GoogleTest's closing summary"
if [ ! -f "$result" ]; then
  fail "no result file from GoogleTest: the program did not reach its normal end"
elif ! counts=$(python3 - "$result" <<'PY'
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
print(*(int(root.get(name, -1)) for name in ("tests", "failures", "errors")))
PY
); then
  fail "the result file cannot be read"
else
  read -r tests failures errors <<<"$counts"
  [ "$tests" -gt 0 ] && [ "$failures" -eq 0 ] && [ "$errors" -eq 0 ] ||
    fail "the result file counts $tests tests, $failures failures, $errors errors"
fi
exit $failed
