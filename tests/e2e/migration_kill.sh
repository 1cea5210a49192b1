#!/usr/bin/env bash
# DoUpdate killed at points spread over its run, as a user's machine loses power or the
# installer is ended: QV400.INI must be whole every time, the file as it was or with whole
# sections carried, never emptied or cut; a run to the end afterwards finishes the job and
# leaves no copy of ours behind.
# usage: migration_kill.sh BIN-DIR native|wine ROUNDS
#   (QVP_PREFIX, or WINEPREFIX for wine, names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
kind=$2
rounds=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
windows=$(machine_of "$kind")/drive_c/windows
if [ "$kind" = wine ]; then
  migrate() { WINEDEBUG=-all exec wine 'P:\MigrateOnce.exe'; }
else
  migrate() { exec "$bin/MigrateOnce"; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Version 3's settings: sections of many keys, so that DoUpdate runs long enough to be cut; and
# version 4's file as an earlier installer left it, with the user's own settings.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
sections = ["Comm Server", "lnkport.dll", "Fonts", "PROGRAM COLORS", "SETUP", "Program Print",
            "Data Sets", "ProjectInfoUser", "QVP Setup", "COMMON", "QVData"]
with open(f"{work}/QV300.INI", "w", newline="") as f:
    for s in sections:
        f.write(f"[{s}]\r\n")
        for i in range(150):
            f.write(f"{s} key {i}=value {i} of {s}\r\n")
with open(f"{work}/QV400.INI", "w", newline="") as f:
    f.write("[Install]\r\nInstalledBy=Vovaviv\r\nUser=Plant engineer\r\n"
            "[Comm Server]\r\nPort=COM4\r\nBaud=19200\r\n"
            "[APPLETS]\r\nQuorvex32 Programming 3=33025,QVP3x.EXE\r\n")
PY
lay_out() {
  rm -f "$windows"/QV*.INI "$windows"/QV*.INI.qvptmp*
  cp "$work/QV300.INI" "$work/QV400.INI" "$windows/"
}

# The whole run: the file it must end as (the user's settings kept, version 3's carried), and
# how long a run takes once the machine is warm.
lay_out
(migrate)
lay_out
start=$(date +%s%N)
(migrate)
took=$(( ($(date +%s%N) - start) / 1000000 ))
cp "$windows/QV400.INI" "$work/final.INI"
echo "a whole run: ${took} ms"
for line in "User=Plant engineer" "Port=COM4" "Fonts key 149=value 149 of Fonts" \
            "QVData key 0=value 0 of QVData" "Quorvex32 Programming 3=33025,QVP3x.EXE"; do
  check "the whole run leaves \"$line\"" grep -qF -- "$line" "$work/final.INI"
done

whole() {  # whole FILE: every section of the file as it was, or as the whole run left it
  python3 "$here/ini_whole.py" "$1" "$work/QV400.INI" "$work/final.INI"
}

cut=0
for i in $(seq 0 $((rounds - 1))); do
  lay_out
  delay=$(( took * i / rounds + 1 ))
  (migrate) &
  pid=$!
  sleep "$(awk -v ms="$delay" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # Ended by the signal, not by its own end (a run already over only waits to be reaped).
  [ $? -eq 137 ] && cut=$((cut + 1))
  check "[$i] killed after ${delay} ms: QV400.INI whole" whole "$windows/QV400.INI"
  if [ $((i % 10)) -eq 9 ]; then
    (migrate)
    check "[$i] a run after it finishes the job" cmp -s "$windows/QV400.INI" "$work/final.INI"
    check "[$i] and leaves no copy of ours" bash -c "! ls '$windows' | grep -qi 'qvptmp'"
  fi
done
echo "$cut of $rounds runs killed before their end"
check "most runs were cut" test "$cut" -ge $((rounds / 2))
finish
