#!/usr/bin/env bash
# The real client plays a recorded session in a real X window (Xvfb with a window
# manager), and what it shows is checked on the screenshots: card faces in the hand row
# and both opponents' plates (picture_check.sh).
#
#   1. A file that is not a replay gives its message and exit status 1.
#   2. `korvane --replay FILE`: three turns on with real key presses, a screenshot of the
#      replay's window, then Escape closes it with exit status 0.
#   3. From the Replays list: the real client against the real practice server, signed in
#      with real keys (the one-time code from the server's log), Replays on the home
#      screen, a click on the session's row. The session plays in the client's own window
#      (no process is started for it); three turns on, a screenshot, Escape back to the
#      list, Escape home: still signed in, and the server's log has no new sign-in.
#      A damaged file of the same folder is listed with its reason (a screenshot).
#
# The session is recorded by the replay tests' recorder case (KORVANE_REPLAY_SAMPLE
# keeps its file). Every wait polls a log line or a window, bounded. The programs append
# to their logs (2>>), so the lines this script adds are never written over.
# Usage: replay_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
build=$(cd "$1" && pwd)
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
sample="$work/session.kvr"
(cd "$work" && KORVANE_REPLAY_SAMPLE="$sample" "$build/tests/test_replay" \
   --gtest_filter='RecorderTest.ASessionIsRecordedWholeAndKeepsNoTokenOrCode' >/dev/null) \
  || { echo "FAIL: could not record a session"; exit 1; }
status=0

# 1. Not a replay.
echo "not a replay" >"$work/bad.kvr"
(cd "$build" && ./korvane --replay "$work/bad.kvr" >"$work/bad.log" 2>&1)
bad=$?
[ "$bad" = 1 ] || { echo "FAIL: a bad file exited $bad, not 1"; status=1; }
grep -q "bad.kvr: not a replay file" "$work/bad.log" || { echo "FAIL: no message for a bad file"; cat "$work/bad.log"; status=1; }

# What is tested is the real X window, whatever the caller's shell exports.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset SDL_RENDER_DRIVER
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0

# The session's folder for the list: the session and a damaged file.
mkdir -p "$work/data/replays"
cp "$sample" "$work/data/replays/20990101-000000-Club.kvr"
printf 'KVRP\001\000\000\000garbage that is no record' >"$work/data/replays/20000101-000000-Broken.kvr"

. "$here/smoke_lib.sh"
start_practice_server "$build" "$work" --show-codes || { echo "FAIL: the server did not start"; cat "$work/server.log"; exit 1; }

