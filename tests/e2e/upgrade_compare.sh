#!/usr/bin/env bash
# The same upgrade on both builds: the scenario laid out on a Linux test machine and on a Wine
# one, the Linux engine run on the first and the NSIS installer on the second, and the two
# machines compared afterwards, file by file and INI by INI, and the two engines' reports line
# by line. They must be the same.
# usage: upgrade_compare.sh NATIVE-BIN-DIR WIN32-BIN-DIR WORK-DIR ARTEFACT-DIR
# The two machines live in WORK-DIR (apart from the reports: their drives hold links that loop);
# what was compared goes to ARTEFACT-DIR.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
if [ ! -x "$1/MakeScenario" ] || [ ! -x "$1/QvpSetup" ]; then
  echo "no Linux upgrade set in $1 to compare with: the Windows build's native host build makes it"
  exit 1
fi
native_bin=$(cd "$1" && pwd)
win32_bin=$(cd "$2" && pwd)
work=$3
artefacts=$4
rm -rf "$work" "$artefacts"
mkdir -p "$work" "$artefacts"
work=$(cd "$work" && pwd)
machine_maker=$here/../../testbed/make-test-machine

# Linux: our engine.
native=$work/native-machine
bash "$machine_maker" "$native" native "$work/native-results" "$native_bin" >/dev/null 2>&1
QVP_PREFIX=$native "$native_bin/MakeScenario" make 'D:\MEDIUM' >/dev/null
medium=$(drive_d "$native")/MEDIUM
(cd "$medium" && QVP_PREFIX=$native ./SETUP.EXE /S >/dev/null 2>&1)
check "the Linux engine installed" test $? -eq 0
QVP_PREFIX=$native "$native_bin/MakeScenario" describe 'C:\QUORVEX32' >"$artefacts/native.machine"
tr -d '\r' <"$medium/SETUP.LOG" >"$artefacts/native.log"

# Windows: the NSIS installer under Wine.
wine_machine=$work/wine-machine
bash "$machine_maker" "$wine_machine" wine "$work/wine-results" "$win32_bin" >/dev/null 2>&1
export WINEPREFIX=$wine_machine WINEARCH=win32 WINEDEBUG=-all
wine 'P:\MakeScenario.exe' make 'D:\MEDIUM' >/dev/null 2>&1
medium=$(drive_d "$wine_machine")/MEDIUM
(cd "$medium" && wine SETUP.EXE /S >/dev/null 2>&1)
check "the NSIS installer installed" test $? -eq 0
wine 'P:\MakeScenario.exe' describe 'C:\QUORVEX32' 2>/dev/null | tr -d '\r' >"$artefacts/wine.machine"
tr -d '\r' <"$medium/SETUP.LOG" >"$artefacts/wine.log"
bash "$machine_maker" "$wine_machine" stop

check "the machine has files and settings to compare" grep -q 'QV400.INI \[APPLETS\]' "$artefacts/native.machine"
check "the two machines are the same, file by file and INI by INI" diff "$artefacts/native.machine" "$artefacts/wine.machine"
check "the two engines made the same calls with the same results" diff "$artefacts/native.log" "$artefacts/wine.log"
finish
