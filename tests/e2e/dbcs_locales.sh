#!/usr/bin/env bash
# The Windows build's double-byte tests under each locale whose ANSI code page Wine takes as a
# double-byte one: names whose trail byte has the value of a backslash or a bar, on the disk.
# usage: dbcs_locales.sh  (WINEPREFIX names the test machine)
set -uo pipefail
status=0
for locale in ja_JP zh_CN zh_TW; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf8"; then
    echo "the locale $locale.UTF-8 is missing (scripts/setup makes it)"
    status=1
    continue
  fi
  LC_ALL=$locale.UTF-8 WINEDEBUG=-all wine 'P:\unit_tests.exe' --gtest_filter='*DoubleByte*' \
    "--gtest_output=xml:R:\\unit_tests_dbcs_$locale.xml" || status=1
done
exit $status
