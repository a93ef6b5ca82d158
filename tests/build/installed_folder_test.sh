#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that it holds exactly the
# expected files and, for Windows, that every program and DLL there imports
# only DLLs of Windows itself or DLLs of that folder.
# Usage: installed_folder_test.sh <cmake> <build folder> <objdump, or - natively> [expected file…]
set -uo pipefail
cmake=$1 build=$2 objdump=$3
shift 3

# DLLs that every Windows has (compared in lower case).
system_dlls=(kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll ole32.dll oleaut32.dll shell32.dll
             shlwapi.dll advapi32.dll uxtheme.dll version.dll msvcrt.dll)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install failed"; exit 1; }

expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
installed=$(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
  echo "FAIL: the installed folder holds"
  echo "${installed:-(nothing)}"
  echo "instead of"
  echo "${expected:-(nothing)}"
  exit 1
fi
echo "installed: ${installed:-(nothing)}" | tr '\n' ' '; echo

[ "$objdump" = - ] && exit 0
status=0
while read -r file; do
  case "${file,,}" in *.exe|*.dll) ;; *) continue ;; esac
  imports=$("$objdump" -p "$prefix/$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ -z "$imports" ]; then
    echo "FAIL: $file imports nothing, or objdump could not read it"; status=1; continue
  fi
  for dll in $imports; do
    if [[ " ${system_dlls[*]} " == *" ${dll,,} "* ]]; then continue; fi
    if [ -f "$prefix/$(dirname "$file")/$dll" ]; then continue; fi
    echo "FAIL: $file imports $dll, which is neither part of Windows nor beside it"; status=1
  done
  echo "$file imports:" $imports
done <<<"$installed"
exit $status
