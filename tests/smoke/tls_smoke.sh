#!/usr/bin/env bash
# A player meets a TLS practice server: the real client in a real window under a
# window manager (Xvfb and openbox) against the real server listening plainly and with
# TLS side by side (--listen, --listen-tls), each connection through a loopback relay
# that keeps every byte (capture_relay.py), driven with real X events (xdotool).
#
# Over TLS: the connecting screen shows the fingerprint the server printed on its
# console (its screenshot is checked: the trust box, the fingerprint's lines, the
# buttons); a click on "Trust this server" pins it (known_servers then holds the
# printed fingerprint); the player signs in with the code from the server's console
# and picks a nickname. The relay's capture holds neither the one-time code, the token
# nor the mobile number. Then another server with its own key takes the TLS port: the
# player's client refuses it on screen (checked) with both fingerprints, the pin stays,
# and that server reads no frame. The control: a second player signs in the same way through a
# relay to the plain listener, and that capture holds all three (so the check can fail).
# Usage: tls_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
lib=$here/smoke_lib.sh
# shellcheck source=smoke_lib.sh
source "$lib"
smoke_begin "$1" "$2"
relays=""
trap 'for r in $relays; do kill "$r" 2>/dev/null; done; smoke_end' EXIT

# --show-codes: the code also travels as text in the client's notice (and as a number
# in the client's answer): both must be hidden.
must_start_practice_server --listen-tls 127.0.0.1:0 --show-codes
tls_port=""
for _ in $(seq 100); do
  tls_port=$(sed -n 's/^korvane-server listening on 127\.0\.0\.1:\([0-9]*\) with TLS$/\1/p' "$work/server.out")
  [ -n "$tls_port" ] && break
  sleep 0.1
done
fingerprint=$(sed -n 's/^korvane-server TLS certificate SHA-256 fingerprint: //p' "$work/server.out")
[ -n "$tls_port" ] && [ -n "$fingerprint" ] || { echo "FAIL: no TLS listener or no fingerprint"; cat "$work/server.out"; exit 1; }
[ "$(stat -c %a "$work/practice.tls-key.pem")" = 600 ] || { echo "FAIL: the made key is not owner-only"; exit 1; }

# A relay to the port; its own port in WORK/NAME.port, its capture in WORK/NAME.up and .down.
relay() {  # NAME SERVER_PORT
  python3 "$here/capture_relay.py" "$work/$1.port" "$2" "$work/$1" &
  relays="$relays $!"
  for _ in $(seq 100); do [ -s "$work/$1.port" ] && return 0; sleep 0.1; done
  return 1
}
relay tls "$tls_port" && relay plain "$port" || { echo "FAIL: no relay"; exit 1; }

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; tls=$4; plain=$5; source "$6"
  start_window_manager "$work" || exit 1
  # One player: a client on its own data folder at the address; signs in as MOBILE.
  play() {  # NAME ADDRESS MOBILE NICKNAME TRUST
    local name=$1 log=$work/$1.log pid
    : >"$log"   # there before the first look at it (the client opens it as it starts)
    "$build/korvane" --data-dir "$work/data-$name" --server "$2" --log-level 4 2>"$log" &
    pid=$!
    shot() { sleep 0.6; import -window "$wid" "$shots/$1" 2>/dev/null; }
    screen() { for _ in $(seq 300); do grep -q "screen $1 drawn" "$log" && return 0; sleep 0.2; done; return 1; }
    if [ "$5" = trust ]; then
      # The start-up ends once the server is trusted: until then the window shows the
      # connecting screen with the fingerprint.
      for _ in $(seq 300); do grep -q "seen for the first time" "$log" && break; sleep 0.2; done
      grep -q "seen for the first time" "$log" || echo "no first sight"
      wid=$(client_window $pid) || { echo "no window"; kill -TERM $pid; wait $pid; return 1; }
      # Taken before any event reaches the window: a resting client shows the box by itself.
      shot tls-first-sight.png
      timeout 5 xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
      # "Trust this server": the left button under the five lines of the box.
      xdotool mousemove --window "$wid" 480 500 click 1
    else
      await_client_window "$log" $pid || { kill -TERM $pid; wait $pid; return 1; }
      timeout 5 xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    fi
    screen 3 || echo "no mobile screen ($name)"
    sleep 0.5
    # A click in the number field: the keys go to this window, whatever had the focus.
    xdotool mousemove --window "$wid" 640 120 click 1
    sleep 0.2
    xdotool type --delay 60 "$3"
    xdotool key Return
    # The code the console shows for this number (the other player'"'"'s came before it).
    read_one_time_code "$work/server.log" "$3" || { kill -TERM $pid; wait $pid; return 1; }
    screen 6 || echo "no code screen ($name)"
    sleep 0.3
    xdotool type --delay 60 "$code"
    xdotool key Return
    echo "$code" >"$work/$name.code"
    screen 4 || echo "no nickname screen ($name)"
    sleep 0.3
    xdotool type --delay 60 "$4"
    xdotool key Return
    screen 10 || echo "no home screen ($name)"
    sleep 1
    shot "tls-home-$name.png"
    kill -TERM $pid; wait $pid; echo "exit=$?" >>"$log"
  }
  play tls "tls://127.0.0.1:$tls" 09175552901 Sealed trust
  play plain "127.0.0.1:$plain" 09175552902 Openly plain
