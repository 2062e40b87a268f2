# Steps the smoke scripts that run the real client share; sourced, not run.

# A work folder with the build's res/ beside it, removed on exit together with a practice
# server the script started. What is tested is the real X window, whatever the caller's
# shell exports. Sets build, shots, work and server.
smoke_begin() {  # BUILD_DIR SCREENSHOT_DIR
  build=$(cd "$1" && pwd)
  shots=$2
  mkdir -p "$shots"
  work=$(mktemp -d)
  server=""
  trap smoke_end EXIT
  ln -s "$build/res" "$work/res"
  cd "$work" || exit 1
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  unset SDL_RENDER_DRIVER
  export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0
}

smoke_end() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null
  rm -rf "$work"
}

# The practice server on a free loopback port with a fresh database in the work folder;
# further options are the caller's. Sets server (its pid) and port.
start_practice_server() {
  "$build/server/korvane-server" --listen 127.0.0.1:0 --db "$work/practice.db" --log-level 4 "$@" \
    >"$work/server.out" 2>"$work/server.log" &
  server=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^korvane-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "FAIL: the server did not start"; cat "$work/server.log"; exit 1; }
}

# In the X session: the client's window, once the client has logged the end of its
# start-up (a busy machine may take long: the waits are bounded and poll). Sets wid;
# false, with a line saying which, when either never comes.
await_client_window() {  # CLIENT_LOG
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "Korvane" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || { echo "no window"; return 1; }
  for _ in $(seq 300); do grep -q "start-up complete" "$1" && break; sleep 0.2; done
  grep -q "start-up complete" "$1" || { echo "start-up never completed"; return 1; }
}

# The one-time code the practice server logged for the last mobile number (bounded
# poll). Sets code; false, with a line saying so, when none comes.
read_one_time_code() {  # SERVER_LOG
  code=""
  for _ in $(seq 50); do
    code=$(sed -n "s/.*code \([0-9]\{4\}\) sent for a mobile number.*/\1/p" "$1" | tail -n 1)
    [ -n "$code" ] && break
    sleep 0.2
  done
  [ -n "$code" ] || { echo "no one-time code in the server log"; return 1; }
}
