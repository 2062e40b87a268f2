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

# The practice server on a free loopback port with a fresh database in WORK, its output
# in WORK/server.out and its log in WORK/server.log; further options are the caller's.
# Sets server (its pid) and port, waiting for the port (bounded); returns 1 when it did
# not start.
start_practice_server() {  # BUILD WORK [OPTION]...
  local build=$1 work=$2
  shift 2
  "$build/server/korvane-server" --listen 127.0.0.1:0 --db "$work/practice.db" --log-level 4 "$@" \
    >"$work/server.out" 2>"$work/server.log" &
  server=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^korvane-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out" 2>/dev/null)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  return 1
}

# The same, ending the script with the server's log when it does not start.
must_start_practice_server() {  # [OPTION]... (uses build and work)
  start_practice_server "$build" "$work" "$@" || { echo "FAIL: the server did not start"; cat "$work/server.log"; exit 1; }
}

# The visible window of that client process (its title is "Korvane"), polling for up
# to 10 s; fails when there is none. Call it once the client has logged "start-up
# complete": the window it has then is the one it keeps (it is made with the flags its
# renderer wants, so SDL never makes it anew).
client_window() {  # PID
  local i w
  for i in $(seq 50); do
    w=$(xdotool search --all --onlyvisible --pid "$1" --name '^Korvane$' 2>/dev/null | tail -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}

# In the X session: openbox, waited for until it names itself on the root window
# (bounded); false, with a line saying so, when it never does. Its log goes to WORK.
start_window_manager() {  # WORK
  openbox --sm-disable >"$1/openbox.log" 2>&1 &
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  echo "no window manager"
  return 1
}

# In the X session: the client's window, once the client has logged the end of its
# start-up (a busy machine may take long: the waits are bounded and poll). Sets wid;
# false, with a line saying which, when either never comes.
await_client_window() {  # CLIENT_LOG PID
  wid=""
  for _ in $(seq 300); do grep -q "start-up complete" "$1" && break; sleep 0.2; done
  grep -q "start-up complete" "$1" || { echo "start-up never completed"; return 1; }
  wid=$(client_window "$2") || { echo "no window"; return 1; }
}

# The one-time code the practice server logged last, for MOBILE when given (bounded
# poll). Sets code; false, with a line saying so, when none comes.
read_one_time_code() {  # SERVER_LOG [MOBILE]
  code=""
  for _ in $(seq 150); do
    code=$(sed -n "s/.*code \([0-9]\{4,6\}\) sent for a mobile number${2:+ $2 }.*/\1/p" "$1" | tail -n 1)
    [ -n "$code" ] && break
    sleep 0.2
  done
  [ -n "$code" ] || { echo "no one-time code in the server log${2:+ for $2}"; return 1; }
}
