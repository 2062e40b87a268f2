#!/usr/bin/env bash
# What TLS costs the sign-in: korvane-loadtest RUNS times plainly and RUNS times with
# --tls (alternating, each with a fresh database), CLIENTS clients signing in at once;
# prints each run's line and the medians of sign-ins a second, reply p50 / p99 and the
# connect (with the handshake) p99. A measurement for docs/capacity.md, not a test.
# Usage: tls_cost.sh BUILD_DIR [CLIENTS] [RUNS]
set -eu
build=$(cd "$1" && pwd)
clients=${2:-500}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for i in $(seq "$runs"); do
  for mode in plain tls; do
    flag=""; [ "$mode" = tls ] && flag=--tls
    out=$("$build/tools/loadtest/korvane-loadtest" --server "$build/server/korvane-server" --clients "$clients" \
            --timeout-ms 120000 --db "$mode.db" $flag 2>/dev/null)
    rate=$(echo "$out" | sed -n 's/.*: \([0-9]*\) sign-ins per second/\1/p')
    p50=$(echo "$out" | sed -n 's/^reply latency: p50 \([0-9]*\) ms.*/\1/p')
    p99=$(echo "$out" | sed -n 's/^reply latency: .*p99 \([0-9]*\) ms.*/\1/p')
    connect=$(echo "$out" | sed -n 's/^connect.*p99 \([0-9]*\) ms.*/\1/p')
    echo "$mode run $i: $rate sign-ins/s, reply p50 $p50 ms, p99 $p99 ms, connect p99 $connect ms"
    echo "$rate $p50 $p99 $connect" >>"$work/$mode.txt"
  done
done
median() {  # file column
  sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}
for mode in plain tls; do
  echo "$mode median of $runs: $(median "$work/$mode.txt" 1) sign-ins/s, reply p50 $(median "$work/$mode.txt" 2) ms," \
       "p99 $(median "$work/$mode.txt" 3) ms, connect p99 $(median "$work/$mode.txt" 4) ms ($clients clients)"
done
