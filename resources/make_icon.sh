#!/usr/bin/env bash
# Renders parvelo.svg at the ten icon sizes and packs them, PNG-compressed,
# into parvelo.ico. Run after changing the artwork; both files are committed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
args=()
for size in 16 20 24 32 40 48 64 96 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/parvelo.svg" -o "$tmp/$size.png"
  args+=(-r "$tmp/$size.png")
done
icotool -c -o "$here/parvelo.ico" "${args[@]}"
