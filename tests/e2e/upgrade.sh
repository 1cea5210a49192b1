#!/usr/bin/env bash
# End to end, both builds: the upgrade scenario (version 3 installed, the medium of version 4),
# "Install" chosen in the real SetupQVP, the installer engine (NSIS on Windows, ours on
# Linux) loading InstQVP and calling it, and the machine checked afterwards against the rules.
# Then a bad medium, or the package running: a clear message and the machine as it was.
# usage: upgrade.sh BIN-DIR native|wine ARTEFACT-DIR  (QVP_PREFIX or WINEPREFIX: the machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
kind=$2
artefacts=$3/upgrade-$kind
here=$(dirname "$0")
. "$here/lib.sh"
mkdir -p "$artefacts"
if [ "$kind" = wine ]; then
  : "${WINEPREFIX:?the test machine}"
  export WINEDEBUG=-all
  machine=$WINEPREFIX
  tarn=$bin/TarnModule.dll
  start_display
else
  : "${QVP_PREFIX:?the test machine}"
  machine=$QVP_PREFIX
  tarn=$bin/TarnModule.so
fi
drive_c=$(readlink -f "$machine/dosdevices/c:")
scratch=$(drive_d "$machine")/e2e-upgrade

# tool PROGRAM ARGS...: one of the build's programs, on the machine.
tool() {
  if [ "$kind" = wine ]; then wine "P:\\$1.exe" "${@:2}" 2>/dev/null | tr -d '\r'; else "$bin/$1" "${@:2}"; fi
}

# fresh_scenario NAME: the machine as the scenario lays it out, and its medium at
# D:\e2e-upgrade\NAME; prints the medium's host path. What an earlier case left goes first.
fresh_scenario() {
  rm -rf "$drive_c/QUORVEX32" "$drive_c/QUORVEX4" "$drive_c/PLANT" "$scratch/$1" "$scratch/$1.FILES"
  rm -f "$drive_c"/windows/QV*.INI "$drive_c"/windows/qv*.ini
  mkdir -p "$scratch"
  tool MakeScenario make "D:\\e2e-upgrade\\$1" >/dev/null || return 1
  echo "$scratch/$1"
}

# run_engine MEDIUM [ENV...]: the medium's SETUP.EXE, silent, in its own directory; its status.
run_engine() {
  local medium=$1
  shift
  if [ "$kind" = wine ]; then
    (cd "$medium" && env "$@" wine SETUP.EXE /S >/dev/null 2>&1)
  else
    (cd "$medium" && env "$@" ./SETUP.EXE /S >/dev/null 2>&1)
  fi
}

log_of() { tr -d '\r' <"$1/SETUP.LOG"; }

expected_log() {  # expected_log MEDIUM-DIR-ON-THE-MACHINE FIND-LINES...
  local medium=$1
  shift
  printf '%s\n' "Quorvex32-Programming 4 Setup" "check data1.cab: 1 files, whole" \
    "check data2.cab: 21 files, whole" "check data3.cab: 42 files, whole" \
    "load InstQVP: bound by plain name" "GetString(5) = 67" "IsQuorvexRunning() = 0" "$@" \
    "installation directory: C:\\QUORVEX32" "targets in C:\\QUORVEX32: 63 files, none in the way" \
    "unpack data2.cab: 21 files" "unpack data3.cab: 42 files" \
    "DoUpdate(\"C:\\windows\") = 0" "LastStepIncomplete() = 0" \
    "DoRestoreInfo(\"$medium\", \"C:\\QUORVEX32\", 1) = 0" "LastStepIncomplete() = 0" "Setup has finished."
}

# drive_c_state: every file of drive C: with its checksum, and every directory.
drive_c_state() { tree_state "$drive_c"; }

# --- Install, through the launcher, as a user does it.
medium=$(fresh_scenario install)
check "[install] the scenario is laid out" test -n "$medium" -a -f "$medium/SETUP.EXE"
drive_c_state >"$artefacts/install.drive-c.before"
if [ "$kind" = wine ]; then
  (cd "$medium" && wine 'P:\SetupQVP.exe' >/dev/null 2>&1) &
  launcher=$!
  dialog=$(wait_window "Setup Quorvex32-Programming")
  check "[install] the launcher's dialog appeared" test -n "$dialog"
  press "$dialog" Return
  installer=$(wait_window "Quorvex32-Programming 4 Setup.*")
  check "[install] the NSIS installer's window appeared" test -n "$installer"
  import -window root "$artefacts/installer.png" 2>/dev/null
  for _ in $(seq 900); do kill -0 "$launcher" 2>/dev/null || break; sleep 0.1; done
  check "[install] the launcher ended once the installer had" wait_exit "$launcher"
