#!/usr/bin/env bash
# Runs the window tests again at 120 and 144 dpi. Wine's DPI is a setting of
# its prefix, so these runs get a prefix of their own inside the build folder
# and never change the shared one. PARVELO_EXPECTED_DPI gives each program
# one more test: that it really runs at that DPI. Each run counts only when
# the program reached its normal end with every test passed.
# Usage: window_dpi_test.sh <Parvelo.exe> <build folder>
set -euo pipefail
bin=$(cd "$(dirname "$1")" && pwd)
build=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX="$build/wineprefix-dpi"
export WINEDEBUG=-all
"$root/scripts/wine-run" --prepare
results="$build/window_dpi_results"

status=0
for dpi in 120 144; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  for program in window_layout_test window_controls_test window_painting_test; do
    echo "== $program at $dpi dpi"
    if ! PARVELO_EXPECTED_DPI=$dpi bash "$root/tests/support/run_gtest.sh" "$results/$program-$dpi.xml" \
      "$root/scripts/wine-run" "$bin/$program.exe"; then
      status=1
    fi
  done
done
wineserver -w
exit $status
