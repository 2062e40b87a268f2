#!/usr/bin/env bash
# Runs the real client in a real X window (Xvfb), takes a screenshot, closes it
# with SIGTERM (SDL turns it into a quit event) and checks: exit status 0, no
# sanitizer report, a screenshot, and the pacing's ceiling: the loop never runs
# faster than about 60 iterations a second. There is no floor: how fast a busy
# machine draws is a benchmark figure, not a pass or a fail.
# Usage: play_smoke.sh BUILD_DIR SCREENSHOT_PNG   (SMOKE_SECONDS overrides the run time)
set -u
build=$1
shot=$2
here=$(cd "$(dirname "$0")" && pwd)
seconds=${SMOKE_SECONDS:-20}
cd "$build" || exit 1
# What is tested is the real X window, whatever the caller's shell exports.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset SDL_RENDER_DRIVER
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Port 9 on loopback has no server: the client shows its connecting screen.
# In a sanitizer build a leak alone does not change the exit status: the leaks of
# the system's libraries that SDL loads and unloads (X11, D-Bus, drivers) are not
# ours, so the report is read below and only leaks through our code fail the test.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  ./korvane --server 127.0.0.1:9 --log-level 4 2>"$0" &
  pid=$!
  sleep "$2"
  import -window root "$1" 2>/dev/null
  kill -TERM $pid
  wait $pid
  echo "exit=$?" >>"$0"
' "$log" "$shot" "$seconds"
grep -v -E 'loadFromFile|IMG_Load .* load ok|^ALSA lib' "$log" | tail -8
status=0
grep -q '^exit=0$' "$log" || { echo "FAIL: the client did not exit 0"; status=1; }
if grep -q -E 'ERROR: AddressSanitizer|runtime error:|ThreadSanitizer' "$log"; then
  echo "FAIL: sanitizer report"; status=1
fi
# A leak whose allocation stack passes through our sources or our binary is ours.
. "$here/leak_check.sh"
ours=$(our_leaks "$log")
if [ -n "$ours" ]; then
  echo "FAIL: leaks through the client's code:"; echo -e "$ours" | head -40; status=1
elif grep -q 'LeakSanitizer: detected memory leaks' "$log"; then
  echo "note: leaks reported only in system libraries: $(grep -c '^\(Direct\|Indirect\) leak' "$log") blocks"
fi
# The pacing's ceiling over the last three windows: load can only slow the loop, so
# a mean above 60 (with a margin for the window's edges) is a fault on any machine.
high=72
rates=$(grep -o 'pacing: [0-9]* iterations' "$log" | awk '{print $2}' | tail -n 3)
echo "iterations per second, last windows: $(echo $rates)"
if [ -z "$rates" ]; then
  echo "FAIL: no pacing lines"; status=1
else
  mean=$(echo "$rates" | awk '{s += $1; n++} END {printf "%d", s / n}')
  if [ "$mean" -gt "$high" ]; then echo "FAIL: $mean iterations per second"; status=1; fi
fi
[ -s "$shot" ] || { echo "FAIL: no screenshot"; status=1; }
exit $status