else
  (cd "$medium" && printf i | "$bin/SetupQVP" >"$artefacts/install.out" 2>&1)
  check "[install] the launcher ends with status 0" test $? -eq 0
fi
log_of "$medium/STANDARD" >"$artefacts/install.log" 2>/dev/null
expected_log "D:\\e2e-upgrade\\install\\STANDARD" "FindQuorvex() = 0" \
  "IsQuorvexInDirectory(\"C:\\QUORVEX4\") = 0" "ExamineQuorvexDirectory(\"C:\\QUORVEX4\") = 0" \
  "IsQuorvexInDirectory(\"C:\\QUORVEX32\") = 1" >"$artefacts/install.expected"
check "[install] the engine reported each call and its result, as the rules say" \
  diff "$artefacts/install.expected" "$artefacts/install.log"
tool MakeScenario check 'C:\QUORVEX32' >"$artefacts/install.check"
check "[install] settings carried, old files retired, shared files kept, APPLETS rewritten, nothing else touched" \
  grep -qx "The machine is as the rules say." "$artefacts/install.check" || cat "$artefacts/install.check"
tool MakeScenario summary 'C:\QUORVEX32' >"$artefacts/install.summary"
# The summary tells where each section came from, the renamed one too.
for line in "[QVData] 1 key, from QV300.INI [QVDDE]" "[lnkport.dll] 1 key, from QV300.INI" \
            "[Data Sets] 1 key, from QV200.INI" "[APPLETS] 1 key, written by Setup"; do
  check "[install] the summary says: $line" grep -qxF "  $line" "$artefacts/install.summary"
done
check "[install] no installation was made in the default directory" test ! -e "$drive_c/QUORVEX4"
# Outside the installation only the product INI file of the Windows directory changed.
drive_c_state >"$artefacts/install.drive-c.after"
outside() { grep -v -e ' \./QUORVEX32/' -e '^\./QUORVEX32' -e ' \./windows/QV400\.INI$' "$1"; }
check "[install] nothing outside the installation and QV400.INI changed on drive C:" \
  cmp -s <(outside "$artefacts/install.drive-c.before") <(outside "$artefacts/install.drive-c.after")

# --- Once more over the new version: the locator now finds it by its marker file.
rm -f "$medium/STANDARD/SETUP.LOG"
run_engine "$medium/STANDARD"
check "[again] the engine ends with status 0" test $? -eq 0
log_of "$medium/STANDARD" >"$artefacts/again.log"
expected_log "D:\\e2e-upgrade\\install\\STANDARD" "FindQuorvex() = 1 \"C:\\QUORVEX32\\\"" >"$artefacts/again.expected"
check "[again] FindQuorvex found the installation" diff "$artefacts/again.expected" "$artefacts/again.log"
check "[again] the machine is still as the rules say" \
  sh -c "[ \"\$1\" = 'The machine is as the rules say.' ]" _ "$(tool MakeScenario check 'C:\QUORVEX32' | head -1)"

# --- SETUP.LOG another name of a user's file outside the installation: the log is put in place
# under a name of its own, and the user's file keeps its bytes (the check looks at it).
# case: NAME|LINK-COMMAND (in the medium)
log_cases=(
  "log-hard-linked|ln -f $drive_c/PLANT/LINE1.TXT SETUP.LOG"
  "log-symlinked|ln -sf $drive_c/PLANT/LINE1.TXT SETUP.LOG"
  "log-temporary-hard-linked|ln -f $drive_c/PLANT/LINE1.TXT SETUP.LOG.NEW"
)
for row in "${log_cases[@]}"; do
  IFS='|' read -r name link <<<"$row"
  medium=$(fresh_scenario "$name")
  (cd "$medium" && $link)
  run_engine "$medium"
  check "[$name] the engine ends with status 0" test $? -eq 0
  check "[$name] the log is the engine's own" sh -c 'tr -d "\r" <"$1/SETUP.LOG" | tail -1 | grep -qx "Setup has finished."' _ "$medium"
  check "[$name] the machine is as the rules say, the user's file too" \
    sh -c "[ \"\$1\" = 'The machine is as the rules say.' ]" _ "$(tool MakeScenario check 'C:\QUORVEX32' | head -1)"
