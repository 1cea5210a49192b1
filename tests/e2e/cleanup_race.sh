#!/usr/bin/env bash
# The clean-up raced by a hostile user: swap_attacker.py swaps every directory the clean-up
# deletes in for a link to files of the same names outside, while the unit test CleanupRace
# runs the clean-up round after round and checks that nothing outside is deleted.
# usage: cleanup_race.sh BIN-DIR native|wine ROUNDS
#   (QVP_PREFIX, or WINEPREFIX for wine, names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
kind=$2
rounds=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
race=$(drive_d "$(machine_of "$kind")")/RACE
rm -rf "$race"
mkdir -p "$race"
python3 "$here/swap_attacker.py" "$race" 900 &
attacker=$!
trap 'kill "$attacker" 2>/dev/null; wait "$attacker" 2>/dev/null' EXIT
export QVP_RACE_ROUNDS=$rounds
if [ "$kind" = wine ]; then
  WINEDEBUG=-all wine 'P:\unit_tests.exe' --gtest_filter='CleanupRace.*'
else
  "$bin/unit_tests" --gtest_filter='CleanupRace.*'
fi
