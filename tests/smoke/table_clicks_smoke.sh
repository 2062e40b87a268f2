#!/usr/bin/env bash
# Clicks at the table do what they look like, in the real client under a real window
# manager (Xvfb and openbox), driven with real X events (xdotool), against a scripted
# server that seats the player at a running table (table_clicks_responder.py: a meld
# at each seat, a king on each pile, six cards in the hand, the own turn):
#   - one card picked and a click on the bare felt: nothing is sent, a notice in the
#     top row says where cards go, and the card stays picked (its tint on the window);
#   - a click on the own pile then discards that very card (F3/01 3 of clubs);
#   - a card picked and a click on the right seat's folded meld lays it off there
#     (F3/04 owner 1, meld 6, the 9 of diamonds);
#   - three cards picked: the "New meld" place shows beside the own meld, and a click
#     on it lays them as a meld in the order picked (F3/03);
#   - the 7 of spades dragged onto the own pile is discarded (F3/01).
# The window is at 1x under a screen larger than it, so window points are canvas points.
# Usage: table_clicks_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
lib=$here/smoke_lib.sh
# shellcheck source=smoke_lib.sh
source "$lib"
smoke_begin "$1" "$2"

/usr/bin/python3 "$here/table_clicks_responder.py" "$work/port" "$work/server.log" 150 &
responder=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port" 2>/dev/null)
[ -n "$port" ] || { echo "FAIL: the responder did not start"; exit 1; }

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; port=$4; source "$5"
  start_window_manager "$work" || exit 1
  "$build/korvane" --server 127.0.0.1:$port --log-level 4 2>"$work/client.log" &
  pid=$!
  finish() { kill -TERM $pid; wait $pid; echo "exit=$?" >>"$work/client.log"; exit "$1"; }
  await_client_window "$work/client.log" $pid || finish 1
  for _ in $(seq 100); do grep -q connected "$work/server.log" 2>/dev/null && break; sleep 0.2; done
  screen() { for _ in $(seq 300); do grep -q "screen $1 drawn" "$work/client.log" && return 0; sleep 0.2; done; return 1; }
  # Each play the client sends, awaited in the responder log (bounded).
  sent() { for _ in $(seq 50); do [ "$(grep -c "^$1 " "$work/server.log")" -ge "$2" ] && return 0; sleep 0.2; done; return 1; }
  shot() { sleep 0.6; import -window "$wid" "$shots/$1" 2>/dev/null; }
  click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.4; }
  timeout 5 xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
  xdotool type --delay 60 09171234567
  xdotool key Return
  screen 6 || echo "no code screen"
  sleep 0.3
  xdotool type --delay 60 1234
  xdotool key Return
  screen 21 || echo "no table screen"
  sleep 3.5   # the melds come to rest and fold
  shot table-clicks-start.png
  # The hand row: 3, 4, 5 of clubs, 9 of diamonds, 9 of hearts, 7 of spades.
  click 409 662          # the 3 of clubs
  click 780 300          # the bare felt
  shot table-clicks-refused.png
  click 899 401          # the own pile (the king of hearts)
  sent F3/01 1 || echo "no discard sent"
  click 640 662          # the 9 of diamonds
  click 900 108          # the right seat'"'"'s folded meld
  sent F3/04 1 || echo "no lay-off sent"
  for x in 486 563 717; do click $x 662; done   # 4 and 5 of clubs, 9 of hearts
  xdotool mousemove --window "$wid" 20 740
  shot table-clicks-new-meld-place.png
  click 562 417          # the "New meld" place
  sent F3/03 1 || echo "no meld sent"
  # The 7 of spades dragged onto the own pile.
  xdotool mousemove --window "$wid" 794 662 mousedown 1
  sleep 0.3
  xdotool mousemove --window "$wid" 850 520
  sleep 0.1
  xdotool mousemove --window "$wid" 899 401
  sleep 0.2
  xdotool mouseup 1
  sent F3/01 2 || echo "no discard by drag sent"
  shot table-clicks-end.png
  finish 0
' _ "$work" "$shots" "$build" "$port" "$lib"
wait "$responder" 2>/dev/null

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }
plays=$(grep "^F3/" "$work/server.log" | cut -c1-5 | tr "\n" " ")
check "the plays in order: discard, lay-off, meld, discard ($plays)" '[ "$plays" = "F3/01 F3/04 F3/03 F3/01 " ]'
# Frames as hex: byte 7 starts at character 14 of the hex (after "OP/SUB ").
body() { grep "^$1 " "$work/server.log" | sed -n "$2p" | cut -d" " -f2 | cut -c15-; }
check "the refused felt click kept the 3 of clubs, which the own pile then discarded" '[ "$(body F3/01 1 | cut -c1-4)" = "0103" ]'
check "the lay-off went to the right seat's meld 6 with the 9 of diamonds" '[ "$(body F3/04 1 | cut -c1-10)" = "0106010209" ]'
check "the New meld place laid the 4 and 5 of clubs and the 9 of hearts" '[ "$(body F3/03 1 | cut -c1-14)" = "03010401050309" ]'
check "the 7 of spades dragged onto the own pile was discarded" '[ "$(body F3/01 2 | cut -c1-4)" = "0407" ]'
# The pictures: the notice in the top row (gold text, none before), the picked card grey.
gold() { convert "$1" -crop 560x22+360+3 +repage txt:- 2>/dev/null |
  sed -n "s/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p" | awk '$1>180 && $2>140 && $3<120 {n++} END {print n+0}'; }
red() { convert "$1" -format "%[fx:int(255*p{$2}.r)]" info: 2>/dev/null; }
check "no notice before the refused click" '[ "$(gold "$shots/table-clicks-start.png")" -lt 50 ]'
check "the refused click's notice in the top row" '[ "$(gold "$shots/table-clicks-refused.png")" -gt 300 ]'
check "the 3 of clubs still picked (tinted) after the refused click" '[ "$(red "$shots/table-clicks-refused.png" 385,660)" -lt 200 ]'
check "the 3 of clubs white before it was picked" '[ "$(red "$shots/table-clicks-start.png" 385,660)" -gt 230 ]'
# The New meld place: its gold edge beside the own meld, on the felt.
edge() { convert "$1" -crop 10x1+494+417 +repage txt:- 2>/dev/null |
  sed -n "s/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p" | awk '$1>180 && $2>150 && $3<120 {n++} END {print n+0}'; }
check "no New meld place before cards are picked" '[ "$(edge "$shots/table-clicks-start.png")" -eq 0 ]'
check "the New meld place shows beside the own meld" '[ "$(edge "$shots/table-clicks-new-meld-place.png")" -ge 1 ]'
check "the client ended cleanly" 'grep -q "^exit=0" "$work/client.log"'
if [ $fail -ne 0 ]; then
  echo "---- responder log"; cut -c1-80 "$work/server.log"
  echo "---- client log"; grep -v pacing "$work/client.log" | tail -20
fi
exit $fail