done

# --- Files of the user's under names an engine once used for its own pending files: each file
# is now written in a work directory of the engine's, and these are in nobody's way.
medium=$(fresh_scenario users-pending-names)
for name in README4.TXT.QVPNEW BIN/QVCORE40.DLL.QVPNEW; do
  echo "the user's own $name" >"$drive_c/QUORVEX32/$name"
done
run_engine "$medium"
check "[users-pending-names] the engine ends with status 0" test $? -eq 0
for name in README4.TXT.QVPNEW BIN/QVCORE40.DLL.QVPNEW; do
  check "[users-pending-names] $name keeps the user's bytes" \
    grep -qx "the user's own $name" "$drive_c/QUORVEX32/$name"
done
check "[users-pending-names] no work directory is left" \
  sh -c '! ls -d "$1"/QVP*.TMP "$1"/qvp*.tmp 2>/dev/null | grep -q .' _ "$drive_c/QUORVEX32"

# --- The checker itself: each fault of the upgraded machine is seen, then undone.
# case: NAME|WHAT-THE-CHECK-SAYS|SPOIL-COMMAND
checker_cases=(
  "lost-mark|QV400.INI [PROJECTS] C:\\QUORVEX32\\PROJECTS\\MIXER.PRJ: absent, not \"1\"|drop_mark MIXER"
  "users-file-changed|PROJECTS\\MYLINE.PRJ: the user's own file, yet changed|append PROJECTS/MYLINE.PRJ"
  "file-left-pending|BIN\\QVCORE40.DLL.QVPNEW: no rule puts it there|append BIN/QVCORE40.DLL.QVPNEW"
)
drop_mark() { sed -i "/PROJECTS\\\\$1\\.PRJ=/d" "$drive_c/windows/QV400.INI"; }
append() { echo "one line more" >>"$drive_c/QUORVEX32/$1"; }
saved=$artefacts/checker.saved
rm -rf "$saved" && mkdir -p "$saved/windows" && cp -a "$drive_c/QUORVEX32" "$saved/" && cp -a "$drive_c/windows/QV400.INI" "$saved/windows/"
for row in "${checker_cases[@]}"; do
  IFS='|' read -r name says spoil <<<"$row"
  $spoil
  tool MakeScenario check 'C:\QUORVEX32' >"$artefacts/checker-$name.out"
  check "[checker:$name] the check says: $says" grep -qF -- "$says" "$artefacts/checker-$name.out"
  check "[checker:$name] and not that the machine is right" sh -c '! grep -q "as the rules say" "$1"' _ "$artefacts/checker-$name.out"
  rm -rf "$drive_c/QUORVEX32" "$drive_c/windows/QV400.INI"
  cp -a "$saved/QUORVEX32" "$drive_c/" && cp -a "$saved/windows/QV400.INI" "$drive_c/windows/"
done
rm -rf "$saved"

