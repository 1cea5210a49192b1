#!/usr/bin/env bash
# End to end, Windows build: the real SetupQVP.exe under Wine on a virtual X display, started in a
# sample medium and answered with real key presses (xdotool). Screenshots of the dialog and of
# the error messages are kept as test artefacts beside the test reports.
# usage: launcher_gui.sh BIN-DIR ARTEFACT-DIR  (WINEPREFIX names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
artefacts=$2
here=$(dirname "$0")
. "$here/lib.sh"
: "${WINEPREFIX:?the test machine}"
export WINEDEBUG=-all
mkdir -p "$artefacts"
scratch=$(drive_d "$WINEPREFIX")/e2e-gui
rm -rf "$scratch"
mkdir -p "$scratch"

start_display

make_medium() {
  wine 'P:\MakeMedium.exe' "D:\\e2e-gui\\$1" >/dev/null 2>&1 || return 1
  echo "$scratch/$1"
}

# click WINDOW X Y: a mouse click at a point of the dialog given in dialog units, or at the
# close box for "close". The frame's caption is about 20 pixels high.
click() {
  local geometry width height x y
  geometry=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p')
  width=${geometry%x*}
  height=${geometry#*x}
  if [ "$2" = close ]; then
    x=$((width - 12)); y=11
  else
    x=$(($2 * width / 292)); y=$((20 + $3 * (height - 20) / 192))
  fi
  xdotool windowfocus "$1" 2>/dev/null
  xdotool mousemove --window "$1" "$x" "$y" 2>/dev/null
  sleep 0.3
  xdotool click 1 2>/dev/null
}

# start_launcher MEDIUM-DIR: the launcher's PID, which also names a process group of its own
# that the children it starts belong to.
start_launcher() {
  (cd "$1" && exec setsid wine 'P:\SetupQVP.exe' >/dev/null 2>&1) &
  echo $!
}

shot() { import -window root "$artefacts/$1.png" 2>/dev/null; }

# end_leftovers PID: a launcher left waiting by a failed check must not answer for the next
# case; it ends with the children it started, by its process group.
end_leftovers() { kill -TERM -- "-$1" 2>/dev/null; sleep 0.5; }

# answer WINDOW ANSWER: a key, or "click:X:Y" for a mouse click on a button at X, Y (dialog units)
answer() {
  case $2 in
    click:*) local xy=${2#click:}; click "$1" "${xy%:*}" "${xy#*:}" ;;
    *) press "$1" "$2" ;;
  esac
}

for case in "install-enter=Return" "install-i=i" "install-click=click:196:178" "make-disks=m" \
            "make-disks-click=click:132:178"; do
  name=${case%%=*}
  key=${case#*=}
  medium=$(make_medium "$name")
  pid=$(start_launcher "$medium")
  dialog=$(wait_window "Setup Quorvex32-Programming")
  check "[$name] the dialog appears" test -n "$dialog" || { shot "no-dialog-$name"; ps -p "$pid" >/dev/null && echo "(the launcher is still running)"; }
  [ "$name" = install-enter ] && shot launcher-dialog
  answer "$dialog" "$key"
  if [ "${name#make-disks}" != "$name" ]; then
    # The batch file asks through Pickey in a console window of its own: a wrong key, then the
    # answer (y for the keyboard case, n for the mouse case).
    console=$(wait_window 'D:\\e2e-gui\\'"$name"'\\STANDARD\\MakeDisk.bat')
    check "[$name] the batch file's console appears" test -n "$console"
    [ "$name" = make-disks ] && shot makedisk-console
    press "$console" x
    if [ "$name" = make-disks ]; then reply=yes; press "$console" y; else reply=no; press "$console" n; fi
  fi
  check "[$name] the launcher ends" wait_exit "$pid" || end_leftovers "$pid"
  log=$medium/STANDARD/STANDIN.LOG
  if [ "${name#make-disks}" != "$name" ]; then
    check "[$name] the answer reached the batch file" test "$(record_field "$log" answer 2>/dev/null)" = "$reply"
  fi
  if [ "${name#make-disks}" != "$name" ]; then want="MAKEDISK.BAT Drive? Quorvex32-Programming"; else want="SETUP.EXE /SMS"; fi
  check "[$name] the child's command line is '$want'" test "$(record_field "$log" command 2>/dev/null)" = "$want"
  check "[$name] the child ran in D:\\e2e-gui\\$name\\STANDARD" \
    test "$(record_field "$log" directory 2>/dev/null)" = "D:\\e2e-gui\\$name\\STANDARD"
  check "[$name] the file set left the source directory" test ! -e "$medium/SETUP.EXE" -a ! -e "$medium/SETUP.INS"
done

for case in "cancel-escape=Escape" "cancel-click=click:260:178" "cancel-alt-f4=alt+F4" \
            "cancel-close-box=close"; do
  name=${case%%=*}
  key=${case#*=}
  medium=$(make_medium "$name")
  before=$(tree_state "$medium")
  pid=$(start_launcher "$medium")
  dialog=$(wait_window "Setup Quorvex32-Programming")
  check "[$name] the dialog appears" test -n "$dialog"
  if [ "$key" = close ]; then click "$dialog" close; else answer "$dialog" "$key"; fi
  check "[$name] the launcher ends" wait_exit "$pid" || end_leftovers "$pid"
  check "[$name] the medium is untouched" test "$before" = "$(tree_state "$medium")"
done

# A staging failure: the copy error, then the build error, then the end; no child.
medium=$(make_medium failure)
rm "$medium/os.dat"
pid=$(start_launcher "$medium")
dialog=$(wait_window "Setup Quorvex32-Programming")
press "$dialog" Return
copy_error=$(wait_window "Copy error")
check "[failure] the copy error appears first" test -n "$copy_error"
check "[failure] and alone" test -z "$(xdotool search --name '^SetupQVP$' 2>/dev/null)"
shot launcher-copy-error
press "$copy_error" Return
build_error=$(wait_window "SetupQVP")
check "[failure] then the build error, captioned with the program's name" test -n "$build_error"
shot launcher-build-error
press "$build_error" Return
check "[failure] the launcher ends" wait_exit "$pid" || end_leftovers "$pid"
check "[failure] no child ran" test ! -e "$medium/STANDARD/STANDIN.LOG"
check "[failure] the sources stay" test -e "$medium/SETUP.EXE"
finish
