#!/usr/bin/env bash
# What a crafted replay file can make the player hold: files just under the reader's
# 64 MiB cap, one of the smallest frames there are (keepalives, 20 bytes a record) and
# one of long notices, each played by the real binary (`korvane --replay`, headless);
# once it plays, its peak resident size (VmHWM) must stay within 200 MB.
# Usage: replay_memory.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limit_kb=$((200 * 1000))
status=0
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
for kind in keepalive notice; do
  python3 "$here/craft_replay.py" "$kind" "$work/$kind.kvr" >/dev/null || { echo "FAIL: could not write $kind.kvr"; exit 1; }
  (cd "$build" && exec ./korvane --replay "$work/$kind.kvr" --log-level 4 --data-dir "$work/data") >"$work/$kind.log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q "replay: playing" "$work/$kind.log" && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if ! grep -q "replay: playing" "$work/$kind.log"; then
    echo "FAIL: the $kind file never played"; tail -5 "$work/$kind.log"; status=1
  else
    sleep 1   # a few frames played
    peak=$(awk '/^VmHWM:/ { print $2 }' /proc/$pid/status)
    echo "$kind: $(stat -c %s "$work/$kind.kvr") bytes, peak resident ${peak} kB"
    if [ -z "$peak" ] || [ "$peak" -gt "$limit_kb" ]; then
      echo "FAIL: playing the crafted $kind file took ${peak:-?} kB, more than $limit_kb kB"; status=1
    fi
  fi
  kill -TERM $pid 2>/dev/null
  wait $pid 2>/dev/null
done
exit $status
