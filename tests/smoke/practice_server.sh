#!/usr/bin/env bash
# Sourced by the smoke scripts: the real practice server on a free loopback port.
#
#   start_practice_server BUILD WORK [OPTION]...
#       starts BUILD/server/korvane-server with a fresh database in WORK and the options,
#       its output in WORK/server.out and its log in WORK/server.log; sets server (its
#       pid) and port, waiting for the port (bounded); returns 1 when it did not start.
start_practice_server() {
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
