#!/usr/bin/env bash
# A newcomer plays a round: the real client in a real X window (Xvfb) against the real
# practice server with a fresh database, driven with real X events (xdotool). Types a
# mobile number and Return, the one-time code from the server's log and Return, a
# nickname and Return, clicks "Create Game" and the picker's first slot, waits for the
# bots and the deal, and then for the round's end (the server plays each turn for the
# idle player when its time is up). Screenshots: home, the dealt table, mid-round and
# the round's end. Checks: the account holds the nickname, the round was settled in the
# store, both programs exit 0 on SIGTERM, no sanitizer report.
# Usage: newcomer_round_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
lib=$here/smoke_lib.sh
# shellcheck source=smoke_lib.sh
source "$lib"
smoke_begin "$1" "$2"

mobile=09175550123
nickname=Newbie7
round_wait_s=${NEWCOMER_ROUND_WAIT_S:-240}   # bound on a round of idle turns and bot turns
turn_s=6   # the server plays the idle player's turns when they run out: short ones keep the round short

must_start_practice_server --bot-wait-ms 500 --turn-seconds "$turn_s"

db() { sqlite3 -batch -noheader "$work/practice.db" "$1" 2>/dev/null; }

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; port=$4; mobile=$5; nickname=$6; round_wait_s=$7; source "$8"
  shot() { import -window root "$shots/$1" 2>/dev/null; }
  db() { sqlite3 -batch -noheader "$work/practice.db" "$1" 2>/dev/null; }
  "$build/korvane" --server 127.0.0.1:$port --log-level 4 2>"$work/client.log" &
  pid=$!
  finish() { kill -TERM $pid; wait $pid; echo "exit=$?" >>"$work/client.log"; exit "$1"; }
  # The mobile screen is up once the client logs the end of its start-up.
  await_client_window "$work/client.log" $pid || finish 1
  sleep 0.5
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  xdotool type --delay 60 "$mobile"
  xdotool key Return
  read_one_time_code "$work/server.log" || finish 1
  # Each wait polls for the "screen N drawn" line the client logs (bounded at 60 s).
  screen() { for _ in $(seq 300); do grep -q "screen $1 drawn" "$work/client.log" && return 0; sleep 0.2; done; return 1; }
  screen 6 || echo "no code screen"   # one-time code entry
  sleep 0.3
  shot newcomer-code.png
  xdotool type --delay 60 "$code"
  xdotool key Return
  screen 4 || echo "no nickname screen"
  sleep 0.3
  xdotool type --delay 60 "$nickname"
  xdotool key Return
  for _ in $(seq 50); do [ "$(db "SELECT nickname FROM accounts")" = "$nickname" ] && break; sleep 0.2; done
  sleep 6   # the sign-in notices (10 s at most) fade from home
  shot newcomer-home.png
  # "Create Game" stands right of the window centre, then the picker shows its slots.
  xdotool mousemove --window "$wid" 691 380 click 1
  screen 13 || echo "no picker"
  sleep 0.3
  shot newcomer-picker.png
  xdotool mousemove --window "$wid" 640 380 click 1
  for _ in $(seq 50); do grep -q "the game starts" "$work/server.log" && break; sleep 0.2; done
  grep -q "the game starts" "$work/server.log" || { echo "no game started"; finish 1; }
  sleep 9   # the deal animation (at most 8 s) and the first turn
  shot newcomer-dealt.png
  sleep 12   # two idle turns and the bots between them
  shot newcomer-midround.png
  settled=""
  for _ in $(seq $((round_wait_s * 2))); do
    settled=$(db "SELECT COUNT(*) FROM transfers WHERE kind = '\''table'\''")
    [ "${settled:-0}" -gt 0 ] && break
    sleep 0.5
  done
  sleep 2
  shot newcomer-result.png
  finish 0
' _ "$work" "$shots" "$build" "$port" "$mobile" "$nickname" "$round_wait_s" "$lib"

# A round dealt meanwhile would hold the first SIGTERM up (it may finish within the
# grace): a second one stops the server at once.
kill -TERM "$server" 2>/dev/null
for _ in $(seq 20); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
kill -TERM "$server" 2>/dev/null
wait "$server"
server_status=$?
server=""

echo "server log:"; grep -v "frame" "$work/server.log" | tail -n 15
status=0
[ "$server_status" -eq 0 ] || { echo "FAIL: the server exited $server_status"; status=1; }
grep -q '^exit=0$' "$work/client.log" || { echo "FAIL: the client did not exit 0"; status=1; }
for log in "$work/client.log" "$work/server.log"; do
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$log"; then
    echo "FAIL: sanitizer report in $(basename "$log")"
    grep -A20 -E 'ERROR: AddressSanitizer|runtime error:' "$log" | head -40; status=1
  fi
done
# A leak whose allocation stack passes through our sources or our binaries is ours; the
# system libraries' own are not (see play_smoke.sh).
. "$here/leak_check.sh"
ours=$(our_leaks "$work/client.log" "$work/server.log")
[ -z "$ours" ] || { echo "FAIL: leaks through our code:"; echo -e "$ours" | head -40; status=1; }

account=$(db "SELECT user_id || '|' || mobile || '|' || nickname FROM accounts")
echo "account: $account"
user=${account%%|*}
[ "${account#*|}" = "$mobile|$nickname" ] || { echo "FAIL: no account for $mobile named $nickname"; status=1; }
settlement=$(db "SELECT from_user || '>' || to_user || ':' || amount FROM transfers
                 WHERE kind = 'table' AND (from_user = ${user:-0} OR to_user = ${user:-0})")
echo "round settlement: ${settlement:-none}"
[ -n "$settlement" ] || { echo "FAIL: no round settled for the newcomer"; status=1; }
# The settlement moved the balance from the welcome eCoins by exactly the recorded amount.
ecoins=$(db "SELECT ecoins FROM accounts WHERE user_id = ${user:-0}")
delta=$(db "SELECT COALESCE(SUM(CASE WHEN to_user = ${user:-0} THEN amount ELSE -amount END), 0) FROM transfers
            WHERE kind = 'table' AND (from_user = ${user:-0} OR to_user = ${user:-0})")
welcome=$(db "SELECT amount FROM transfers WHERE kind = 'welcome' AND to_user = ${user:-0}")
echo "eCoins: welcome ${welcome:-?}, rounds ${delta:-?}, now ${ecoins:-?}"
[ -n "$ecoins" ] && [ -n "$welcome" ] && [ "$ecoins" -eq $((welcome + delta)) ] \
  || { echo "FAIL: the balance does not match the welcome eCoins and the round"; status=1; }
for f in newcomer-home.png newcomer-dealt.png newcomer-result.png; do
  [ -s "$shots/$f" ] || { echo "FAIL: no screenshot $f"; status=1; }
done
exit $status
