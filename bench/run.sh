#!/usr/bin/env bash
# Throughput of the three programs beside their peers, on the same inputs in
# one run: MiB/s of each command (best of several runs) and the ratios.
#   bench/run.sh [rustik|wordsift|abctally ...]     (default: all)
# Environment: BUILD (default build), RUNS (default 3), MIB (input size, default 256).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../build}
runs=${RUNS:-3}
mib=${MIB:-256}
data=$here/data
mkdir -p "$data"
export LC_ALL=C

text=$data/text-$mib.txt
if [[ ! -s $text ]]; then
  echo "generating $text" >&2
  awk -v bytes=$((16 << 20)) -f "$here/gen-text.awk" > "$data/text-16.txt"
  : > "$text.tmp"
  while (( $(stat -c %s "$text.tmp") < mib << 20 )); do cat "$data/text-16.txt" >> "$text.tmp"; done
  mv "$text.tmp" "$text"
fi

binary=$data/binary-$mib.bin
if [[ ! -s $binary ]]; then
  echo "generating $binary from the system's libraries and programs" >&2
  : > "$binary.tmp"
  find /usr/lib /usr/bin -type f -size +64k 2>/dev/null | sort | while read -r f; do
    cat "$f" >> "$binary.tmp" 2>/dev/null || true
    (( $(stat -c %s "$binary.tmp") < mib << 20 )) || break
  done || true  # find and sort are cut short by the break
  truncate -s $((mib << 20)) "$binary.tmp"
  mv "$binary.tmp" "$binary"
fi

# Best wall time in seconds over $runs runs of a shell command (output discarded).
best_seconds() {
  local best="" start end t
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    bash -c "$1" > /dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$(( end - start ))
    [[ -z $best || $t -lt $best ]] && best=$t
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# Peak resident memory of a shell command, KiB.
peak_kib() {
  local report
  report=$(mktemp)
  /usr/bin/time -o "$report" -f %M bash -c "$1" > /dev/null 2>&1 || true
  tail -n 1 "$report"
  rm -f "$report"
}

# compare TITLE FILE "name|command" ...: the first command is ours, the rest its peers.
compare() {
  local title=$1 file=$2; shift 2
  local size_mib ours_rate="" name cmd secs rate
  size_mib=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
  echo
  echo "$title ($size_mib MiB, best of $runs)"
  printf '  %-40s %9s %10s %8s\n' command seconds MiB/s ratio
  for entry in "$@"; do
    name=${entry%%|*}; cmd=${entry#*|}
    cat "$file" > /dev/null  # page cache warm for everyone alike
    secs=$(best_seconds "$cmd")
    rate=$(awk -v m="$size_mib" -v s="$secs" 'BEGIN { printf "%.1f", m / s }')
    [[ -z $ours_rate ]] && ours_rate=$rate
    printf '  %-40s %9s %10s %8s\n' "$name" "$secs" "$rate" \
      "$(awk -v o="$ours_rate" -v r="$rate" 'BEGIN { printf "%.2fx", o / r }')"
  done
  echo "  (ratio: throughput of the first command over that of the line's command)"
}

bench_rustik() {
  compare "rustik" "$text" \
    "rustik < text|$build/rustik < '$text'" \
    "tr a-z A-Z < text|tr a-z A-Z < '$text'" \
    "sed 's/\$/\\r/' < text|sed 's/\$/\\r/' < '$text'"
  echo "  rustik peak resident memory: $(peak_kib "$build/rustik < '$text'") KiB on $mib MiB," \
       "$(peak_kib "head -c 1048576 '$text' | $build/rustik") KiB on 1 MiB"
}

bench_wordsift() {
  for input in "$binary" "$text"; do
    compare "wordsift on $(basename "$input")" "$input" \
      "wordsift FILE 5 /Q|$build/wordsift '$input' 5 /Q" \
      "strings -n 5 FILE|strings -n 5 '$input'"
  done
  echo "  wordsift peak resident memory: $(peak_kib "$build/wordsift '$binary' 5 /Q") KiB on $mib MiB," \
       "$(peak_kib "$build/wordsift '$data/text-16.txt' 5 /Q") KiB on 16 MiB"
}

bench_abctally() {
  compare "abctally" "$text" \
    "abctally FILE|$build/abctally '$text' 2> /dev/null" \
    "tr a-z A-Z < FILE|tr a-z A-Z < '$text'" \
    "tr -cd A-Za-z < FILE | wc -c|tr -cd A-Za-z < '$text' | wc -c"
  echo "  abctally peak resident memory: $(peak_kib "$build/abctally '$text'") KiB on $mib MiB," \
       "$(peak_kib "$build/abctally '$data/text-16.txt'") KiB on 16 MiB"
}

programs=("$@")
(( ${#programs[@]} )) || programs=(rustik wordsift abctally)
for p in "${programs[@]}"; do
  [[ -x $build/$p ]] || { echo "$build/$p is not built (run make)" >&2; continue; }
  "bench_$p"
done
