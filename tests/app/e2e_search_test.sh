#!/usr/bin/env bash
# End to end: starts the real Parvelo.exe on an X display of its own, types a
# folder and a term with xdotool, presses Enter in the term field, waits for
# the end of the search and compares the window's result list (read by
# e2e_list_reader.exe) with the fixture. Fails when Enter starts no search.
# Screenshots go to the build folder.
# Usage: e2e_search_test.sh <path of Parvelo.exe> <build dir>
set -uo pipefail
exe=$1
build=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A display of our own, so that no other window takes the keyboard.
if [ -z "${PARVELO_E2E_DISPLAY:-}" ]; then
  PARVELO_E2E_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "${BASH_SOURCE[0]}" "$@"
fi
export LC_ALL=C

fail() { echo "FAIL: $*"; import -window root "$build/e2e_search_failed.png" 2>/dev/null; exit 1; }

# A one-page PDF whose page shows $2 in Helvetica.
make_pdf() {
  local out=$1 text=$2
  local content="BT /F1 12 Tf 72 720 Td ($text) Tj ET"
  local header=$'%PDF-1.4\n'
  local objects=(
    $'1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n'
    $'2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n'
    $'3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>\nendobj\n'
    $'4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n'
    "5 0 obj"$'\n'"<< /Length ${#content} >>"$'\n'"stream"$'\n'"$content"$'\n'"endstream"$'\n'"endobj"$'\n'
  )
  local body=$header offsets=() object
  for object in "${objects[@]}"; do offsets+=("${#body}"); body+=$object; done
  local xref=${#body}
  {
    printf '%s' "$body"
    printf 'xref\n0 6\n0000000000 65535 f \n'
    for offset in "${offsets[@]}"; do printf '%010d 00000 n \n' "$offset"; done
    printf 'trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$xref"
  } >"$out"
}

tree="$build/e2e-tree"
rm -rf "$tree"
mkdir -p "$tree/unter"
make_pdf "$tree/viel.pdf" "Angebot und Angebot und Angebot"
make_pdf "$tree/wenig.pdf" "ein Angebot"
make_pdf "$tree/unter/mittel.pdf" "Angebot Angebot"
make_pdf "$tree/leer.pdf" "nichts davon"
winfolder="Z:${tree//\//\\}"

"$root/scripts/wine-run" --prepare
"$root/scripts/wine-run" "$exe" >/dev/null 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null' EXIT

window=
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --name '^Parvelo$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "the window did not appear"
sleep 1

read_window() { "$root/scripts/wine-run" "$build/bin/e2e_list_reader.exe" "$winfolder" 2>/dev/null | tr -d '\r'; }
# Polls the window until its state (without the button's position) is $1.
await_state() {
  local tries=$2
  for _ in $(seq 1 "$tries"); do
    state=$(read_window | sed -E 's/^(button [^|]*\|[01])\|.*/\1/')
    [ "$state" = "$1" ] && return 0
    sleep 1
  done
  return 1
}

# Without a window manager the X window is the client area: a click at the
# middle of a field (its layout at 96 dpi) gives it the keyboard. Keys typed
# before the window holds the X focus are lost, so typing is checked and,
# if need be, done again over a selection of the whole field.
typed=
for attempt in 1 2 3; do
  xdotool windowfocus "$window" 2>/dev/null
  sleep 1
  xdotool mousemove --window "$window" 420 129 click 1
  xdotool key End shift+Home
  xdotool type --delay 20 "$winfolder"
  xdotool mousemove --window "$window" 420 187 click 1
  xdotool key End shift+Home
  xdotool type --delay 20 "angebot"
  if await_state "term angebot
button Suche starten|1" 10; then typed=1; break; fi
  echo "typing attempt $attempt did not arrive"
done
[ -n "$typed" ] || fail "the typed folder and term did not arrive"
import -window root "$build/e2e_search_typed.png"

# Enter reaches the term field only when the window holds the X focus and the
# field the window's focus: both are taken, and checked, before the key.
read_focus() { "$root/scripts/wine-run" "$build/bin/e2e_list_reader.exe" "$winfolder" focus 2>/dev/null | tr -d '\r'; }
focused=
for attempt in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool mousemove --window "$window" 420 187 click 1
  for _ in 1 2 3 4 5; do
    [ "$(read_focus)" = "focus 202" ] && { focused=1; break; }
    sleep 0.2
  done
  [ -n "$focused" ] && break
  echo "focus attempt $attempt did not reach the term field"
done
[ -n "$focused" ] || fail "the term field did not take the keyboard focus"
xdotool key Return

expected="term angebot
button Suche starten|1
row viel.pdf|3|$winfolder
row mittel.pdf|2|$winfolder\\unter
row wenig.pdf|1|$winfolder"
state=
await_state "$expected" 40
import -window root "$build/e2e_search_done.png"
if [ "$state" != "$expected" ]; then
  echo "expected:"; echo "$expected"; echo "seen:"; echo "$state"
  fail "Enter in the term field did not run the search to the fixture's hits"
fi

# Closed through WM_CLOSE, as the title bar's close button would (Xvfb has no
# window manager to draw one); the process must end with exit code 0.
"$root/scripts/wine-run" "$build/bin/e2e_list_reader.exe" "$winfolder" close >/dev/null 2>&1
for _ in $(seq 1 40); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$app" 2>/dev/null && fail "the window did not close"
wait "$app"
code=$?
[ "$code" -eq 0 ] || fail "Parvelo.exe ended with exit code $code"
echo "PASS: typed search found and sorted the hits; screenshots in $build"
