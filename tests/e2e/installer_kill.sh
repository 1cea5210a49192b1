#!/usr/bin/env bash
# The NSIS installer under Wine, killed while DoUpdate writes the settings, as a user ends it or
# the machine loses power: QV400.INI must stay whole (as it was, or with whole sections carried),
# and Setup run again must find the installation where it is and finish the upgrade there,
# never put a second one in C:\QUORVEX4.
# usage: installer_kill.sh BIN-DIR ROUNDS ARTEFACT-DIR  (WINEPREFIX names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
rounds=$2
artefacts=$3/installer-kill
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
: "${WINEPREFIX:?the test machine}"
export WINEDEBUG=-all
mkdir -p "$artefacts"
drive_c=$(readlink -f "$WINEPREFIX/dosdevices/c:")
scratch=$(drive_d "$WINEPREFIX")/installer-kill
start_display
trap '[ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null' EXIT

tool() { wine "P:\\$1.exe" "${@:2}" 2>/dev/null | tr -d '\r'; }

# The scenario laid out afresh: version 3 installed, the medium of version 4.
fresh() {
  rm -rf "$drive_c/QUORVEX32" "$drive_c/QUORVEX4" "$drive_c/PLANT" "$scratch"
  rm -f "$drive_c"/windows/QV*.INI* "$drive_c"/windows/qv*.ini*
  mkdir -p "$(dirname "$scratch")"
  tool MakeScenario make 'D:\installer-kill' >/dev/null
}

# The NSIS installer's work directories (ns*.tmp) in the user's temporary directory: those a
# killed run left, known by our marker, and one of another program's, which must stay.
temp=$(readlink -f "$drive_c/users/$(id -un)/Temp")
mkdir -p "$temp/nsOTHER.tmp" && echo "another installer's" >"$temp/nsOTHER.tmp/keep.txt"
marked_left() { find "$temp" -maxdepth 2 -path '*/ns*.tmp/QVPSETUP.OWN' | wc -l; }

# The line of the log the installer writes last before DoUpdate, and its first one after.
before='unpack data3.cab: 42 files'
after='DoUpdate('
log_has() { [ -f "$scratch/SETUP.LOG" ] && tr -d '\r' <"$scratch/SETUP.LOG" | grep -qF -- "$1"; }

# How long DoUpdate's window lasts here: from the line before it to the line after, in a whole run.
fresh
cp "$drive_c/windows/QV400.INI" "$artefacts/before.INI"
(cd "$scratch" && exec wine SETUP.EXE /S >/dev/null 2>&1) &
pid=$!
while kill -0 "$pid" 2>/dev/null && ! log_has "$before"; do sleep 0.002; done
opened=$(date +%s%N)
while kill -0 "$pid" 2>/dev/null && ! log_has "$after"; do sleep 0.002; done
window=$(( ($(date +%s%N) - opened) / 1000000 + 1 ))
wait "$pid"
check "a whole run ends with status 0" test $? -eq 0
cp "$drive_c/windows/QV400.INI" "$artefacts/final.INI"
echo "# DoUpdate's window: about ${window} ms"
# The file as DoUpdate alone leaves it (DoRestoreInfo changes two sections after it).
fresh
wine 'P:\MigrateOnce.exe' >/dev/null 2>&1
cp "$drive_c/windows/QV400.INI" "$artefacts/after.INI"

whole() {  # whole FILE: every section as it was before, as DoUpdate or as the whole run left it
  python3 "$here/ini_whole.py" "$1" "$artefacts/before.INI" "$artefacts/after.INI" "$artefacts/final.INI"
}

inside=0
left=0
for i in $(seq 0 $((rounds - 1))); do
  fresh
  (cd "$scratch" && exec wine SETUP.EXE /S >/dev/null 2>&1) &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! log_has "$before"; do sleep 0.002; done
  delay=$(( window * i / rounds ))
  sleep "$(awk -v ms="$delay" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  log_has "$after" || inside=$((inside + 1))
  [ "$(marked_left)" -gt 0 ] && left=$((left + 1))
  cp "$drive_c/windows/QV400.INI" "$artefacts/$i.killed.INI" 2>/dev/null
  check "[$i] killed ${delay} ms after the unpacking: QV400.INI whole" whole "$drive_c/windows/QV400.INI"
  (cd "$scratch" && wine SETUP.EXE /S >/dev/null 2>&1)
  status=$?
  tr -d '\r' <"$scratch/SETUP.LOG" >"$artefacts/$i.log" 2>/dev/null
  check "[$i] Setup run again ends with status 0" test "$status" -eq 0
  check "[$i] and finishes the upgrade where it was" \
    sh -c "[ \"\$1\" = 'The machine is as the rules say.' ]" _ "$(tool MakeScenario check 'C:\QUORVEX32' | head -1)"
  check "[$i] with no second installation" test ! -e "$drive_c/QUORVEX4"
  check "[$i] and no work directory of a killed run left" test "$(marked_left)" -eq 0
done
echo "# $left of $rounds killed runs left their work directory, each removed by the next run"
check "another program's ns*.tmp stays as it was" grep -qx "another installer's" "$temp/nsOTHER.tmp/keep.txt"
rm -rf "$temp/nsOTHER.tmp"
echo "# $inside of $rounds runs were killed before DoUpdate had returned"
# The rest were killed in DoRestoreInfo's writes, or after: as much a test of the file.
check "some runs were killed before DoUpdate had returned" test "$inside" -ge $((rounds / 10))
finish
