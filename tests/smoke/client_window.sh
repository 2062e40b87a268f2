# Sourced by the smoke scripts that drive the real window.
#
# client_window PID: prints the visible window of that client process (its title is
# "Korvane"), polling for up to 10 s; fails when there is none. Call it once the
# client has logged "start-up complete": the window it has then is the one it keeps
# (it is made with the flags its renderer wants, so SDL never makes it anew).
client_window() {
  local i w
  for i in $(seq 50); do
    w=$(xdotool search --all --onlyvisible --pid "$1" --name '^Korvane$' 2>/dev/null | tail -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}