# --- A bad medium, the package running, a file in the way: stopped with a clear message,
# nothing changed on drive C:.
# case: NAME|STATUS|MESSAGE-START|SPOIL-COMMAND
bad_cases=(
  "damaged-cabinet|2|Setup stopped: the cabinet data3.cab on the installation medium is damaged: |flip_byte data3.cab"
  "cut-cabinet|2|Setup stopped: the cabinet data2.cab on the installation medium is cut short|cut data2.cab"
  "missing-cabinet|2|Setup stopped: the cabinet data2.cab on the installation medium is missing. Nothing on this computer has been changed.|rm -f data2.cab"
  "damaged-library-cabinet|2|Setup stopped: the cabinet data1.cab on the installation medium is not a cabinet|flip_first_byte data1.cab"
  "cabinets-swapped|2|Setup stopped: the cabinet data2.cab on the installation medium is damaged: it holds HELP\\QVP4.HLP, which the setup script does not list for it.|swap data2.cab data3.cab"
  "package-running|1|Setup stopped: Quorvex32-Programming is running. Close it, then start Setup again.|tarn"
  "read-only-old-file|3|Setup stopped: cannot install in C:\\QUORVEX32: BIN\\MFC42.DLL is read-only or in use. Nothing on this computer has been changed.|read_only BIN/MFC42.DLL"
  "another-setup-running|1|Setup stopped: another Setup is running on this computer. Nothing on this computer has been changed.|hold_setup_lock"
  "missing-library-cabinet|2|Setup stopped: the cabinet data1.cab on the installation medium is missing. Nothing on this computer has been changed.|rm -f data1.cab"
  "missing-setup-script|2|Setup stopped: SETUP.INS: cannot read |rm -f SETUP.INS"
  "damaged-setup-script|2|Setup stopped: SETUP.INS: step 9 (shuffle): a step of no known kind. Nothing on this computer has been changed.|add_step shuffle"
  "work-name-in-description|2|QVP0.TMP: a name the installer keeps for its own work. Nothing on this computer has been changed.|add_root_file QVP0.TMP"
  "installs-nothing|2|no unpack step: it would install nothing. Nothing on this computer has been changed.|drop_step unpack"
  "foreign-places|2|Setup stopped: SETUP.INS: it names directories to install in that are not this Setup's own. Nothing on this computer has been changed.|retarget Z:\\"
  "control-bytes-in-a-name|2|it lacks PROJECTS\\\\x1B[2JEVIL.TXT. Nothing on this computer has been changed.|add_file_with_escape"
  "settings-lost|3|Setup stopped: C:\\QUORVEX32 holds programs of the package, but QV400.INI does not name an installation there: Setup cannot tell what to upgrade. Nothing on this computer has been changed.|empty_settings"
  "file-where-a-directory-goes|3|Setup stopped: cannot install in C:\\QUORVEX32: HELP\\QVP4.HLP has a file where a directory goes. Nothing on this computer has been changed.|file_for_directory HELP"
)
# The last byte: always the last file's own bytes, whose checksum then fails.
flip_byte() {
  local size last
  size=$(stat -c %s "$1")
  last=$(tail -c 1 "$1" | od -An -tu1 | tr -d ' ')
  printf "\\$(printf '%03o' $((255 - last)))" | dd of="$1" bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null
}
flip_first_byte() { printf 'X' | dd of="$1" bs=1 seek=0 conv=notrunc 2>/dev/null; }
cut() { truncate -s $(($(stat -c %s "$1") * 2 / 3)) "$1"; }
swap() { mv "$1" swap.tmp && mv "$2" "$1" && mv swap.tmp "$2"; }
# A module of the package in the engine's process: the tests' build of the NSIS installer has
# the hook that loads it.
tarn() {
  cp "$tarn" "$drive_c/QUORVEX32/BIN/TARN400.DLL"
  if [ "$kind" = wine ]; then cp "$bin/QvpSetupTest.exe" SETUP.EXE; fi
}
read_only() { chmod a-w "$drive_c/QUORVEX32/$1"; }
add_root_file() { printf 'section \\\r\n%s\r\n' "$1" >>SETUP.INS; }
drop_step() { sed -i "/^step $1\r\?\$/d" SETUP.INS; }
retarget() { sed -i "s/^step find-installation .*\$/step find-installation $1 C:\\\\QUORVEX32/" SETUP.INS; }
# A name that would clear the screen if a console acted on it.
add_file_with_escape() { printf '\033[2JEVIL.TXT\r\n' >>SETUP.INS; }
# As a kill in the middle of a rewrite left it on Windows before the rewrite was made whole.
empty_settings() { : >"$drive_c/windows/QV400.INI"; }
add_step() { printf 'step %s\r\n' "$1" >>SETUP.INS; }
file_for_directory() { rm -rf "${drive_c:?}/QUORVEX32/$1" && echo "a file of the user's" >"$drive_c/QUORVEX32/$1"; }
# Another Setup holding the machine: the Linux engine's lock on the Windows directory, or the NSIS
# installer's named mutex, taken by a process of the test's own, ended by its recorded id.
holder=
hold_setup_lock() {
  if [ "$kind" = wine ]; then
    wine 'P:\MutexHolder.exe' QuorvexSetupEngine 'C:\windows\' >/dev/null 2>&1 &
  else
    "$bin/LockHolder" 'C:\windows\' &
  fi
  holder=$!
  for _ in $(seq 300); do [ -e "$drive_c/windows/LOCKED" ] && break; sleep 0.05; done
}
release_setup_lock() {
  [ -n "$holder" ] || return 0
  touch "$drive_c/windows/RELEASE"
  wait "$holder" 2>/dev/null
  rm -f "$drive_c/windows/LOCKED" "$drive_c/windows/RELEASE"
  holder=
}
for row in "${bad_cases[@]}"; do
  IFS='|' read -r name status message spoil <<<"$row"
  # Wine run as root writes a read-only file all the same; run as another user it refuses.
  if [ "$kind" = wine ] && [ "$name" = read-only-old-file ] && [ "$(id -u)" -eq 0 ]; then
    echo "ok - [$name] # skip: Wine run as root ignores the read-only attribute"
    continue
  fi
  if [ "$kind" = wine ] && [ "$name" = foreign-places ]; then
    echo "ok - [$name] # skip: the NSIS installer has its directories built in and never reads the medium's"
    continue
  fi
  medium=$(fresh_scenario "$name")
  pushd "$medium" >/dev/null && $spoil
  popd >/dev/null
  env=()
  [ "$name" = package-running ] && env=(QVP_ENGINE_PRELOAD='C:\QUORVEX32\BIN\TARN400.DLL')
  drive_c_state >"$artefacts/$name.before"
  run_engine "$medium" "${env[@]}"
  code=$?
  drive_c_state >"$artefacts/$name.after"
  release_setup_lock
  log_of "$medium" >"$artefacts/$name.log" 2>/dev/null
  check "[$name] the engine ends with status $status" test "$code" -eq "$status"
  check "[$name] it says why: '$message'" sh -c 'tail -1 "$1" | grep -qF -- "$2"' _ "$artefacts/$name.log" "$message"
  check "[$name] drive C: is as it was, file by file" cmp -s "$artefacts/$name.before" "$artefacts/$name.after"
  chmod -R u+w "$drive_c/QUORVEX32" 2>/dev/null
