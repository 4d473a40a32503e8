#!/usr/bin/env bash
# Throughput of the three programs beside their peers, on the same inputs in
# one run: MiB/s of each command (best of several runs) and the ratios.
#   bench/run.sh [rustik|wordsift|abctally ...]     (default: all)
# Environment: BUILD (default build), RUNS (default 3), MIB (input size, default 256);
# for rustik ROUNDS (default 7) and BENCH_CPU (the core it is pinned to, default 2).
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

# compare TITLE FILE "name => command" ...: the first command is ours, the rest its peers.
compare() {
  local title=$1 file=$2; shift 2
  local size_mib ours_rate="" name cmd secs rate
  size_mib=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
  echo
  echo "$title ($size_mib MiB, best of $runs)"
  printf '  %-40s %9s %10s %8s\n' command seconds MiB/s ratio
  for entry in "$@"; do
    name=${entry%% => *}; cmd=${entry#* => }
    cat "$file" > /dev/null  # page cache warm for everyone alike
    secs=$(best_seconds "$cmd")
    rate=$(awk -v m="$size_mib" -v s="$secs" 'BEGIN { printf "%.1f", m / s }')
    [[ -z $ours_rate ]] && ours_rate=$rate
    printf '  %-40s %9s %10s %8s\n' "$name" "$secs" "$rate" \
      "$(awk -v o="$ours_rate" -v r="$rate" 'BEGIN { printf "%.2fx", o / r }')"
  done
  echo "  (ratio: throughput of the first command over that of the line's command)"
}

# rustik: the processor and the filter path rustik chooses on it; then
# `tr a-z A-Z`, `sed 's/$/\r/'`, rustik as `make` builds it and the same
# program with each filter path fixed (bench-only builds), in alternated
# rounds on one core (BENCH_CPU, default 2): the median MiB/s of each and
# its ratio to tr's median in the same run.
bench_rustik() {
  local cpu=${BENCH_CPU:-2} rounds=${ROUNDS:-7} size_mib
  cmake --build "$build" --target rustik_bench_programs > /dev/null
  echo
  echo "processor: $(awk -F': ' '/^model name/ { m = $2 } /^cpu family/ { f = $2 } /^model\t/ { n = $2 }
                              END { printf "%s (family %s, model %s)", m, f, n }' /proc/cpuinfo)"
  echo "filter path chosen by rustik: $("$build/bench/rustik_filter_path" | head -n 1)" \
       "(available: $("$build/bench/rustik_filter_path" | awk '$2 == "available" { printf "%s ", $1 }'))"
  local names=("tr a-z A-Z" "sed 's/\$/\\r/'" "rustik") cmds=("tr a-z A-Z" "sed s/\$/\\r/" "$build/rustik")
  local path
  for path in avx2 ssse3 sse2 scalar; do
    if [[ -x $build/bench/rustik_$path ]] && "$build/bench/rustik_filter_path" | grep -qx "$path available"; then
      names+=("rustik, $path path"); cmds+=("$build/bench/rustik_$path")
    fi
  done
  size_mib=$(awk -v b="$(stat -c %s "$text")" 'BEGIN { printf "%.1f", b / 1048576 }')
  cat "$text" > /dev/null
  local times=() round i start end
  for ((round = 0; round < rounds; round++)); do
    for i in "${!cmds[@]}"; do
      start=$(date +%s%N)
      taskset -c "$cpu" ${cmds[$i]} < "$text" > /dev/null || true
      end=$(date +%s%N)
      times+=("$i $(( end - start ))")
    done
  done
  echo "rustik ($size_mib MiB, pinned to cpu $cpu, $rounds alternated rounds, medians)"
  printf '  %-28s %9s %10s %9s\n' command seconds MiB/s "ratio to tr"
  local tr_ns="" ns
  for i in "${!cmds[@]}"; do
    ns=$(printf '%s\n' "${times[@]}" | awk -v i="$i" '$1 == i { print $2 }' | sort -n |
         awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : int((t[NR / 2] + t[NR / 2 + 1]) / 2) }')
    [[ -z $tr_ns ]] && tr_ns=$ns
    # The name through the environment: awk -v would read its backslashes.
    NAME=${names[$i]} awk -v ns="$ns" -v tr="$tr_ns" -v m="$size_mib" \
      'BEGIN { printf "  %-28s %9.4f %10.1f %8.2fx\n", ENVIRON["NAME"], ns / 1e9, m / (ns / 1e9), tr / ns }'
  done
  echo "  rustik peak resident memory: $(peak_kib "$build/rustik < '$text'") KiB on $mib MiB," \
       "$(peak_kib "head -c 1048576 '$text' | $build/rustik") KiB on 1 MiB"
}

bench_wordsift() {
  for input in "$binary" "$text"; do
    compare "wordsift on $(basename "$input")" "$input" \
      "wordsift FILE 5 /Q => $build/wordsift '$input' 5 /Q" \
      "strings -n 5 FILE => strings -n 5 '$input'"
  done
  echo "  wordsift peak resident memory: $(peak_kib "$build/wordsift '$binary' 5 /Q") KiB on $mib MiB," \
       "$(peak_kib "$build/wordsift '$data/text-16.txt' 5 /Q") KiB on 16 MiB"
}

bench_abctally() {
  compare "abctally" "$text" \
    "abctally FILE => $build/abctally '$text' 2> /dev/null" \
    "tr a-z A-Z < FILE => tr a-z A-Z < '$text'" \
    "tr -cd A-Za-z < FILE | wc -c => tr -cd A-Za-z < '$text' | wc -c"
  echo "  abctally peak resident memory: $(peak_kib "$build/abctally '$text'") KiB on $mib MiB," \
       "$(peak_kib "$build/abctally '$data/text-16.txt'") KiB on 16 MiB"
}

programs=("$@")
(( ${#programs[@]} )) || programs=(rustik wordsift abctally)
for p in "${programs[@]}"; do
  [[ -x $build/$p ]] || { echo "$build/$p is not built (run make)" >&2; continue; }
  "bench_$p"
done
