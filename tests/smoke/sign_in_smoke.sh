#!/usr/bin/env bash
# Signs in with the real client in a real X window (Xvfb) against a scripted
# loopback server, typing and clicking with real X events (xdotool): the mobile
# number and Return, the one-time code and Return, then on the home screen a click
# on "Create Game" and one on the picker's first slot. Checks what the server
# received (F1/00 with the number, F1/06 with 1234, F1/03 for table type 0), the
# token file the sign-in wrote, and a clean exit.
# Usage: sign_in_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
build=$(cd "$1" && pwd)
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/res" "$work/res"
cd "$work" || exit 1
# What is tested is the real X window, whatever the caller's shell exports.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset SDL_RENDER_DRIVER
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0

/usr/bin/python3 "$here/sign_in_responder.py" "$work/port" "$work/server.log" 100 &
responder=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port" 2>/dev/null)
[ -n "$port" ] || { echo "FAIL: the responder did not start"; exit 1; }

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; port=$4; source "$5"
  "$build/korvane" --server 127.0.0.1:$port --log-level 4 2>"$work/client.log" &
  pid=$!
  # The mobile screen is up once the client logs the end of its start-up.
  await_client_window "$work/client.log" $pid || { kill -TERM $pid; exit 1; }
  for _ in $(seq 100); do grep -q connected "$work/server.log" 2>/dev/null && break; sleep 0.2; done
  sleep 0.5
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  xdotool type --delay 60 09171234567
  import -window root "$shots/xvfb_mobile_entry.png" 2>/dev/null
  xdotool key Return
  # Each wait polls for the "screen N drawn" line the client logs (bounded at 60 s).
  screen() { for _ in $(seq 300); do grep -q "screen $1 drawn" "$work/client.log" && return 0; sleep 0.2; done; return 1; }
  screen 6 || echo "no code screen"   # one-time code entry
  sleep 0.3
  xdotool type --delay 60 1234
  xdotool key Return
  screen 10 || echo "no home screen"
  sleep 1
  import -window root "$shots/xvfb_home.png" 2>/dev/null
  # "Create Game" stands right of the window centre, then the picker shows one slot in the middle.
  xdotool mousemove --window "$wid" 691 380 click 1
  screen 13 || echo "no picker"
  sleep 0.3
  xdotool mousemove --window "$wid" 640 380 click 1
  for _ in $(seq 25); do grep -q "^F1/03" "$work/server.log" && break; sleep 0.2; done
  import -window root "$shots/xvfb_after_pick.png" 2>/dev/null
  kill -TERM $pid
  wait $pid
  echo "exit=$?" >>"$work/client.log"
' _ "$work" "$shots" "$build" "$port" "$here/smoke_lib.sh"
kill "$responder" 2>/dev/null
wait "$responder" 2>/dev/null

echo "server received:"; cut -c1-60 "$work/server.log"
status=0
grep -q '^exit=0$' "$work/client.log" || { echo "FAIL: the client did not exit 0"; status=1; }
if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$work/client.log"; then
  echo "FAIL: sanitizer report"; grep -A20 -E 'ERROR: AddressSanitizer|runtime error:' "$work/client.log" | head -40; status=1
fi
# A leak whose allocation stack passes through our sources or our binary is ours; the
# system libraries' own are not (see play_smoke.sh).
. "$here/leak_check.sh"
ours=$(our_leaks "$work/client.log")
[ -z "$ours" ] || { echo "FAIL: leaks through the client's code:"; echo -e "$ours" | head -40; status=1; }
# F1/00: the typed number at bytes 7.. of a 20-byte frame.
mobile_hex=$(printf '%s' 09171234567 | od -An -tx1 | tr -d ' \n')
grep -q "^F1/00 c1001400f10000${mobile_hex}00" "$work/server.log" || { echo "FAIL: no F1/00 with the number"; status=1; }
# F1/06: 1234 as a little-endian int32 at byte 8.
grep -q "^F1/06 c1000c00f1000600d2040000" "$work/server.log" || { echo "FAIL: no F1/06 with 1234"; status=1; }
# F1/03 from the first picker slot: mode 1, key 0, flag 1.
grep -q "^F1/03 c1001000f10003010001" "$work/server.log" || { echo "FAIL: no table request from the picker"; status=1; }
[ "$(cat "$work/token" 2>/dev/null)" = "SmokeTestToken0123456789abcdefgh" ] || { echo "FAIL: no token file"; status=1; }
exit $status
