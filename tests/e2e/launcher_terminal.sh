#!/usr/bin/env bash
# End to end, Linux build: the real SetupQVP started in a sample medium, its terminal dialog
# answered with real key presses, fed on standard input and typed into a terminal under tmux.
# usage: launcher_terminal.sh BIN-DIR  (QVP_PREFIX names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
here=$(dirname "$0")
. "$here/lib.sh"
# A tmux server of this script's own, ended with it.
socket=qvp-launcher-$$
: "${QVP_PREFIX:?the test machine}"
scratch=$(drive_d "$QVP_PREFIX")/e2e-terminal
rm -rf "$scratch"
mkdir -p "$scratch"

# make_medium NAME: a fresh medium at D:\e2e-terminal\NAME; prints its host path.
make_medium() {
  "$bin/MakeMedium" "D:\\e2e-terminal\\$1" >/dev/null || return 1
  echo "$scratch/$1"
}

# run_with_keys NAME KEYS: starts the launcher in medium NAME with KEYS on standard input.
run_with_keys() {
  (cd "$scratch/$1" && printf "$2" | "$bin/SetupQVP" >"$scratch/$1.out" 2>&1)
}

# Install, Make Disks and Enter: staged, the right child ran in the edition directory.
for case in "install:i" "make-disks:m" "enter:\r" "upper-i:I"; do
  name=${case%%:*}
  keys=${case#*:}
  medium=$(make_medium "$name")
  run_with_keys "$name" "$keys"
  check "[$name] the launcher ends with status 0" test $? -eq 0
  log=$medium/STANDARD/STANDIN.LOG
  check "[$name] a child ran in the edition directory" test -f "$log"
  if [ "$keys" = m ]; then want="MAKEDISK.BAT Drive? Quorvex32-Programming"; else want="SETUP.EXE /SMS"; fi
  check "[$name] the child's command line is '$want'" test "$(record_field "$log" command)" = "$want"
  check "[$name] the child's current directory is D:\\e2e-terminal\\$name\\STANDARD" \
    test "$(record_field "$log" directory)" = "D:\\e2e-terminal\\$name\\STANDARD"
  check "[$name] the file set left the source directory" test ! -e "$medium/SETUP.EXE" -a ! -e "$medium/SETUP.INS"
  if [ "$name" = make-disks ]; then
    # Without a terminal the batch file's question finds no console: Pickey gives up with 0.
    check "[$name] the batch file's question got no answer" test "$(record_field "$log" answer)" = none
  fi
  check "[$name] the dialog was drawn" grep -q "Setup Quorvex32-Programming" "$scratch/$name.out"
done

# Cancel in every way: nothing created, copied, deleted or started.
for case in "cancel-c:c" "cancel-upper-c:C" "cancel-escape:\033" "cancel-end-of-input:"; do
  name=${case%%:*}
  keys=${case#*:}
  medium=$(make_medium "$name")
  before=$(tree_state "$medium")
  run_with_keys "$name" "$keys"
  check "[$name] the launcher ends with status 0" test $? -eq 0
  check "[$name] the medium is untouched" test "$before" = "$(tree_state "$medium")"
done

# A staging failure: both messages, in order, and no child.
medium=$(make_medium failure)
rm "$medium/os.dat"
run_with_keys failure 'i\r\r'
out=$scratch/failure.out
check "[failure] the copy error names the file" grep -q "Error copying: os.dat" "$out"
check "[failure] then the build error names the edition" grep -q "Error building STANDARD." "$out"
first=$(grep -n "Error copying" "$out" | cut -d: -f1)
second=$(grep -n "Error building" "$out" | cut -d: -f1)
check "[failure] in that order" test "${first:-0}" -lt "${second:-0}"
check "[failure] no child ran" test ! -e "$medium/STANDARD/STANDIN.LOG"
check "[failure] the sources stay" test -e "$medium/SETUP.EXE"

# In a real terminal: the dialog drawn, M typed, the batch file's child run.
if command -v tmux >/dev/null; then
  medium=$(make_medium tmux)
  session=qvp-e2e-$$
  tmux -L "$socket" new-session -d -s "$session" -x 100 -y 30 \
    "cd '$medium' && '$bin/SetupQVP'; echo LAUNCHER-ENDED; sleep 30"
  wait_screen "$session" "Make Disks"
  tmux -L "$socket" capture-pane -p -t "$session" >"$scratch/tmux-dialog.txt"
  check "[tmux] the dialog shows its caption" grep -q "Setup Quorvex32-Programming" "$scratch/tmux-dialog.txt"
  check "[tmux] the dialog shows its three buttons" \
    grep -q "(M)ake Disks.*(I)nstall.*Cancel" "$scratch/tmux-dialog.txt"
  tmux -L "$socket" send-keys -t "$session" m
  # The batch file asks through Pickey in the same terminal.
  wait_screen "$session" "[YN]?"
  tmux -L "$socket" capture-pane -p -t "$session" >"$scratch/tmux-question.txt"
  check "[tmux] the batch file asks its question" grep -qF "[YN]?" "$scratch/tmux-question.txt"
  tmux -L "$socket" send-keys -t "$session" x
  sleep 0.3
  tmux -L "$socket" send-keys -t "$session" y
  wait_screen "$session" "LAUNCHER-ENDED"
  tmux -L "$socket" capture-pane -p -t "$session" >"$scratch/tmux-end.txt"
  tmux -L "$socket" kill-server 2>/dev/null
  check "[tmux] the launcher ended after the key" grep -q LAUNCHER-ENDED "$scratch/tmux-end.txt"
  log=$medium/STANDARD/STANDIN.LOG
  check "[tmux] the disk-making batch file ran" \
    test "$(record_field "$log" command 2>/dev/null)" = "MAKEDISK.BAT Drive? Quorvex32-Programming"
  check "[tmux] a wrong key was asked again" test "$(grep -cF '[YN]?' "$scratch/tmux-end.txt")" -eq 2
  check "[tmux] the answer y reached the batch file" test "$(record_field "$log" answer 2>/dev/null)" = yes
fi
finish
