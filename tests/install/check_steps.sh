# What the install and package checks share: a work folder removed at the end with the
# processes they started ($client, $responder, $server), and a count of failed checks.
# Source it; then `fail WHAT` counts a failure and `pass WHAT` says a check held.
work=$(mktemp -d)
client=""
responder=""
server=""
cleanup() {
  for p in $client $responder $server; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