done

# --- A step that leaves a change undone says so, keeps what the next run needs to finish, and
# the next run finishes the upgrade in place. The change is refused by a file no one may change:
# read-only on Linux; held open by another program, sharing only reading, under Wine (which,
# run as root, ignores read-only).
# case: NAME|MESSAGE|FILE-BELOW-DRIVE-C|KEPT-BELOW-DRIVE-C
incomplete_cases=(
  "settings-unwritable|not every setting reached QV400.INI. The installation in C:\\QUORVEX32 is incomplete: start Setup again.|windows/QV400.INI|QUORVEX32/BIN/QVP3x.EXE"
  "old-file-undeletable|the older versions could not all be retired. The installation in C:\\QUORVEX32 is incomplete: start Setup again.|QUORVEX32/HELP/QVP3.HLP|QUORVEX32/BIN/QVP3x.EXE"
)
hold_file() {
  if [ "$kind" = wine ]; then
    wine 'P:\FileHolder.exe' "C:\\${1//\//\\}" 'C:\windows\' >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 300); do [ -e "$drive_c/windows/LOCKED" ] && break; sleep 0.05; done
  else
    chmod a-w "$drive_c/$1"
  fi
}
let_go_of_file() {
  if [ "$kind" = wine ]; then release_setup_lock; else chmod u+w "$drive_c/$1"; fi
}
for row in "${incomplete_cases[@]}"; do
  IFS='|' read -r name message file kept <<<"$row"
  medium=$(fresh_scenario "$name")
  hold_file "$file"
  run_engine "$medium"
  code=$?
  let_go_of_file "$file"
  log_of "$medium" >"$artefacts/$name.log" 2>/dev/null
  check "[$name] the engine ends with status 3" test "$code" -eq 3
  check "[$name] it says: '$message'" sh -c 'tail -1 "$1" | grep -qxF -- "Setup stopped: $2"' _ "$artefacts/$name.log" "$message"
  check "[$name] $kept is kept, for the next run to retire its version" test -f "$drive_c/$kept"
  run_engine "$medium"
  code=$?
  log_of "$medium" >"$artefacts/$name.again.log" 2>/dev/null
  check "[$name] Setup run again ends with status 0" test "$code" -eq 0
  check "[$name] and has finished the upgrade in place" \
    sh -c "[ \"\$1\" = 'The machine is as the rules say.' ]" _ "$(tool MakeScenario check 'C:\QUORVEX32' | head -1)"
  check "[$name] with no second installation" test ! -e "$drive_c/QUORVEX4"
done

