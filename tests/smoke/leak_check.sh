#!/usr/bin/env bash
# Sourced by the smoke scripts. In a sanitizer build a leak alone does not change a
# program's exit status (LSAN_OPTIONS=exitcode=0): the system libraries that SDL loads
# and unloads (X11, D-Bus, drivers) leak on their own. A leak whose allocation stack
# passes through our sources, or through an address inside one of our binaries, is ours.
# A frame of a library that was unloaded before the report can be named after our
# binary with an offset past its end: that one is not ours.
#
#   our_leaks LOG...    prints the leak reports of the logs that are ours (nothing when none)
our_leaks() {
  local ends="" bin end
  local hex='function hex(s,   i, v) { s = tolower(s); sub(/^0x/, "", s); v = 0
    for (i = 1; i <= length(s); ++i) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }' 
  # Where each of our binaries named in the reports ends in memory (its last segment).
  for bin in $(grep -h -o '(/[^ ()]*/korvane\(-server\)\?+0x' "$@" 2>/dev/null | sed 's/^(//; s/+0x$//' | sort -u); do
    end=$(readelf -lW "$bin" 2>/dev/null | awk "$hex"' $1 == "LOAD" { e = hex($3) + hex($6); if (e > m) m = e } END { printf "%d", m }')
    ends="$ends $bin=$end"
  done
  awk -v ends="$ends" "$hex"'
    BEGIN { n = split(ends, list, " "); for (i = 1; i <= n; ++i) { split(list[i], kv, "="); limit[kv[1]] = kv[2] + 0 } }
    function ours(line,    m, bin, off) {
      if (line ~ /(client|wire|server|files)\/[a-z_\/]+\.(cpp|h)/) return 1
      if (match(line, /\(\/[^ ()]*\/korvane(-server)?\+0x[0-9a-f]+\)/)) {
        m = substr(line, RSTART + 1, RLENGTH - 2)
        bin = substr(m, 1, index(m, "+0x") - 1)
        off = hex(substr(m, index(m, "+0x") + 1))
        return (bin in limit) && off < limit[bin]
      }
      return 0
    }
    /^(Direct|Indirect) leak/ { block = $0; next }
    block != "" && /^ *#[0-9]/ { block = block "\n" $0; if (ours($0)) { print block; block = "" } ; next }
    { block = "" }' "$@"
}
