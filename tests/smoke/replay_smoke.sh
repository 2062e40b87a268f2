#!/usr/bin/env bash
# The real client plays a recorded session in a real X window (Xvfb): a session is
# recorded by the replay tests' recorder case (KORVANE_REPLAY_SAMPLE keeps its file),
# then `korvane --replay FILE` runs with real key presses (8x, three turns on), a
# screenshot is taken and Escape closes it. Checks: exit status 0, no sanitizer
# report; and a file that is not a replay gives its message and exit status 1.
# Usage: replay_smoke.sh BUILD_DIR SCREENSHOT_PNG
set -u
build=$(cd "$1" && pwd)
shot=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$work/session.kvr"
(cd "$work" && KORVANE_REPLAY_SAMPLE="$sample" "$build/tests/test_replay" \
   --gtest_filter='RecorderTest.ASessionIsRecordedWholeAndKeepsNoTokenOrCode' >/dev/null) \
  || { echo "FAIL: could not record a session"; exit 1; }
status=0

echo "not a replay" >"$work/bad.kvr"
(cd "$build" && ./korvane --replay "$work/bad.kvr" >"$work/bad.log" 2>&1)
bad=$?
[ "$bad" = 1 ] || { echo "FAIL: a bad file exited $bad, not 1"; status=1; }
grep -q "bad.kvr: not a replay file" "$work/bad.log" || { echo "FAIL: no message for a bad file"; cat "$work/bad.log"; status=1; }

export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0
log="$work/run.log"
cd "$build" || exit 1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  ./korvane --replay "$2" --log-level 4 2>"$0" &
  pid=$!
  sleep 5
  xdotool key bracketright bracketright bracketright
  sleep 3
  xdotool key Right Right Right
  sleep 2
  import -window root "$1" 2>/dev/null
  xdotool key Escape
  for i in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
  kill -TERM $pid 2>/dev/null
  wait $pid
  echo "exit=$?" >>"$0"
' "$log" "$shot" "$sample"
grep -q '^exit=0$' "$log" || { echo "FAIL: the replay did not exit 0"; tail -5 "$log"; status=1; }
if grep -q -E 'ERROR: AddressSanitizer|runtime error:|ThreadSanitizer' "$log"; then
  echo "FAIL: sanitizer report"; status=1
fi
[ -s "$shot" ] || { echo "FAIL: no screenshot"; status=1; }
exit $status