# --- Make Disks: the disk-making batch file asks through Pickey, in a terminal, and makes one
# directory per disk. On Linux through the launcher; under Wine the batch file is run in a
# console of its own (a GUI program's child has none).
socket=qvp-upgrade-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null' EXIT
medium=$(fresh_scenario make-disks)
if [ "$kind" = wine ]; then
  disks=$medium
  tmux -L "$socket" new-session -d -s disks -x 120 -y 30 \
    "cd '$medium' && env WINEDEBUG=-all wine cmd /c MakeDisk.bat Drive? Quorvex32-Programming; echo EXIT=\$?; sleep 60"
else
  disks=$medium/STANDARD
  tmux -L "$socket" new-session -d -s disks -x 120 -y 30 "cd '$medium' && '$bin/SetupQVP'; echo EXIT=\$?; sleep 60"
  wait_screen disks "(M)ake Disks" 100
  tmux -L "$socket" send-keys -t disks m
fi
check "[make-disks] the batch file asks through Pickey" wait_screen disks "[YN]?" 200
tmux -L "$socket" send-keys -t disks y
check "[make-disks] the batch file ends" wait_screen disks "EXIT=" 300
tmux -L "$socket" capture-pane -p -t disks >"$artefacts/make-disks.screen"
check "[make-disks] it says which disks it made" grep -qF "Made the disks: DISK1 to DISK3." "$artefacts/make-disks.screen"
check "[make-disks] disk 1 holds the setup programs" test -f "$disks/DISK1/SETUP.EXE" -a -f "$disks/DISK1/SETUP.INS" -a -f "$disks/DISK1/data1.cab"
check "[make-disks] one disk more for each data cabinet, each whole" \
  sh -c 'cmp -s "$1/data2.cab" "$1/DISK2/data2.cab" && cmp -s "$1/data3.cab" "$1/DISK3/data3.cab" && [ ! -e "$1/DISK4" ]' _ "$disks"

# The batch file on its own, in a terminal: "N" makes nothing; a file that cannot be copied is
# named, and the disks are said to be incomplete.
# case: NAME|KEY|EXIT|SCREEN|SPOIL-COMMAND
disk_cases=(
  "answered-no|n|1|No disks were made.|true"
  "copy-fails|y|2|The disks are not whole: setup.bmp could not be copied.|rm -f setup.bmp"
)
for row in "${disk_cases[@]}"; do
  IFS='|' read -r name key status screen spoil <<<"$row"
  medium=$(fresh_scenario "disks-$name")
  (cd "$medium" && $spoil)
  if [ "$kind" = wine ]; then
    run="env WINEDEBUG=-all wine cmd /c MakeDisk.bat Drive? Quorvex32-Programming"
  else
    run="sh ./MakeDisk.bat Drive? Quorvex32-Programming"
  fi
  tmux -L "$socket" new-session -d -s "$name" -x 120 -y 30 "cd '$medium' && $run; echo EXIT=\$?; sleep 60"
  check "[disks-$name] the batch file asks through Pickey" wait_screen "$name" "[YN]?" 200
  tmux -L "$socket" send-keys -t "$name" "$key"
  check "[disks-$name] the batch file ends" wait_screen "$name" "EXIT=" 300
  tmux -L "$socket" capture-pane -p -t "$name" >"$artefacts/disks-$name.screen"
  check "[disks-$name] it says: '$screen'" grep -qF "$screen" "$artefacts/disks-$name.screen"
  check "[disks-$name] it ends with status $status" grep -qx "EXIT=$status" "$artefacts/disks-$name.screen"
  [ "$name" = answered-no ] && check "[disks-$name] no disk was made" test ! -e "$medium/DISK1"
done
if [ "$kind" = native ]; then
  # Started from a directory that no drive of the machine maps, the scenario builder cannot name
  # what lies beside it, and says so plainly.
  bare=$artefacts/machine-without-bin
  bash "$here/../../testbed/make-test-machine" "$bare" native "$bare-results" >/dev/null 2>&1
  QVP_PREFIX=$bare "$bin/MakeScenario" make 'D:\MEDIUM' >/dev/null 2>"$artefacts/no-drive.err"
  check "MakeScenario off every drive stops with exit code 2" test $? -eq 2
  check "and says what is missing" grep -q "lies on no drive of the machine" "$artefacts/no-drive.err"
  rm -rf "$bare" "$bare-results"
fi
finish
