#!/usr/bin/env bash
# End to end: the RetirePlan tool as a user runs it, on small installations on the test
# machine's drive D: and on single programs (--manifest). It must tell what a clean-up would do
# and change nothing.
# usage: retire_plan.sh BIN-DIR native|wine
#   (QVP_PREFIX, or WINEPREFIX for wine, names the test machine)
set -uo pipefail
bin=$(cd "$1" && pwd)
kind=$2
here=$(dirname "$0")
. "$here/lib.sh"
if [ "$kind" = wine ]; then
  machine=${WINEPREFIX:?the test machine}
  tool() { WINEDEBUG=-all wine 'P:\RetirePlan.exe' "$@"; }
else
  machine=${QVP_PREFIX:?the test machine}
  tool() { "$bin/RetirePlan" "$@"; }
fi
drive=$(drive_d "$machine")
scratch=$drive/e2e-retireplan
out=$drive/e2e-retireplan-out
rm -rf "$scratch" "$out"
mkdir -p "$scratch" "$out"
images=$bin/images

# run NAME ARGS...: the tool's output in $out/NAME.out and .err (without carriage returns), its
# exit code in $code.
run() {
  local name=$1
  shift
  tool "$@" >"$out/$name.raw" 2>"$out/$name.rawerr"
  code=$?
  tr -d '\r' <"$out/$name.raw" >"$out/$name.out"
  tr -d '\r' <"$out/$name.rawerr" >"$out/$name.err"
}
has() { grep -qF -- "$2" "$out/$1.out"; }
lacks() { ! grep -qF -- "$2" "$out/$1.out"; }
err_has() { grep -qF -- "$2" "$out/$1.err"; }
is() { [ "$1" = "$2" ]; }
isnt() { [ "$1" != "$2" ]; }
# The file names in one list of the plan ("Files to delete (...):" up to the next heading).
section() { awk -v t="$2" 'index($0, t) == 1 { on = 1; next } /^[^ ]/ { on = 0 } on' "$out/$1.out"; }

# An installation of version 4 over version 3: the new main program with its manifest resource
# (README4.TXT, BIN\QVCORE40.DLL, BIN\CTL3D32.DLL, KNOWBASE\QX100.QKB), version 3's without one
# (built-in manifest 1), a tool of the user's without either, and a few of version 3's files.
lay_out() {  # lay_out DIR CURRENT-IMAGE
  mkdir -p "$1/BIN" "$1/KNOWBASE"
  cp "$images/$2" "$1/BIN/QVP4x.EXE"
  cp "$images/no_manifest.exe" "$1/BIN/QVP3x.EXE"
  cp "$images/no_manifest.exe" "$1/BIN/TOOL.EXE"
  for f in BIN/CTL3D32.DLL BIN/QVCORE30.DLL KNOWBASE/QX100.QKB KNOWBASE/QVINDEX.BHX; do echo old >"$1/$f"; done
}
lay_out "$scratch/QVP" manifest.exe
before=$(tree_state "$scratch")
run plan 'D:\e2e-retireplan\QVP'
check "[plan] exit code 0" is "$code" 0
check "[plan] its own heading" has plan 'Clean-up plan for D:\e2e-retireplan\QVP (nothing has been changed)'
check "[plan] three programs in BIN" has plan "Programs in BIN (3):"
check "[plan] QVP4x.EXE counts by its resource" grep -qE '^  QVP4x\.EXE +its manifest resource$' "$out/plan.out"
check "[plan] QVP3x.EXE by built-in manifest 1" grep -qE '^  QVP3x\.EXE +built-in manifest 1$' "$out/plan.out"
check "[plan] TOOL.EXE takes no part" grep -qE '^  TOOL\.EXE +no manifest: takes no part$' "$out/plan.out"
check "[plan] the standard line retires version 3" has plan "Standard line: QVP4x.EXE in BIN, retires 1 version(s)"
check "[plan] the OEM line takes no part" has plan "OEM line: QVPOEM4x.EXE not in BIN, nothing retired"
check "[plan] version 3's key deleted" has plan '  delete "Quorvex32 Programming 3"'
check "[plan] version 4's key written" has plan '  write  "Quorvex32 Programming 4" = "33025,QVP4x.EXE"'
# Built-in manifest 1: 90 files and the program's own path, less the two the new version lists.
check "[plan] 89 files to delete, 2 of them present" has plan "Files to delete (89, 2 of them present):"
section plan "Files to delete" >"$out/plan.deleted"
check "[plan] QVCORE30.DLL deleted" grep -qxF '  D:\e2e-retireplan\QVP\BIN\QVCORE30.DLL' "$out/plan.deleted"
check "[plan] a file not there says so" grep -qxF '  D:\e2e-retireplan\QVP\BIN\MFC42.DLL   (not present)' "$out/plan.deleted"
check "[plan] QVP3x.EXE deleted last" is "$(tail -1 "$out/plan.deleted")" '  D:\e2e-retireplan\QVP\BIN\QVP3x.EXE'
check "[plan] CTL3D32.DLL, which version 4 lists, kept" lacks plan 'CTL3D32.DLL'
check "[plan] QX100.QKB, which version 4 lists, kept" lacks plan 'QX100.QKB'
check "[plan] TOOL.EXE not deleted" lacks plan 'BIN\TOOL.EXE'
check "[plan] nothing withheld" lacks plan "No file the manifests count is deleted"
check "[plan] the knowledge-base files" has plan "Knowledge-base files deleted last (3, 1 of them present):"
check "[plan] nothing changed" is "$before" "$(tree_state "$scratch")"