' _ "$work" "$shots" "$build" "$(cat "$work/tls.port")" "$(cat "$work/plain.port")" "$lib"
xvfb_status=$?

kill -TERM "$server" 2>/dev/null
wait "$server"
server=""

# Another server, with a key of its own, takes the TLS port (the relay still leads
# there); it logs every frame it reads. The TLS player comes back: refused on screen.
"$build/server/korvane-server" --tls --listen "127.0.0.1:$tls_port" --db "$work/other.db" --log-level 5 \
  >"$work/other.out" 2>"$work/other.log" &
server=$!
for _ in $(seq 100); do grep -q "listening on 127.0.0.1:$tls_port with TLS" "$work/other.out" && break; sleep 0.1; done
other_fingerprint=$(sed -n 's/^korvane-server TLS certificate SHA-256 fingerprint: //p' "$work/other.out")
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  work=$1; shots=$2; build=$3; tls=$4; source "$5"
  openbox --sm-disable >"$work/openbox2.log" 2>&1 &
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  "$build/korvane" --data-dir "$work/data-tls" --server "tls://127.0.0.1:$tls" --log-level 4 2>"$work/again.log" &
  pid=$!
  for _ in $(seq 300); do grep -q "another certificate than the one pinned" "$work/again.log" && break; sleep 0.2; done
  grep -q "another certificate than the one pinned" "$work/again.log" || echo "not refused"
  wid=$(client_window $pid) && { sleep 0.8; import -window "$wid" "$shots/tls-key-changed.png" 2>/dev/null; }
  kill -TERM $pid; wait $pid; echo "exit=$?" >>"$work/again.log"
' _ "$work" "$shots" "$build" "$(cat "$work/tls.port")" "$lib" || { echo "FAIL: the second X session failed"; }
kill -TERM "$server" 2>/dev/null
wait "$server"
server=""

status=0
[ "$xvfb_status" -eq 0 ] || { echo "FAIL: the X session ended with $xvfb_status"; status=1; }
db() { sqlite3 -batch -noheader "$work/practice.db" "$1" 2>/dev/null; }
for name in tls plain; do
  grep -q '^exit=0$' "$work/$name.log" || { echo "FAIL: the $name client did not exit 0"; status=1; }
done
for log in "$work/tls.log" "$work/plain.log" "$work/again.log" "$work/server.log" "$work/other.log"; do
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$log"; then
    echo "FAIL: sanitizer report in $(basename "$log")"; status=1
  fi
done
[ "$(db "SELECT nickname FROM accounts WHERE mobile = '09175552901'")" = Sealed ] \
  && echo "ok: the player signed in over TLS" || { echo "FAIL: no account signed in over TLS"; status=1; }
[ "$(db "SELECT nickname FROM accounts WHERE mobile = '09175552902'")" = Openly ] \
  && echo "ok: the control signed in plainly" || { echo "FAIL: the control did not sign in"; status=1; }

# Pinned: the fingerprint the console printed, for the address the player gave.
tls_relay=$(cat "$work/tls.port")
grep -qx "127.0.0.1:$tls_relay $fingerprint" "$work/data-tls/known_servers" 2>/dev/null \
  && echo "ok: known_servers holds the printed fingerprint" \
  || { echo "FAIL: known_servers: $(cat "$work/data-tls/known_servers" 2>/dev/null)"; status=1; }
