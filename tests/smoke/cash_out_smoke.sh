#!/usr/bin/env bash
# Money asks first, in the real client under a real window manager (Xvfb and openbox)
# against the real practice server with a fresh database, driven with real X events
# (xdotool): a newcomer signs in, opens Cash Out, types an e-wallet number, Tab, an
# amount and Return. The question shows the amount and the number; Cancel sends nothing,
# and the server's database still holds the whole balance and no cash-out. Then the
# form's Cash Out button and the question's yes send it once (the control: the same
# clicks do reach the server). Checked in the database and on the window's screenshots.
# Usage: cash_out_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
lib=$here/smoke_lib.sh
# shellcheck source=smoke_lib.sh
source "$lib"
smoke_begin "$1" "$2"
must_start_practice_server

db() { sqlite3 -batch -noheader "$work/practice.db" "$1" 2>/dev/null; }

# A screen larger than the window, so the client keeps its 1280 x 760 at 1x under the
# window manager's frame and window coordinates are canvas coordinates.
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; port=$4; source "$5"
  start_window_manager "$work" || exit 1
  "$build/korvane" --server 127.0.0.1:$port --log-level 4 2>"$work/client.log" &
  pid=$!
  finish() { kill -TERM $pid; wait $pid; echo "exit=$?" >>"$work/client.log"; exit "$1"; }
  await_client_window "$work/client.log" $pid || finish 1
  xdotool getwindowgeometry "$wid" | sed -n "s/.*Geometry: //p" >"$work/geometry"
  shot() { sleep 0.6; import -window "$wid" "$shots/$1" 2>/dev/null; }
  screen() { for _ in $(seq 300); do grep -q "screen $1 drawn" "$work/client.log" && return 0; sleep 0.2; done; return 1; }
  click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.4; }
  timeout 5 xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
  xdotool type --delay 60 09175550123
  xdotool key Return
  read_one_time_code "$work/server.log" || finish 1
  screen 6 || echo "no code screen"
  sleep 0.3
  xdotool type --delay 60 "$code"
  xdotool key Return
  screen 4 || echo "no nickname screen"
  sleep 0.3
  xdotool type --delay 60 Cashy7
  xdotool key Return
  screen 10 || { echo "no home screen"; finish 1; }
  sleep 1
  # "Cash Out" is the third of the home buttons.
  click 987 380
  screen 24 || { echo "no cash-out screen"; finish 1; }
  sleep 0.3
  xdotool type --delay 60 09181234567
  xdotool key Tab
  xdotool type --delay 60 500
  xdotool key Return
  shot cash-out-asked.png
  # The question'"'"'s Cancel (the left of its two buttons).
  click 520 457
  shot cash-out-cancelled.png
  sleep 1
  # The one account and the cash-outs on record, before anything else is clicked.
  echo "after-cancel $(sqlite3 -batch -noheader "$work/practice.db" "SELECT ecoins FROM accounts") $(sqlite3 -batch -noheader "$work/practice.db" "SELECT COUNT(*) FROM cashouts")" >>"$work/steps"
  # The form kept its text: its own Cash Out button asks again, and the yes sends.
  click 640 276
  click 760 457
  for _ in $(seq 50); do grep -q "cashed out 500" "$work/server.log" && break; sleep 0.2; done
  shot cash-out-sent.png
  finish 0
' _ "$work" "$shots" "$build" "$port" "$lib"
xvfb_status=$?

kill -TERM "$server" 2>/dev/null
wait "$server"
server=""

status=0
[ "$xvfb_status" -eq 0 ] || { echo "FAIL: the X session ended with $xvfb_status"; status=1; }
grep -q '^exit=0$' "$work/client.log" || { echo "FAIL: the client did not exit 0"; status=1; }
geometry=$(cat "$work/geometry" 2>/dev/null)
[ "$geometry" = "1280x760" ] || { echo "FAIL: the window is $geometry, not 1280x760"; status=1; }
for log in "$work/client.log" "$work/server.log"; do
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$log"; then
    echo "FAIL: sanitizer report in $(basename "$log")"; status=1
  fi
done

# Cancelled: the wallet untouched and nothing recorded; confirmed: once, 500 less.
after_cancel=$(sed -n 's/^after-cancel //p' "$work/steps" 2>/dev/null)
[ "$after_cancel" = "1000 0" ] && echo "ok: cancelled, the wallet holds 1000 and no cash-out is recorded" \
  || { echo "FAIL: after Cancel the database says '$after_cancel' (balance, cash-outs), not '1000 0'"; status=1; }
final=$(db "SELECT ecoins FROM accounts")
count=$(db "SELECT COUNT(*) FROM cashouts")
[ "$final $count" = "500 1" ] && echo "ok: confirmed, one cash-out of 500 left 500" \
  || { echo "FAIL: after the yes the database says '$final $count', not '500 1'"; status=1; }
n=$(grep -c "cashed out" "$work/server.log")
[ "$n" -eq 1 ] || { echo "FAIL: the server logged $n cash-outs, not 1"; status=1; }

# The question on screen: its gold title and the two buttons' green over the dimmed form.
count() {  # file WxH+X+Y expression
  convert "$shots/$1" -crop "$2" +repage -fx "$3" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
check() {  # what file rect expression min max
  local n
  n=$(count "$2" "$3" "$4")
  if [ "${n:-0}" -lt "$5" ] || [ "${n:-0}" -gt "$6" ]; then
    echo "FAIL: $1: $n pixels (wanted $5..$6) in $3 of $2"; status=1
  else
    echo "ok: $1 ($n pixels)"
  fi
}
gold='r>0.78 && g>0.62 && b<0.35'
green='g>0.3 && g>r*1.4 && g>b*1.4'
for f in cash-out-asked.png cash-out-cancelled.png cash-out-sent.png; do
  [ -s "$shots/$f" ] || { echo "FAIL: no screenshot $f"; status=1; }
done
check "the question's title" cash-out-asked.png 400x40+440+274 "$gold" 200 100000
check "the question's buttons" cash-out-asked.png 440x50+420+432 "$green" 3000 100000
check "no question after Cancel" cash-out-cancelled.png 440x50+420+432 "$green" 0 200
exit $status
