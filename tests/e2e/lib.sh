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