[ ! -e "$work/data-plain/known_servers" ] || { echo "FAIL: a plain server was pinned"; status=1; }

# Another key on the pinned address: refused, with both fingerprints, the pin kept, and
# the other server read no frame.
grep -q "pinned $fingerprint, now $other_fingerprint): refused" "$work/again.log" \
  && echo "ok: another key on the address is refused, naming both fingerprints" \
  || { echo "FAIL: another key was not refused: $(grep -i certificate "$work/again.log" | head -3)"; status=1; }
grep -qx "127.0.0.1:$tls_relay $fingerprint" "$work/data-tls/known_servers" 2>/dev/null \
  || { echo "FAIL: the pin changed"; status=1; }
grep -q "accepted from 127.0.0.1" "$work/other.log" && ! grep -q ": frame " "$work/other.log" \
  && echo "ok: the refused server read no frame" || { echo "FAIL: the refused server read a frame (or none came)"; status=1; }
grep -q '^exit=0$' "$work/again.log" || { echo "FAIL: the refused client did not exit 0"; status=1; }

# The captures: TLS hides what plain shows. A value is held as text or, for the code,
# also as the 32-bit little-endian number the client sends.
holds() {  # NAME VALUE
  python3 - "$work/$1.up" "$work/$1.down" "$2" <<'PY'
import struct, sys
data = b"".join(open(p, "rb").read() for p in sys.argv[1:3])
value = sys.argv[3]
forms = [value.encode()] + ([struct.pack("<i", int(value))] if len(value) == 4 and value.isdigit() else [])
sys.exit(0 if any(f in data for f in forms) else 1)
PY
}
for name in tls plain; do
  token=$(cat "$work/data-$name/token" 2>/dev/null)
  code=$(cat "$work/$name.code" 2>/dev/null)
  mobile=$([ "$name" = tls ] && echo 09175552901 || echo 09175552902)
  [ ${#token} -eq 32 ] && [ -n "$code" ] && [ -s "$work/$name.up" ] && [ -s "$work/$name.down" ] \
    || { echo "FAIL: $name: no token, code or capture"; status=1; continue; }
  for what in "token:$token" "code:$code" "mobile:$mobile"; do
    label=${what%%:*} value=${what#*:}
    if [ "$name" = tls ]; then
      holds tls "$value" && { echo "FAIL: the $label is readable in the TLS capture"; status=1; } \
        || echo "ok: the $label is not in the TLS capture"
    else
      holds plain "$value" && echo "ok: the control's capture holds the $label" \
        || { echo "FAIL: the control's capture lacks the $label (the check could not fail)"; status=1; }
    fi
  done
done

# The first sight on screen: the box over the connecting screen with the fingerprint's
# two lines in gold and the green "Trust this server" button; then home, with the gold
# labels of its three large buttons. (Pixels of a colour in a rectangle of the window's
# own screenshot, in canvas coordinates: ImageMagick's -fx gives 1 for a match.)
count() {  # file WxH+X+Y expression
  convert "$shots/$1" -crop "$2" +repage -fx "$3" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
gold='r>0.78 && g>0.62 && b<0.35'
green='g>0.45 && r<0.35 && b<0.45'
check() {  # what file rect expression min
  local n
  n=$(count "$2" "$3" "$4")
  if [ "${n:-0}" -lt "$5" ]; then echo "FAIL: $1: $n pixels (wanted $5 or more) in $3 of $2"; status=1
  else echo "ok: $1 ($n pixels)"; fi
}
check "the fingerprint's lines on the first-sight screen" tls-first-sight.png 540x65+370+318 "$gold" 2000
check "the trust button on the first-sight screen" tls-first-sight.png 280x48+340+476 "$green" 5000
check "home after the sign-in over TLS" tls-home-tls.png 800x40+260+428 "$gold" 800
check "the refusal's red title" tls-key-changed.png 520x40+380+148 "r>0.7 && g<0.45 && b<0.45" 500
check "both fingerprints on the refusal" tls-key-changed.png 560x165+360+265 "$gold" 4000
if [ $status -ne 0 ]; then
  mkdir -p "$shots/tls-smoke-logs" && cp "$work"/*.log "$work"/*.out "$shots/tls-smoke-logs/" 2>/dev/null
  echo "logs kept in $shots/tls-smoke-logs"
fi
exit $status
