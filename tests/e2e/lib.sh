# Helpers for the end-to-end scripts: checks that report and count, and the test machine's
# scratch drive D: as a host directory.
failures=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok - $what"
  else
    echo "not ok - $what"
    failures=$((failures + 1))
    return 1
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# The test machine of a build's kind (native or wine): QVP_PREFIX, or WINEPREFIX for wine.
machine_of() {
  if [ "$1" = wine ]; then echo "${WINEPREFIX:?the test machine}"; else echo "${QVP_PREFIX:?the test machine}"; fi
}

# The host directory of drive D: in the machine at $1.
drive_d() { readlink -f "$1/dosdevices/d:"; }

# A listing of a directory tree with each file's checksum, to compare before and after.
tree_state() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum; find . -type d | sort); }

record_field() {  # record_field FILE FIELD
  sed -n "s/^$2=//p" "$1" | tr -d '\r' | head -1
}

# wait_screen SESSION TEXT [TENTHS]: waits (10 seconds unless told) until the screen of a tmux
# session on this script's server ($socket) shows TEXT, as a fixed string.
wait_screen() {
  local tries=${3:-100}
  for _ in $(seq "$tries"); do
    tmux -L "$socket" capture-pane -p -t "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}

# start_display: a virtual X display of this script's own (DISPLAY set), ended with the script.
start_display() {
  local n
  display=
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
  done
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  # The display answers before it is fully up; a Wine program started too early gets no window.
  sleep 2
}

# wait_window TITLE: the id of the first window with that title, within 20 seconds.
wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      sleep 0.5  # let it settle before it is answered
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# press WINDOW KEY: the window gets the focus, then the key is typed as a user types it.
press() {
  xdotool windowfocus "$1" 2>/dev/null
  sleep 0.3
  xdotool key "$2" 2>/dev/null
}

# wait_exit PID: true when the process ended within 30 seconds.
wait_exit() {
  for _ in $(seq 300); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