# The new main program gives no manifest: what it needs is unknown, nothing is deleted.
lay_out "$scratch/UNREAD" no_manifest.exe
run unread 'D:\e2e-retireplan\UNREAD'
check "[unread] exit code 0" is "$code" 0
check "[unread] says why nothing is deleted" has unread "No file the manifests count is deleted (the knowledge-base files still are): QVP4x.EXE gives no manifest"
check "[unread] no file to delete" has unread "Files to delete (0, 0 of them present):"
check "[unread] what is withheld is listed" grep -qxF '  D:\e2e-retireplan\UNREAD\BIN\QVCORE30.DLL' "$out/unread.out"
check "[unread] the keys still change" has unread '  delete "Quorvex32 Programming 3"'

# Only a directory is an installation.
echo "not a directory" >"$scratch/AFILE"
before=$(tree_state "$scratch")
for c in "missing D:\\e2e-retireplan\\NOSUCH does not exist" "file D:\\e2e-retireplan\\AFILE is not a directory"; do
  read -r name path rest <<<"$c"
  run "$name" "$path"
  check "[$name] a non-zero exit code" isnt "$code" 0
  check "[$name] says so" err_has "$name" "$path $rest"
  check "[$name] no plan" lacks "$name" "Clean-up plan"
done
run usage
check "[usage] exit code 2" is "$code" 2
check "[usage] the usage" err_has usage "Usage: RetirePlan INSTALLDIR"
check "[errors] nothing changed" is "$before" "$(tree_state "$scratch")"

# --manifest: the resource, the built-in manifest a known name falls back to (a resource under
# another language is not the manifest), neither.
cp "$images/other_language.exe" "$scratch/QVP/BIN/QVP22.EXE"
run resource --manifest 'D:\e2e-retireplan\QVP\BIN\QVP4x.EXE'
check "[resource] exit code 0" is "$code" 0
check "[resource] carries one" has resource 'D:\e2e-retireplan\QVP\BIN\QVP4x.EXE carries a manifest resource ('
check "[resource] its entries, file entries indented" \
  is "$(tail -n +2 "$out/resource.out")" "$(printf '  README4.TXT\n\\BIN\n  QVCORE40.DLL\n\\bin\n  ctl3d32.dll\n\\KNOWBASE\n  QX100.QKB')"
run builtin --manifest 'D:\e2e-retireplan\QVP\BIN\QVP22.EXE'
check "[builtin] exit code 0" is "$code" 0
check "[builtin] falls back" has builtin "QVP22.EXE falls back to built-in manifest 2, with its own path:"
check "[builtin] release 2.2's files" grep -qxF '  QVSFC22.DLL' "$out/builtin.out"
check "[builtin] not the resource's" lacks builtin "README4.TXT"
check "[builtin] 87 files: the root's and 4 sections" \
  is "$(grep -c '^  ' "$out/builtin.out") $(grep -c '^\\' "$out/builtin.out")" "87 4"
run neither --manifest 'D:\e2e-retireplan\QVP\BIN\TOOL.EXE'
check "[neither] exit code 0" is "$code" 0
check "[neither] takes no part" has neither "TOOL.EXE has no built-in manifest: it takes no part in a clean-up"
run nofile --manifest 'D:\e2e-retireplan\QVP\BIN\NOSUCH.EXE'
check "[nofile] a non-zero exit code" isnt "$code" 0
check "[nofile] says so" err_has nofile 'NOSUCH.EXE does not exist'

if [ "$kind" = native ]; then
  # A Linux name may hold control bytes; shown raw, they would drive the terminal.
  esc=$'\e'
  lay_out "$scratch/Q${esc}[2JVP" manifest.exe
  cp "$images/no_manifest.exe" "$scratch/Q${esc}[2JVP/BIN/T${esc}]0;x.exe"
  run escapes "D:\\e2e-retireplan\\Q${esc}[2JVP"
  check "[escapes] exit code 0" is "$code" 0
  check "[escapes] no raw escape byte" lacks escapes "$esc"
  check "[escapes] the program's name escaped" grep -qE '^  T\\x1B\]0;x\.exe ' "$out/escapes.out"
  check "[escapes] the paths escaped" grep -qxF '  D:\e2e-retireplan\Q\x1B[2JVP\BIN\QVCORE30.DLL' "$out/escapes.out"
  run escmanifest --manifest "D:\\e2e-retireplan\\Q${esc}[2JVP\\BIN\\T${esc}]0;x.exe"
  check "[escmanifest] no raw escape byte" lacks escmanifest "$esc"
  check "[escmanifest] the name escaped" has escmanifest 'T\x1B]0;x.exe has no built-in manifest'
fi
finish
