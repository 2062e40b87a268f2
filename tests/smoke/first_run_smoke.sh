#!/usr/bin/env bash
# A newcomer's first evening, as the menu entry gives it: the installed client in a
# real X window under a window manager (Xvfb + openbox), with its own HOME and XDG
# folders, driven by real X events. Checks, with looks at the window's pictures:
#   1. from an empty folder with nothing listening, the client starts the practice
#      server installed beside it (loopback, database in the data folder, codes shown),
#      reaches the sign-in screen against it, and leaves no server behind when it quits
#   2. an address where nothing answers: the reason on screen, and the connecting
#      screen's "Change server" leads to another address that works
#   3. --server localhost:PORT (the real server) and --server [::1]:PORT sign in
#   4. a second client on the same data folder says so and ends; the first keeps its
#      session (the server saw one sign-in)
#   5. the account signed in from another client: "Signed in from another window or
#      device", no reconnect by itself, and the button takes the session back
#   6. the window's remembered place does not creep from one start to the next
# Usage: first_run_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
build=$(cd "$1" && pwd)
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0
cleanup() {
  # Only what this test started, by its own ids.
  for f in "$work"/*.pid; do
    [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; echo "FAIL: install"; exit 1; }

cat >"$work/inner.sh" <<'INNER'
set -u
work=$1; shots=$2; prefix=$3; here=$4; build=$5
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_STATE_HOME=$work/xdg/state XDG_CONFIG_HOME=$work/xdg/config
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset SDL_RENDER_DRIVER KORVANE_SERVER KORVANE_LOG KORVANE_PRACTICE_PORT
mkdir -p "$HOME"

openbox >/dev/null 2>&1 &
echo $! >"$work/openbox.pid"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Bounded polls: the line, or up to $3 seconds (60 by default).
wait_for() { local i; for i in $(seq $((${3:-60} * 5))); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.2; done; return 1; }
lines() { grep -c -- "$2" "$1" 2>/dev/null; }
. "$here/smoke_lib.sh"
shot() { import -window "$1" "$2" 2>/dev/null; }
# "r g b" of a pixel of a picture.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
# Whether a row of a picture, from x0 to x1, holds a pixel near the colour r g b.
row_has() { convert "$1" -crop "$(($4 - $3))x1+$3+$2" +repage txt:- 2>/dev/null |
  sed -n 's/^[^(]*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' |
  awk -v r="$5" -v g="$6" -v b="$7" 'function d(a, c) { return a > c ? a - c : c - a }
    { if (d($1, r) <= 40 && d($2, g) <= 40 && d($3, b) <= 40) found = 1 } END { exit !found }'; }
green() { local p; p=($(pixel "$1" "$2" "$3")); [ "${p[1]}" -gt $((p[0] + 30)) ] && [ "${p[1]}" -gt $((p[2] + 20)) ]; }
# Starts the installed client with a log; its pid in NAME.pid.
client() { local name=$1; shift
  (cd "$work/run-$name" 2>/dev/null || { mkdir -p "$work/run-$name" && cd "$work/run-$name"; }
   exec "$prefix/bin/korvane" --log-level 4 "$@" 2>"$work/$name.log") &
  echo $! >"$work/$name.pid"; }
pid() { cat "$work/$1.pid"; }
# Ends a client as closing its window does; its exit status.
quit() { local p; p=$(pid "$1"); kill -TERM "$p" 2>/dev/null; wait "$p"; local s=$?; rm -f "$work/$1.pid"; return $s; }

gold="248 211 25"

# ---- 1. the practice room on demand ------------------------------------------------------------
practice=$(free_port)
mkdir -p "$work/run-first"
export KORVANE_PRACTICE_PORT=$practice
client first
unset KORVANE_PRACTICE_PORT
if wait_for "$work/first.log" "screen 3 drawn"; then
  pass "the sign-in screen, against a practice room"
else
  fail "no sign-in screen"; tail -20 "$work/first.log"
fi
grep -q "practice room: started $prefix/bin/korvane-server on 127.0.0.1:$practice" "$work/first.log" \
  || fail "the practice room was not the installed server"
room=$(sed -n 's/.*practice room: started .* (pid \([0-9]*\))$/\1/p' "$work/first.log" | tail -n 1)
args=$(tr '\0' ' ' <"/proc/${room:-0}/cmdline" 2>/dev/null)
for want in "--listen 127.0.0.1:$practice" "--db $XDG_DATA_HOME/korvane/korvane.db" "--show-codes" "--bot-wait-ms 0"; do
  case "$args" in *"$want"*) ;; *) fail "the practice server was started without '$want': $args" ;; esac
done
w=$(client_window "$(pid first)") || fail "no window"
grep -qx "Name=$(xdotool getwindowname "$w")" "$prefix/share/applications/korvane.desktop" \
  && pass "the window's title is the menu entry's name" || fail "title '$(xdotool getwindowname "$w")' is not the menu's"
shot "$w" "$work/first.png"
import -window root "$shots/first-run-sign-in.png" 2>/dev/null
# The form: the number's field and the green Submit button.
green "$work/first.png" 600 186 && row_has "$work/first.png" 120 560 720 235 235 235 \
  && pass "the mobile-number form is drawn" || fail "no form in the window"
xdotool windowfocus --sync "$w" 2>/dev/null
xdotool type --delay 40 09171234567
xdotool key Return
wait_for "$work/first.log" "screen 6 drawn" && pass "the practice room answers: the code screen" || fail "no code screen"
sleep 0.3
import -window root "$shots/first-run-code.png" 2>/dev/null
[ -z "$(ls -A "$work/run-first")" ] || fail "files in the working folder: $(ls -A "$work/run-first")"
[ -s "$XDG_DATA_HOME/korvane/korvane.db" ] || fail "no practice database in the data folder"
quit first && pass "the client exits 0" || fail "the client did not exit 0"
for i in $(seq 100); do kill -0 "${room:-0}" 2>/dev/null || break; sleep 0.1; done
if kill -0 "${room:-0}" 2>/dev/null || pgrep -f -- "127.0.0.1:$practice" >/dev/null; then
  fail "a practice server is still running"
else
  pass "no server left running"
fi

# ---- the real server for the rest ------------------------------------------------------------------
sport=$(free_port)
"$build/server/korvane-server" --listen "127.0.0.1:$sport" --db "$work/server.db" --show-codes --log-level 4 \
  >"$work/server.out" 2>"$work/server.log" &
echo $! >"$work/server.pid"
wait_for "$work/server.out" "listening on" 20 || fail "the server did not start"
token=$(python3 "$here/sign_up.py" "$sport" 09175550123 Smokey) || fail "no account"

# ---- 2. an address where nothing answers -------------------------------------------------------------
closed=$(free_port)
client trouble --data-dir "$work/data-trouble" --server "127.0.0.1:$closed"
if wait_for "$work/trouble.log" "connecting screen: Cannot reach the game server" 30; then
  sleep 0.3
  w=$(client_window "$(pid trouble)")
  shot "$w" "$work/trouble.png"
  cp "$work/trouble.png" "$shots/connection-trouble-window.png"
  row_has "$work/trouble.png" 36 260 1020 $gold && green "$work/trouble.png" 545 262 \
    && pass "the trouble box and its button" || fail "no trouble box in the window"
  grep -q "connection attempt .* to 127.0.0.1:$closed failed: refused" "$work/trouble.log" || fail "no refusal logged"
  # Change server: the settings' address field, then an address that answers.
  xdotool mousemove --window "$w" 640 262 click 1
  sleep 0.3
  for i in $(seq 30); do xdotool key BackSpace; done
  xdotool type --delay 30 "localhost:$sport"
  xdotool key Return
  wait_for "$work/trouble.log" "screen 3 drawn" 30 && pass "the address changed from the connecting screen connects" \
    || fail "the new address was not used"
else
  fail "the connecting screen never said why"; tail -20 "$work/trouble.log"
fi
quit trouble || fail "the trouble client did not exit 0"

# ---- 3. a host name and an IPv6 literal ----------------------------------------------------------------
mkdir -p "$work/data-local" && printf '%s' "$token" >"$work/data-local/token"
client local --data-dir "$work/data-local" --server "localhost:$sport"
wait_for "$work/local.log" "screen 10 drawn" 30 && pass "--server localhost:PORT signs in" || fail "localhost: no home"
grep -q "connected to 127.0.0.1:$sport" "$work/local.log" || fail "localhost did not lead to 127.0.0.1"

python3 "$here/sign_in_responder.py" "$work/v6.port" "$work/v6.frames" 60 6 &
echo $! >"$work/v6.pid"
for i in $(seq 50); do [ -s "$work/v6.port" ] && break; sleep 0.1; done
mkdir -p "$work/data-v6" && printf '%s' "SmokeTestToken0123456789abcdefgh" >"$work/data-v6/token"
client six --data-dir "$work/data-v6" --server "[::1]:$(cat "$work/v6.port")"
wait_for "$work/six.log" "screen 10 drawn" 30 && pass "--server [::1]:PORT signs in" || fail "[::1]: no home"
grep -q "^F1/01" "$work/v6.frames" || fail "the IPv6 server saw no token login"
quit six || fail "the IPv6 client did not exit 0"

# ---- 4. a second client on the same data folder -------------------------------------------------------
before=$(lines "$work/server.log" "signed in on conn")
client second --data-dir "$work/data-local" --server "localhost:$sport"
box=""
for i in $(seq 100); do
  # xdotool cannot read the UTF-8 title SDL's message box carries; xwininfo can.
  box=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Korvane is already running".*/\1/p' | head -n 1)
  [ -n "$box" ] && break; sleep 0.2
done
p=$(pid second)
if [ -n "$box" ]; then
  sleep 0.3
  import -window root "$shots/already-running.png" 2>/dev/null
  xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
else
  fail "no message on screen"
fi
for i in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
kill -0 "$p" 2>/dev/null && { fail "the second client did not end"; kill -KILL "$p"; }
wait "$p"; status=$?; rm -f "$work/second.pid"
[ "$status" -eq 3 ] && pass "the second client ends (3)" || fail "the second client exited $status"
grep -q "Korvane is already running with the files in $work/data-local" "$work/second.log" || fail "no message"
[ "$(lines "$work/server.log" "signed in on conn")" -eq "$before" ] && pass "the server saw no second sign-in" \
  || fail "the second client signed in"
grep -q "screen 1 drawn" "$work/local.log" && fail "the first client lost its session"

# ---- 5. signed in elsewhere -------------------------------------------------------------------------------
mkdir -p "$work/data-other" && printf '%s' "$token" >"$work/data-other/token"
client other --data-dir "$work/data-other" --server "127.0.0.1:$sport"
wait_for "$work/other.log" "screen 10 drawn" 30 || fail "the other client did not sign in"
if wait_for "$work/local.log" "screen 31 drawn" 30; then
  sleep 0.5
  w=$(client_window "$(pid local)")
  # The other window opened on top of this one: out of the way with it.
  xdotool windowminimize --sync "$(client_window "$(pid other)")" 2>/dev/null
  xdotool windowactivate --sync "$w" 2>/dev/null
  sleep 0.5
  shot "$w" "$work/elsewhere.png"
  cp "$work/elsewhere.png" "$shots/signed-in-elsewhere-window.png"
  row_has "$work/elsewhere.png" 220 220 1060 $gold && green "$work/elsewhere.png" 510 402 \
    && pass "the signed-in-elsewhere screen" || fail "the screen shows no box and button"
  signed=$(lines "$work/server.log" "signed in on conn")
  sleep 2   # a client that reconnected by itself would sign in again meanwhile
  [ "$(lines "$work/server.log" "signed in on conn")" -eq "$signed" ] && pass "no reconnect by itself" \
    || fail "the replaced client signed in again by itself"
  xdotool mousemove --window "$w" 640 402 click 1
  wait_for "$work/other.log" "screen 31 drawn" 30 && pass "the session taken back" || fail "the button did nothing"
else
  fail "the replaced client did not say so"; tail -20 "$work/local.log"
fi
quit local || fail "the first client did not exit 0"
quit other || fail "the other client did not exit 0"

# ---- 6. the window stays where it was ----------------------------------------------------------------------
for run in 1 2; do
  client place --data-dir "$work/data-place" --server "127.0.0.1:$closed"
  wait_for "$work/place.log" "renderer:" 30 || fail "no window to place"
  client_window "$(pid place)" >/dev/null
  sleep 0.5
  quit place
  sed -n 's/^window = //p' "$work/data-place/settings.conf" >"$work/place-$run"
done
[ -s "$work/place-1" ] && cmp -s "$work/place-1" "$work/place-2" && pass "the window stays at $(cat "$work/place-1")" \
  || fail "the window moved: $(cat "$work/place-1") then $(cat "$work/place-2")"

for log in "$work"/*.log; do
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$log"; then fail "sanitizer report in $(basename "$log")"; fi
done
for p in server v6 openbox; do
  [ -e "$work/$p.pid" ] && kill -TERM "$(cat "$work/$p.pid")" 2>/dev/null && rm -f "$work/$p.pid"
done
echo "first run smoke: $failures failure(s)"
exit "$failures"
INNER

timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/inner.sh" "$work" "$shots" "$prefix" "$here" "$build"
status=$?
[ -e "$work/server.pid" ] && kill -TERM "$(cat "$work/server.pid")" 2>/dev/null
[ "$status" -eq 0 ] || echo "FAIL: $status"
exit "$status"
