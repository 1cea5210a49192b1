#!/usr/bin/env bash
# End to end: the real Pickey in a terminal under tmux, answered with real key presses.
# usage: pickey_console.sh BIN-DIR native|wine
#   (QVP_PREFIX, or WINEPREFIX for wine, names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
kind=$2
here=$(dirname "$0")
. "$here/lib.sh"
# A tmux server of this script's own, ended with it.
socket=qvp-pickey-$$
if [ "$kind" = wine ]; then
  machine=${WINEPREFIX:?the test machine}
  pickey="env WINEDEBUG=-all wine P:\\\\Pickey.exe"
else
  machine=${QVP_PREFIX:?the test machine}
  pickey="\"$bin/Pickey\""  # quoted: the checkout may lie at a path with blanks
fi
scratch=$(drive_d "$machine")/e2e-pickey
rm -rf "$scratch"
mkdir -p "$scratch"
# A terminal of its own for each case, all closed with this script's server at the end.
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT

# run CASE "ARGS" [> REDIRECT] KEY...: Pickey started with ARGS in a fresh terminal, the keys
# typed one by one; leaves the screen in $scratch/CASE.screen and the exit code in $code.
# $locale, when set, is the locale Pickey runs in; afterwards the terminal's input that Pickey
# left unread is shown as REST=[hex bytes].
locale=
run() {
  local name=$1 args=$2
  shift 2
  session=$name
  local lc=
  [ -n "$locale" ] && lc="env LC_ALL=$locale"
  tmux -u -L "$socket" new-session -d -s "$session" -x 100 -y 30 \
    "cd '$scratch' && $lc $pickey $args; echo EXIT=\$?; stty -icanon min 0 time 5; echo REST=[\$(dd bs=64 count=1 2>/dev/null | od -An -tx1 | tr -d ' \n')]; stty sane; sleep 60"
  # Typing starts once the program shows it is up: its prompt, on the screen or in the file.
  for _ in $(seq 100); do
    tmux -L "$socket" capture-pane -p -t "$session" | grep -qE '\[|EXIT=' && break
    grep -qs '\[' "$scratch/redirected.out" && break
    sleep 0.1
  done
  # The prompt is written before the program waits for a key: let it get there, so that a key's
  # escape sequence reaches the console in one piece.
  sleep 0.5
  for key in "$@"; do
    tmux -L "$socket" send-keys -t "$session" "$key"
    sleep 0.4
  done
  wait_screen "$session" "REST=" 100
  tmux -L "$socket" capture-pane -p -t "$session" >"$scratch/$name.screen"
  code=$(sed -n 's/.*EXIT=\([0-9]*\).*/\1/p' "$scratch/$name.screen" | head -1)
}

screen_has() { grep -qF -- "$2" "$scratch/$1.screen"; }
prompts() { grep -cF -- "$2" "$scratch/$1.screen"; }

run default "" x n
check "[default] the prompt is [YN]? " screen_has default "[YN]? x"
check "[default] a wrong key rings and prompts again" test "$(prompts default "[YN]?")" -eq 2
check "[default] n is the second choice" test "${code:-}" = 2

run list "/C:ABC" c
check "[list] the list is shown upper-cased" screen_has list "[ABC]? c"
check "[list] c is the third choice" test "${code:-}" = 3

run first-match "/c:yny" Y
check "[first-match] the first match wins" test "${code:-}" = 1

# An arrow key gives two codes: 224 rings the bell, then its own code 72 is the list's H.
run arrow "/C:H" Up
check "[arrow] the arrow's first code rings and prompts again" test "$(prompts arrow "[H]?")" -eq 2
check "[arrow] its second code, 72, is H" test "${code:-}" = 1
check "[arrow] the second code is not echoed" test -z "$(grep -F '[H]?' "$scratch/arrow.screen" | tail -1 | sed 's/^\[H\]? //; s/EXIT=.*//' | tr -d ' ')"

run function-key "" F1 y
check "[function-key] F1's two codes ring twice, then y is taken" test "$(prompts function-key "[YN]?")" -eq 3
check "[function-key] y is the first choice" test "${code:-}" = 1

# Standard output redirected: the prompt and the bell line go to the file, the echo to the
# terminal.
rm -f "$scratch/redirected.out"
run redirected "/C:YN >redirected.out" x y
check "[redirected] the echo still shows on the terminal" screen_has redirected "xy"
check "[redirected] no prompt on the terminal" test "$(prompts redirected "[YN]?")" -eq 0
check "[redirected] the prompts went to the file" test "$(grep -c 'YN' "$scratch/redirected.out")" -eq 2
check "[redirected] with the bell between them" grep -q $'\a' "$scratch/redirected.out"
check "[redirected] y is the first choice" test "${code:-}" = 1

# Control keys echo as a caret and a character, never as the raw byte: an Escape would begin a
# command to the terminal and garble the next prompt, an Enter would move over the prompt.
run escape "/C:AB" Escape b
check "[escape] b is the second choice" test "${code:-}" = 2
# (Wine's console reads a lone Escape from a terminal as the start of a key's sequence, and the
# program never sees it.)
if [ "$kind" = native ]; then
  check "[escape] Escape shows as ^[" screen_has escape "[AB]? ^["
  check "[escape] then the bell line and the prompt, whole" test "$(prompts escape "[AB]?")" -eq 2
fi
run enter "" Enter y
check "[enter] Enter shows as ^M, and the prompt stays" screen_has enter "[YN]? ^M"
check "[enter] then the prompt again" test "$(prompts enter "[YN]?")" -eq 2
check "[enter] y is the first choice" test "${code:-}" = 1

