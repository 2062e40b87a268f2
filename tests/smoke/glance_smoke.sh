#!/usr/bin/env bash
# What a newcomer reads, in the real client under a real window manager (Xvfb and
# openbox) against the real practice server with a fresh database, driven with real X
# events (xdotool): a mobile number too short and a nickname too short each say why
# beside their field and keep the text; a nickname the server refuses keeps its text;
# the picker shows each table type's entry and stake; a new table's dealt round shows
# no crown on any plate (nobody has won there yet). Every check reads the window's own
# screenshot (import -window), by colour in the places the layout puts things.
# Usage: glance_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
lib=$here/smoke_lib.sh
# shellcheck source=smoke_lib.sh
source "$lib"
smoke_begin "$1" "$2"
must_start_practice_server --bot-wait-ms 500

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
  # Bounded: --sync waits for the window manager, which may never say so.
  timeout 5 xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
  # A number four digits long: refused beside the field, kept for the rest.
  xdotool type --delay 60 0917
  xdotool key Return
  shot glance-mobile-short.png
  xdotool type --delay 60 5550123
  xdotool key Return
  read_one_time_code "$work/server.log" || finish 1
  screen 6 || echo "no code screen"
  sleep 0.3
  xdotool type --delay 60 "$code"
  xdotool key Return
  screen 4 || echo "no nickname screen"
  sleep 0.3
  # Two letters: refused beside the field. Then "Al x": the nickname rule (the same on
  # both sides) refuses the space beside the field, and the text stays to be mended.
  xdotool type --delay 60 Al
  xdotool key Return
  shot glance-nickname-short.png
  xdotool type --delay 60 " x"
  xdotool key Return
  # The picture of the refused text (the client refuses it beside the field; a refusal
  # by the server would show in the top row for 5 s: bounded poll, not a check).
  for _ in $(seq 30); do
    import -window "$wid" "$shots/glance-nickname-refused.png" 2>/dev/null
    n=$(convert "$shots/glance-nickname-refused.png" -crop 600x40+340+0 +repage \
          -fx "r>0.78 && g>0.62 && b<0.35" -format "%[fx:round(mean*w*h)]" info: 2>/dev/null)
    [ "${n:-0}" -gt 50 ] && break
    sleep 0.2
  done
  xdotool key BackSpace BackSpace
  xdotool type --delay 60 ice7
  xdotool key Return
  screen 10 || echo "no home screen"
  sleep 1
  # "Create Game" stands right of the window centre; the picker then shows the prices.
  xdotool mousemove --window "$wid" 691 380 click 1
  screen 13 || echo "no picker"
  shot glance-picker.png
  xdotool mousemove --window "$wid" 640 380 click 1
  for _ in $(seq 50); do grep -q "the game starts" "$work/server.log" && break; sleep 0.2; done
  grep -q "the game starts" "$work/server.log" || { echo "no game started"; finish 1; }
  # The deal (at most 8 s) lands; the plates show, with no crown.
  for _ in $(seq 60); do grep -q "screen 21 drawn" "$work/client.log" && break; sleep 0.2; done
  sleep 9
  shot glance-dealt.png
  finish 0
' _ "$work" "$shots" "$build" "$port" "$lib"
xvfb_status=$?

kill -TERM "$server" 2>/dev/null
wait "$server"
server=""

status=0
[ "$xvfb_status" -eq 0 ] || { echo "FAIL: the X session ended with $xvfb_status"; status=1; }
grep -q '^exit=0$' "$work/client.log" || { echo "FAIL: the client did not exit 0"; status=1; }
for log in "$work/client.log" "$work/server.log"; do
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$log"; then
    echo "FAIL: sanitizer report in $(basename "$log")"; status=1
  fi
done
geometry=$(cat "$work/geometry" 2>/dev/null)
[ "$geometry" = "1280x760" ] || { echo "FAIL: the window is $geometry, not 1280x760"; status=1; }
# "Al x" was refused: a nickname is set once, and the one set is the mended "Alice7".
nick=$(sqlite3 -batch -noheader "$work/practice.db" "SELECT nickname FROM accounts" 2>/dev/null)
[ "$nick" = "Alice7" ] || { echo "FAIL: the account's nickname is '$nick', not the mended Alice7"; status=1; }

# Pixels of a colour in a rectangle of a screenshot (ImageMagick's -fx gives 1 for a match).
count() {  # file WxH+X+Y expression
  convert "$shots/$1" -crop "$2" +repage -fx "$3" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
hint='r>0.9 && g>0.5 && g<0.8 && b>0.3 && b<0.63'   # the orange of a field's reason
gold='r>0.78 && g>0.62 && b<0.35'                    # gold text: prices, a crowned name, the crown
white='r>0.9 && g>0.9 && b>0.9'
check() {  # what file rect expression min max
  local n
  n=$(count "$2" "$3" "$4")
  if [ "${n:-0}" -lt "$5" ] || [ "${n:-0}" -gt "$6" ]; then
    echo "FAIL: $1: $n pixels (wanted $5..$6) in $3 of $2"; status=1
  else
    echo "ok: $1 ($n pixels)"
  fi
}
for f in glance-mobile-short.png glance-nickname-short.png glance-nickname-refused.png glance-picker.png \
         glance-dealt.png; do
  [ -s "$shots/$f" ] || { echo "FAIL: no screenshot $f"; status=1; }
done
# The forms' first field is 436 x 56 around (640, 120); its reason stands right of it.
check "a short number says why beside its field" glance-mobile-short.png 400x60+862+90 "$hint" 150 100000
check "a short nickname says why beside its field" glance-nickname-short.png 400x60+862+90 "$hint" 150 100000
n=$(count glance-nickname-refused.png 600x40+340+0 "$gold")
[ "${n:-0}" -gt 50 ] && echo "ok: the server's refusal was caught on screen" \
  || echo "note: the server's refusal (5 s) was not caught on screen"
# Right of where an empty field's caret stands: the kept "l x" (its anti-aliased strokes
# too, so the count does not hang on the caret's blink).
light='r>0.6 && g>0.6 && b>0.6'
check "the refused nickname keeps its text" glance-nickname-refused.png 70x30+450+105 "$light" 30 100000
# Three, four or five slots stand round the middle; each has its price line under it.
check "the picker shows entry and stake" glance-picker.png 1280x40+0+505 "$gold" 400 100000
# The plates' name areas: own (under the table), top left, top right. No gold: no crown
# and no crowned (gold) name on any seat of a new table.
check "no crown by the own name" glance-dealt.png 110x40+496+528 "$gold" 0 0
check "no crown by the left name" glance-dealt.png 130x38+22+8 "$gold" 0 0
check "no crown by the right name" glance-dealt.png 130x38+968+8 "$gold" 0 0
check "the plates are drawn" glance-dealt.png 300x45+490+528 "$white" 30 100000
exit $status
