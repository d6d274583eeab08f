#!/bin/sh
# Runs one page-host case of the event player control under Wine, beside
# the stand-in web server (run_with_webserver.sh gives WEBSERVER_PORT and
# WEBSERVER_REQUESTS); the prefix comes from WINEPREFIX.
#   vgmultievent_test.sh CASE WINE PAGEHOST_EXE OCX PAGES_DIR OUT_DIR
# Cases: four-events, cookie-in-no-log, refused-events, soak.
set -u
case_name=$1 wine=$2 pagehost=$3 ocx=$4 pages=$5 out=$6
mkdir -p "$out"
log="$out/$case_name.log"
win() { printf 'Z:%s' "$1" | tr / '\\'; }
fail() { echo "FAIL: $*"; echo "--- output:"; cat "$log"; exit 1; }
expect() { grep -q "$1" "$log" || fail "no line \"$1\""; }
count() { grep -c "$1" "$log"; }

requests=$(printf '%s' "$WEBSERVER_REQUESTS" | sed 's/^Z://' | tr '\\' /)
settings="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/VeltSurveillance"
# A cookie that no log may show; the stand-in server ignores its pairs.
cookie="sid=PageSecret4711"
view_width=160 view_height=120

# Wine's own messages (its err channel, on in the tests' WINEDEBUG) name the
# cause when regsvr32 fails: they are shown with its exit status.
"$wine" regsvr32 /s "$(win "$ocx")" >"$out/$case_name.regsvr32.log" 2>&1 || {
  status=$?
  echo "FAIL: regsvr32 exited with status $status; its output:"
  cat "$out/$case_name.regsvr32.log"
  exit 1
}
# No markers, and none left behind for the next case: the debug log's
# thread lives as long as its module.
markers() { rm -rf "$settings/debug" "$settings/plugins.debug" "$settings/sync_player_label" "$settings/opengl"; }
mkdir -p "$settings"
markers
trap markers EXIT

# The page as the appliance would serve it, with the server's port and the
# login cookie written into it.
page() {
  { echo "var serverPort = $WEBSERVER_PORT;"; echo "var pageCookie = \"$cookie\";"; cat "$pages/$1"; } \
    >"$out/$case_name.js"
}
limit=90
host() {
  timeout "$limit" "$wine" "$pagehost" --progid VGMULTIEVENT.VGMultiEventCtrl.1 \
    --param ViewWidth=$view_width --param ViewHeight=$view_height --deadline-ms 40000 \
    --page "$(win "$out/$case_name.js")" "$@" >"$log" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "exit status $status"
  expect "done: 0"
}
requested() { grep -l "eventId=$1&" "$requests"/request-*.txt >/dev/null 2>&1; }
no_thread_left() {
  line=$(grep '^threads: ' "$log") || fail "no thread count"
  set -- $line
  [ "$4" -le "$2" ] || fail "threads left behind: $line"
}

case $case_name in
four-events)
  page vgmultievent_four_events.js
  rm -f "$out"/playing-*
  # Handing over the eight events takes the page up to about two seconds
  # (each MPEG-4 player settles after it is made); the views then play their
  # current events for five seconds, and each asks for its next one after.
  # Three screenshots a second apart while they play.
  host --run-ms 10500 --screenshot-at "3000:$(win "$out/playing-1.png")" \
       --screenshot-at "4000:$(win "$out/playing-2.png")" --screenshot-at "5000:$(win "$out/playing-3.png")" \
       --call-at 9500:stopPlaying
  [ "$(count 'event: SearchEvent')" -eq 1 ] || fail "SearchEvent not fired once"
  [ "$(count 'event: NextEventInfo')" -eq 4 ] || fail "not one NextEventInfo per view"
  # PlayerStoped follows the page's Stop.
  sed -n '/^call: stopPlaying/,$p' "$log" | grep -q 'event: PlayerStoped' || fail "no PlayerStoped after Stop"
  for shot in 1 2 3; do
    python3 "$pages/view_frames.py" "$out/playing-$shot.png" $view_width $view_height >"$out/playing-$shot.txt" ||
      fail "screenshot $shot"
  done
  shown=$(cat "$out"/playing-[123].txt | tr '\n' ';')
  # Each view's picture moves on within one of the two seconds: on a busy
  # machine a view may show one picture for a second, the first screenshot
  # may come before playing starts and the last after the switch to the
  # next event; a view whose picture never moves fails.
  frame() { cut -d' ' -f"$1" "$out/playing-$2.txt"; }
  moved() { [ "$1" != - ] && [ "$2" != - ] && [ "$2" -gt "$1" ]; }
  for view in 1 2 3 4; do
    moved "$(frame $view 1)" "$(frame $view 2)" || moved "$(frame $view 2)" "$(frame $view 3)" ||
      fail "view $view's picture does not advance: $shown"
  done
  for event in 20 21 22 23 30 31 32 33; do
    requested $event || fail "event $event was not requested"
  done
  no_thread_left
  ;;
cookie-in-no-log)
  rm -rf "$settings/Logs"
  touch "$settings/debug" "$settings/plugins.debug"
  page vgmultievent_four_events.js
  # Torn down while it plays.
  host --run-ms 5000
  grep -q "PageSecret4711" "$requests"/request-*.txt || fail "the page's cookie never reached the server"
  grep -rq "Fire search_event event" "$settings/Logs" || fail "the control wrote no debug log"
  ls "$settings/Logs" | grep -q '^Plugins_' || fail "libvlc wrote no log"
  ! grep -rl "PageSecret4711" "$settings/Logs" "$log" || fail "the cookie is in a log"
  ;;
refused-events)
  page vgmultievent_refused_events.js
  host --run-ms 5000 --call-at 2500:nextRound
  [ "$(count 'event: SearchEvent')" -eq 2 ] || fail "not two rounds of SearchEvent"
  expect "event: PlayerStoped"
  [ -z "$(ls -A "$requests")" ] || fail "the server got requests: $(ls "$requests")"
  ;;
soak)
  # The page is opened 200 times; each time the control plays four
  # motion-JPEG events for a second and is taken down while they play.
  # What the process holds after the last time is what it held after
  # the first.
  cookie="parts=100000"
  page vgmultievent_soak.js
  limit=1500
  host --run-ms 1000 --cycles 200 --deadline-ms 1450000
  first=$(grep '^cycle 1: ' "$log") || fail "no figures after the first cycle"
  last=$(grep '^cycle 200: ' "$log") || fail "no figures after the last cycle"
  echo "$first"
  echo "$last"
  figures() { echo "$1" | tr -d ',\r' | awk '{ print $4, $6, $9 }'; }
  set -- $(figures "$first") $(figures "$last")
  [ "$4" -le "$1" ] || fail "threads left behind: $first; $last"
  [ "$5" -le "$2" ] || fail "handles left behind: $first; $last"
  [ $(($6 - $3)) -lt $((2 * 1024 * 1024)) ] || fail "private memory grew by 2 MB or more: $first; $last"
  streams=$(grep -l "player_src.cgi?eventid=5" "$requests"/request-*.txt | wc -l)
  [ "$streams" -ge 800 ] || fail "the views did not play every time: $streams stream requests"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
