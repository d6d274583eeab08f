#!/bin/sh
# Runs one page-host case under Wine; the prefix comes from WINEPREFIX.
#   pagehost_test.sh CASE WINE PAGEHOST_EXE OCX PAGES_DIR OUT_DIR
# Cases: atl-page, atl-created, script-error, cscript, unregistered.
set -u
case_name=$1 wine=$2 pagehost=$3 ocx=$4 pages=$5 out=$6
mkdir -p "$out"
win() { printf 'Z:%s' "$1" | tr / '\\'; }
fail() { echo "FAIL: $*"; echo "--- output:"; cat "$out/$case_name.log"; exit 1; }
# Wine's own messages (its err channel, on in the tests' WINEDEBUG) name the
# cause when regsvr32 fails: they are shown with its exit status.
regsvr32() {
  "$wine" regsvr32 /s "$@" "$(win "$ocx")" >"$out/$case_name.regsvr32.log" 2>&1 && return
  status=$?
  echo "FAIL: regsvr32 $* exited with status $status; its output:"
  cat "$out/$case_name.regsvr32.log"
  exit 1
}
host() {
  timeout 90 "$wine" "$pagehost" --progid VGRESOURCE.VGResourceCtrl.1 --deadline-ms 60000 "$@" \
    >"$out/$case_name.log" 2>&1
  status=$?
}
expect() { grep -q "$1" "$out/$case_name.log" || fail "no line \"$1\""; }

case $case_name in
atl-page)
  regsvr32
  rm -f "$out/vgresource.png"
  host --param ViewWidth=352 --param ViewHeight=288 --param Version=1 \
       --page "$(win "$pages/vgresource_page.js")" --screenshot "$(win "$out/vgresource.png")"
  [ $status -eq 0 ] || fail "exit status $status"
  expect "control window: 640x480, class Static, visible"
  expect "done: 0"
  # PNG signature, then the header's width and height (640 x 480).
  [ "$(od -An -tx1 -N8 "$out/vgresource.png" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "no PNG"
  [ "$(od -An -tx1 -j16 -N8 "$out/vgresource.png" | tr -d ' ')" = 00000280000001e0 ] || fail "PNG not 640x480"
  ;;
atl-created)
  # No parameters: Wine's container makes the control from the ProgID itself.
  regsvr32
  host --size 320x240
  [ $status -eq 0 ] || fail "exit status $status"
  expect "control window: 320x240, class Static, visible"
  ;;
script-error)
  regsvr32
  host --page "$(win "$pages/vgresource_out_of_range.js")"
  [ $status -eq 2 ] || fail "exit status $status, not the script's failure"
  expect "script error: line 2"
  ;;
cscript)
  regsvr32
  timeout 90 "$wine" cscript //nologo "$(win "$pages/vgresource_cscript.js")" >"$out/$case_name.log" 2>&1 ||
    fail "cscript failed"
  expect "^mode 0"
  ;;
unregistered)
  regsvr32
  regsvr32 /u
  host
  [ $status -eq 3 ] || fail "exit status $status"
  expect "cannot embed VGRESOURCE.VGResourceCtrl.1"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
