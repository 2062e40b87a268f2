#!/usr/bin/env bash
# Measures what one practice server holds on this machine: for each N, a server with
# N tables of bots only, hostile clients flooding it (connection churn, garbage,
# keepalive floods) and waves of honest clients signing in meanwhile. Prints one
# line per N: the tick's lateness (median, p99, worst, from the server's "load:"
# lines), how long the last period's ticks ran and the loop's lag there
# (p50/p99/max, ms), the server's CPU share and resident memory, and the honest
# sign-ins.
# Loopback only. Usage: tools/loadtest/capacity.sh BUILD_DIR [SECONDS] [N...]
set -u
build=${1:-build}
seconds=${2:-30}
shift 2 || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(0 25 50 100)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tick=$(getconf CLK_TCK)

flood() {   # hostile clients until the file $2 disappears
  python3 - "$1" "$2" <<'PY'
import os, socket, sys, time
port, flag = int(sys.argv[1]), sys.argv[2]
junk = bytes((i * 131 + 7) & 0xFF for i in range(4096))
keepalive = bytes([0xC1, 0, 0x06, 0x00, 0xF2, 0x01])
held = []
while os.path.exists(flag):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=1)
        s.sendall(junk if len(held) % 2 else keepalive * 400)
        held.append(s)
    except OSError:
        pass
    if len(held) > 50:
        for s in held[:25]:
            s.close()
        del held[:25]
    time.sleep(0.002)
PY
}

printf '%-6s %-9s %-9s %-9s %-16s %-16s %-6s %-7s %-16s %-s\n' tables tick_p50 tick_p99 tick_max tick_runs_ms \
  loop_lag_ms cpu_% rss_MB sign-in_p99_ms honest_sign_ins
for n in "${counts[@]}"; do
  rm -f "$work"/cap.db* "$work/latency"
  "$build/server/korvane-server" --listen 127.0.0.1:0 --db "$work/cap.db" --bot-tables "$n" --log-level 4 \
    --show-codes --rate-window-ms 1 --new-accounts-per-window 1000000 >"$work/out" 2>"$work/log" &
  pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^korvane-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the server did not start"; cat "$work/log"; exit 1; }
  read -r -a s0 < <(cut -d' ' -f14,15 "/proc/$pid/stat")
  touch "$work/flooding"
  for _ in 1 2 3; do flood "$port" "$work/flooding" & done
  signed=0; tried=0; wave=0
  end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ]; do
    if "$build/tools/loadtest/korvane-loadtest" --port "$port" --clients 20 --timeout-ms 10000 \
        --first-mobile $(( wave * 20 )) >"$work/wave" 2>&1; then signed=$(( signed + 20 )); fi
    sed -n 's/.*p99 \([0-9]*\) ms.*/\1/p' "$work/wave" >>"$work/latency"
    tried=$(( tried + 20 )); wave=$(( wave + 1 ))
    sleep 1
  done
  rm -f "$work/flooding"
  read -r -a s1 < <(cut -d' ' -f14,15 "/proc/$pid/stat")
  rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
  kill -TERM "$pid"; wait "$pid" 2>/dev/null
  wait
  cpu=$(( ( (s1[0] + s1[1]) - (s0[0] + s0[1]) ) * 100 / tick / seconds ))
  # The worst p99 over the run's reports, and the median and worst of the last.
  p99=$(sed -n 's/.*p99 \([0-9]*\) ms.*/\1/p' "$work/log" | sort -n | tail -1)
  p50=$(sed -n 's/.*median \([0-9]*\) ms.*/\1/p' "$work/log" | tail -1)
  worst=$(sed -n 's/.*worst \([0-9]*\) ms.*/\1/p' "$work/log" | sort -n | tail -1)
  runs=$(sed -n 's/.*tick runs \([0-9.]*\/[0-9.]*\/[0-9.]*\) ms.*/\1/p' "$work/log" | tail -1)
  lag=$(sed -n 's/.*loop lag \([0-9.]*\/[0-9.]*\/[0-9.]*\) ms.*/\1/p' "$work/log" | tail -1)
  lat=$(sort -n "$work/latency" 2>/dev/null | tail -1)
  printf '%-6s %-9s %-9s %-9s %-16s %-16s %-6s %-7s %-16s %s of %s\n' "$n" "${p50:-?}" "${p99:-?}" "${worst:-?}" \
    "${runs:-?}" "${lag:-?}" "$cpu" "$rss" \
    "${lat:-?}" "$signed" "$tried"
done