cd "$build" || exit 1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; port=$4; sample=$5
  . "$6/smoke_lib.sh"
  openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager is up once it names itself on the root window.
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  window() {   # the id of the first window whose title matches $1, waited for (bounded)
    local id=""
    for _ in $(seq 150); do id=$(xdotool search --name "$1" 2>/dev/null | head -n 1); [ -n "$id" ] && break; sleep 0.2; done
    echo "$id"
  }
  logged() {   # waits for a line in a log (bounded)
    for _ in $(seq 300); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.2; done; return 1
  }
  at() {   # the window point over a canvas point of a window showing a canvas of height $4
    xdotool getwindowgeometry "$1" | awk -v x="$2" -v y="$3" -v ch="$4" "/Geometry/ { split(\$2, g, \"x\");
      s = g[1] / 1280; if (g[2] / ch < s) s = g[2] / ch;
      printf \"%d %d\", (g[1] - 1280 * s) / 2 + x * s, (g[2] - ch * s) / 2 + y * s }"
  }
  # Three turns on from the start, then a screenshot of the window.
  play_and_shoot() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.5
    xdotool key Right Right Right
    sleep 1.5
    import -window "$1" "$2" 2>/dev/null
  }

  # 2. korvane --replay FILE
  ./korvane --replay "$sample" --log-level 4 2>>"$work/replay.log" &
  pid=$!
  id=$(window "Korvane replay")
  if [ -n "$id" ] && logged "$work/replay.log" "replay: playing"; then
    play_and_shoot "$id" "$shots/replay_window.png"
    xdotool key Escape
  else
    echo "no replay window" >>"$work/replay.log"
  fi
  for _ in $(seq 40); do kill -0 $pid 2>/dev/null || break; sleep 0.25; done
  kill -TERM $pid 2>/dev/null
  wait $pid
  echo "exit=$?" >>"$work/replay.log"

  # 3. From the Replays list.
  ./korvane --server 127.0.0.1:$port --data-dir "$work/data" --log-level 4 2>>"$work/client.log" &
  client=$!
  finish() { kill -TERM $client 2>/dev/null; wait $client; echo "exit=$?" >>"$work/client.log"; kill $wm 2>/dev/null; exit 0; }
  main=$(window "^Korvane$")
  [ -n "$main" ] || { echo "no client window" >>"$work/client.log"; finish; }
  logged "$work/client.log" "start-up complete" || { echo "start-up never completed" >>"$work/client.log"; finish; }
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
  sleep 0.5
  xdotool type --delay 40 09175550199
  xdotool key Return
  read_one_time_code "$work/server.log" >>"$work/client.log"
  logged "$work/client.log" "screen 6 drawn" || echo "no code screen" >>"$work/client.log"
  sleep 0.3
  xdotool type --delay 40 "$code"
  xdotool key Return
  logged "$work/client.log" "screen 4 drawn" || echo "no nickname screen" >>"$work/client.log"
  sleep 0.3
  xdotool type --delay 40 Replayer
  xdotool key Return
  logged "$work/client.log" "screen 10 drawn" || { echo "never home" >>"$work/client.log"; finish; }
  sleep 0.5
  xdotool mousemove --window "$main" $(at "$main" 640 724 760) click 1   # Replays, under the logo
  logged "$work/client.log" "screen 30 drawn" || { echo "no list" >>"$work/client.log"; finish; }
  sleep 1
  import -window "$main" "$shots/replay_list_window.png" 2>/dev/null
  signins=$(grep -c "signed in by" "$work/server.log")
  xdotool mousemove --window "$main" $(at "$main" 400 130 760) click 1
  # The session plays in the same window, on a canvas with the bar below the table.
  if logged "$work/client.log" "replay: playing .* in the client.s window"; then
    ps --ppid $client -o pid=,stat=,comm= >"$work/children.txt" 2>/dev/null
    play_and_shoot "$main" "$shots/replay_from_list.png"
    xdotool key Escape
    logged "$work/client.log" "replay: closed" || echo "no way back from the replay" >>"$work/client.log"
    sleep 0.5
    import -window "$main" "$shots/replay_list_after.png" 2>/dev/null
    # Escape again: home, still signed in, and the server saw no new sign-in.
    xdotool key Escape
    for _ in $(seq 100); do [ "$(grep -c "screen 10 drawn" "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
    [ "$(grep -c "screen 10 drawn" "$work/client.log")" -ge 2 ] || echo "never home after the replay" >>"$work/client.log"
    sleep 0.5
    import -window "$main" "$shots/home_after_replay.png" 2>/dev/null
    echo "signins_before=$signins signins_after=$(grep -c "signed in by" "$work/server.log")" >>"$work/client.log"
  else
    echo "no replay from the list" >>"$work/client.log"
  fi
  finish
' _ "$work" "$shots" "$build" "$port" "$sample" "$here"

kill -TERM "$server" 2>/dev/null
wait "$server"
server=""

for log in "$work/replay.log" "$work/client.log"; do
  grep -q '^exit=0$' "$log" || { echo "FAIL: $(basename "$log" .log) did not exit 0"; tail -5 "$log"; status=1; }
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:|ThreadSanitizer' "$log"; then
    echo "FAIL: sanitizer report in $(basename "$log")"; status=1
  fi
  grep -E "^(no |never |start-up never)" "$log" && status=1
done

. "$here/leak_check.sh"
ours=$(our_leaks "$work/replay.log" "$work/client.log" "$work/server.log")
[ -z "$ours" ] || { echo "FAIL: leaks through our code:"; echo -e "$ours" | head -40; status=1; }

. "$here/picture_check.sh"
CANVAS_HEIGHT=830
table_shows "$shots/replay_window.png" "korvane --replay" || status=1
table_shows "$shots/replay_from_list.png" "the replay started from the list" || status=1
if [ -s "$work/children.txt" ]; then
  echo "FAIL: the client started a process to play the replay:"; cat "$work/children.txt"; status=1
fi
counts=$(grep -o "^signins_before=[0-9]* signins_after=[0-9]*" "$work/client.log")
before=$(echo "$counts" | sed -n 's/^signins_before=\([0-9]*\) .*/\1/p')
after=$(echo "$counts" | sed -n 's/.*signins_after=\([0-9]*\)$/\1/p')
if [ -z "$before" ] || [ "$before" = 0 ] || [ "$before" != "$after" ]; then
  echo "FAIL: the sign-ins at the server went from '$before' to '$after' over the replay"; status=1
fi
# After the replay: the list, then home, and never a sign-in screen (mobile 1, code 6).
after_replay=$(sed -n '/replay: closed/,$p' "$work/client.log")
echo "$after_replay" | grep -q "screen 10 drawn" || { echo "FAIL: home was not drawn after the replay"; status=1; }
if echo "$after_replay" | grep -q -E "screen (1|6) drawn"; then
  echo "FAIL: the client asked to sign in again after the replay"; status=1
fi
exit $status