# Ctrl+C while Pickey waits. The Linux build reads it as a key, as Windows does with processed
# input off: ^C, the bell and the prompt again. Wine's console never gives it as a key but raises
# it as a signal, which Pickey ignores while it waits: no bell, and no end with exit code 0.
run ctrl-c "" C-c y
check "[ctrl-c] y is still taken afterwards" test "${code:-}" = 1
if [ "$kind" = native ]; then
  check "[ctrl-c] it shows as ^C and rings" screen_has ctrl-c "[YN]? ^C"
  check "[ctrl-c] then the prompt again" test "$(prompts ctrl-c "[YN]?")" -eq 2
fi

if [ "$kind" = native ]; then
  # On a UTF-8 terminal a key is one character, whatever bytes it takes, and a list counts its
  # characters: ö is the second of äöü, and none of its bytes is left for the shell.
  locale=C.UTF-8
  run utf8 "/C:äöü" ö
  check "[utf8] the list shows as typed" screen_has utf8 "[äöü]? ö"
  check "[utf8] ö is the second choice" test "${code:-}" = 2
  check "[utf8] no byte of the key is left behind" screen_has utf8 "REST=[]"
  run utf8-miss "/C:äöü" é ü
  check "[utf8-miss] a character not listed rings" test "$(prompts utf8-miss "[äöü]?")" -eq 2
  check "[utf8-miss] ü is the third choice" test "${code:-}" = 3
  check "[utf8-miss] nothing left behind" screen_has utf8-miss "REST=[]"
  run utf8-greek "/C:αβ" β
  check "[utf8-greek] letters past code page 1252 are choices of their own" test "${code:-}" = 2
  locale=
fi

# A rejected command line: exit code 0 at once, nothing written.
run rejected "/X:YN" y
check "[rejected] exit code 0" test "${code:-}" = 0
check "[rejected] no prompt" test "$(prompts rejected "]? ")" -eq 0
# The Linux build and signals. recorded NAME: the shell words that start Pickey /C:QZ with its
# process id in $scratch/NAME.pid; pid_of NAME: that id; prompted SESSION: waits for the prompt.
recorded() { echo "sh -c 'echo \$\$ >$1.pid; exec $pickey /C:QZ'"; }
pid_of() { cat "$scratch/$1.pid"; }
prompted() { wait_screen "$1" "[QZ]?" && sleep 0.3; }
settings() { tr ' ' '\n' <"$1" | grep -E '^-?(icanon|echo|isig|icrnl)$' | sort | tr '\n' ' '; }
wait_file() { for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }
# Interrupted while it waits for a key, the Linux build leaves the terminal as it found it.
if [ "$kind" = native ]; then
  session=interrupted
  tmux -u -L "$socket" new-session -d -s "$session" -x 100 -y 30 \
    "cd '$scratch' && stty -a >stty-before.txt; $(recorded interrupted); stty -a >stty-after.txt; echo EXIT=\$?; sleep 60"
  prompted "$session"
  kill -TERM "$(pid_of interrupted)"
  wait_file "$scratch/stty-after.txt"
  check "[interrupted] the terminal's settings are restored" \
    test "$(settings "$scratch/stty-before.txt")" = "$(settings "$scratch/stty-after.txt")"
  check "[interrupted] with line input and echo on" \
    test "$(settings "$scratch/stty-after.txt")" = "echo icanon icrnl isig "

  # Stopped from outside and brought back with fg: the shell gets the terminal as it was while
  # Pickey is stopped, and Pickey reads single keys again when it continues. The shell is dash,
  # which (unlike bash) leaves the terminal's settings to its jobs.
  session=stopped
  tmux -u -L "$socket" new-session -d -s "$session" -x 100 -y 30 "env PS1='dash> ' dash -i"
  wait_screen "$session" "dash>" 50
  tmux -L "$socket" send-keys -t "$session" "cd '$scratch' && $(recorded stopped)" Enter
  prompted "$session"
  kill -TSTP "$(pid_of stopped)"
  check "[stopped] the shell reports it stopped" wait_screen "$session" "Stopped" 50
  tmux -L "$socket" send-keys -t "$session" "stty -a >stty-stopped.txt" Enter
  wait_file "$scratch/stty-stopped.txt"
  check "[stopped] meanwhile the terminal has line input and echo" \
    test "$(settings "$scratch/stty-stopped.txt")" = "echo icanon icrnl isig "
  tmux -L "$socket" send-keys -t "$session" "fg; echo AFTER=\$?" Enter
  sleep 1
  tmux -L "$socket" send-keys -t "$session" z
  check "[stopped] after fg one key, without Enter, answers" wait_screen "$session" "AFTER=2" 50

  # Stopped in a way no program can catch (SIGSTOP), the terminal set back to line input
  # meanwhile, then continued: Pickey takes the terminal back for single keys.
  session=continued
  tmux -u -L "$socket" new-session -d -s "$session" -x 100 -y 30 \
    "cd '$scratch' && $(recorded continued); echo EXIT=\$?; sleep 60"
  prompted "$session"
  kill -STOP "$(pid_of continued)"
  stty sane <"$(tmux -L "$socket" display -p -t "$session" '#{pane_tty}')"
  kill -CONT "$(pid_of continued)"
  sleep 0.5
  tmux -L "$socket" send-keys -t "$session" z
  check "[continued] one key, without Enter, answers" wait_screen "$session" "EXIT=2" 50
fi
finish
