#!/usr/bin/env bash
# What joins and ticks cost a full server: a server with TABLES tables of bots only
# (public tables of the first type, full: a walk for an open public table passes
# every one), then CLIENTS clients that sign in and sit down at once (korvane-loadtest
# --sit: even ones at a public table, odd ones each at a private table of their own),
# then SECONDS more of play. Prints the join reply times, the server's CPU share
# over the whole run (user and system time from /proc: the server's own, whatever
# else the machine runs) and its resident memory, and its "load:" lines. Give any
# server binary, so an older one can be measured the same way. Loopback only; a
# measurement for docs/capacity.md, not a test.
# Usage: join_cost.sh SERVER_BINARY LOADTEST_BINARY [TABLES] [CLIENTS] [SECONDS]
set -u
server=$1
loadtest=$2
tables=${3:-5000}
clients=${4:-1000}
seconds=${5:-30}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
tick=$(getconf CLK_TCK)

"$server" --listen 127.0.0.1:0 --db "$work/join.db" --bot-tables "$tables" --show-codes --log-level 4 \
  --new-accounts-per-window 1000000 --max-connections 4000 >"$work/out" 2>"$work/log" &
pid=$!
for _ in $(seq 100); do
  port=$(sed -n 's/^korvane-server listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start"; cat "$work/log"; exit 1; }
sleep 12   # the bot tables' first deals, and a first load line
read -r -a s0 < <(cut -d' ' -f14,15 "/proc/$pid/stat")
start=$(date +%s.%N)
"$loadtest" --port "$port" --clients "$clients" --sit --timeout-ms 120000 | sed 's/^/loadtest: /'
sleep "$seconds"
read -r -a s1 < <(cut -d' ' -f14,15 "/proc/$pid/stat")
end=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
cpu=$(awk -v t0="${s0[0]}" -v t1="${s0[1]}" -v u0="${s1[0]}" -v u1="${s1[1]}" -v hz="$tick" -v a="$start" -v b="$end" \
  'BEGIN { printf "%.1f", ((u0 + u1) - (t0 + t1)) / hz * 100 / (b - a) }')
# The load lines of the run (a stopping server's own are left out); then a stop at
# once (the second signal: the players' rounds in play are void).
grep -o 'load: .*' "$work/log" | sed 's/^/server /' >"$work/load"
kill -TERM "$pid"; sleep 1; kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
echo "server: $tables bot tables, $clients clients: $cpu % of a core from the joins on, $rss MB resident"
cat "$work/load"
echo "machine load average: $(cut -d' ' -f1-3 /proc/loadavg)"
