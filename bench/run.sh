#!/usr/bin/env bash
# Throughput of the three programs beside their peers, on the same inputs in
# one run: each program as `make` builds it and once per instruction-set
# tier (the bench-only builds in BUILD/bench), pinned to one core, in
# alternated rounds; the median of each, and its throughput over the peer's.
#   bench/run.sh [rustik|wordsift|abctally ...]     (default: all)
# Environment: BUILD (default build), MIB (size of each input, default 128),
# ROUNDS (default 5), BENCH_CPU (the core, default 2), BENCH_DATA (where the
# inputs are kept, default BUILD/bench-data: never the source tree).
#
# Inputs: prose (the text fortune files of Debian's fortunes packages, over
# and over), a prose with longer words (the Debian Reference as plain text,
# over and over), the generated text of gen-text.awk, and a binary file made
# of the system's libraries and programs. Peers: `tr a-z A-Z` for rustik and
# abctally, `strings -n 5` for wordsift. A program (or peer) that ends with
# any other exit code than its own for success fails the bench.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD:-$here/../build}" && pwd)
mib=${MIB:-128}
rounds=${ROUNDS:-5}
cpu=${BENCH_CPU:-2}
data=${BENCH_DATA:-$build/bench-data}
mkdir -p "$data"
export LC_ALL=C
export TERM=dumb  # abctally leaves the screen alone

size_of() { stat -c %s "$1"; }

# FILE grown to $mib MiB by repeating SOURCE, then cut to exactly that.
repeat_to_size() {
  local source=$1 file=$2
  : > "$file.tmp"
  while (( $(size_of "$file.tmp") < mib << 20 )); do cat "$source" >> "$file.tmp"; done
  truncate -s $((mib << 20)) "$file.tmp"
  mv "$file.tmp" "$file"
}

text=$data/text-$mib.txt
if [[ ! -s $text ]]; then
  echo "generating $text" >&2
  awk -v bytes=$(( (mib < 16 ? mib : 16) << 20 )) -f "$here/gen-text.awk" > "$data/text-seed.txt"
  repeat_to_size "$data/text-seed.txt" "$text"
fi

prose=$data/prose-$mib.txt
if [[ ! -s $prose ]]; then
  echo "making $prose from the fortune files" >&2
  fortunes=/usr/share/games/fortunes
  # The text files only: not their indexes (.dat) nor the links (.u8).
  find "$fortunes" -maxdepth 1 -type f ! -name '*.*' | sort | xargs cat > "$data/fortunes.txt"
  [[ -s $data/fortunes.txt ]] || { echo "no fortune files in $fortunes (tools/install-deps bench)" >&2; exit 1; }
  repeat_to_size "$data/fortunes.txt" "$prose"
fi

reference=$data/reference-$mib.txt
if [[ ! -s $reference ]]; then
  echo "making $reference from the Debian Reference" >&2
  manual=/usr/share/debian-reference/debian-reference.en.txt.gz
  [[ -s $manual ]] || { echo "no $manual (tools/install-deps bench)" >&2; exit 1; }
  gzip -dc "$manual" > "$data/reference.txt"
  repeat_to_size "$data/reference.txt" "$reference"
fi

binary=$data/binary-$mib.bin
if [[ ! -s $binary ]]; then
  echo "making $binary from the system's libraries and programs" >&2
  find /usr/lib /usr/bin -type f -size +64k 2>/dev/null | sort > "$data/binary-sources.txt" || true  # unreadable folders
  : > "$data/binary-seed.bin"
  while read -r f && (( $(size_of "$data/binary-seed.bin") < mib << 20 )); do
    if [[ -r $f ]]; then cat "$f" >> "$data/binary-seed.bin"; fi
  done < "$data/binary-sources.txt"
  repeat_to_size "$data/binary-seed.bin" "$binary"
fi

mib_of() { awk -v b="$(size_of "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# Peak resident memory of a command line, KiB; the command must end with its code.
peak_kib() {
  local code=$1 line=$2 report status=0
  report=$(mktemp)
  /usr/bin/time -o "$report" -f %M bash -c "$line" > /dev/null 2>&1 || status=$?
  if (( status != code )); then
    echo "bench: '$line' ended with exit code $status, not $code" >&2
    rm -f "$report"
    exit 1
  fi
  tail -n 1 "$report"
  rm -f "$report"
}

# The tier a program chooses and the tiers it has, from its bench-only
# listing program: "chosen" then "TIER available|not available" lines.
tier_listing() {
  local program=$1
  if [[ -x $build/bench/${program}_tiers ]]; then "$build/bench/${program}_tiers"; fi
}

# compare TITLE FILE "name|exit code|command line" ...: the first entry is
# the peer. Each command line reads FILE (as an argument or on standard
# input) and is run pinned, in $rounds alternated rounds; a wrong exit code
# ends the bench.
compare() {
  local title=$1 file=$2; shift 2
  local names=() codes=() lines=() entry
  for entry in "$@"; do
    names+=("${entry%%|*}"); entry=${entry#*|}
    codes+=("${entry%%|*}"); lines+=("${entry#*|}")
  done
  cat "$file" > /dev/null  # page cache warm for everyone alike
  local times=() round i start end status
  for ((round = 0; round < rounds; round++)); do
    for i in "${!lines[@]}"; do
      status=0
      start=$(date +%s%N)
      taskset -c "$cpu" bash -c "exec ${lines[$i]}" > /dev/null 2>&1 || status=$?
      end=$(date +%s%N)
      if (( status != codes[i] )); then
        echo "bench: ${names[$i]} ended with exit code $status, not ${codes[$i]} ('${lines[$i]}')" >&2
        exit 1
      fi
      times+=("$i $(( end - start ))")
    done
  done
  local size_mib peer_ns="" ns ratio
  size_mib=$(mib_of "$file")
  echo
  echo "$title, $(basename "$file") ($size_mib MiB; pinned to cpu $cpu, $rounds alternated rounds, medians)"
  printf '  %-34s %9s %9s  %s\n' command seconds MiB/s "throughput over ${names[0]}'s"
  for i in "${!lines[@]}"; do
    ns=$(printf '%s\n' "${times[@]}" | awk -v i="$i" '$1 == i { print $2 }' | sort -n |
         awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : int((t[NR / 2] + t[NR / 2 + 1]) / 2) }')
    [[ -z $peer_ns ]] && peer_ns=$ns
    ratio=$( (( i == 0 )) && echo "(the peer)" || awk -v p="$peer_ns" -v n="$ns" 'BEGIN { printf "%.2fx", p / n }')
    # The name through the environment: awk -v would read its backslashes.
    NAME=${names[$i]} awk -v ns="$ns" -v m="$size_mib" -v r="$ratio" \
      'BEGIN { printf "  %-34s %9.4f %9.1f  %s\n", ENVIRON["NAME"], ns / 1e9, m / (ns / 1e9), r }'
  done
}

# The program as `make` builds it, then each available tier's bench-only
# build: "name|code|command line" entries, with FILE standing for the input.
program_entries() {
  local program=$1 code=$2 arguments=$3 listing t
  listing=$(tier_listing "$program")
  echo "$program|$code|$build/$program $arguments"
  for t in avx512 avx2 sse2 scalar; do
    if [[ -x $build/bench/${program}_$t ]] && grep -qx "$t available" <<< "$listing"; then
      echo "$program, $t tier|$code|$build/bench/${program}_$t $arguments"
    fi
  done
}

# compare_program TITLE PROGRAM CODE ARGUMENTS FILE PEER: ARGUMENTS with FILE
# in place of the input.
compare_program() {
  local title=$1 program=$2 code=$3 arguments=$4 file=$5 peer=$6 entries=()
  mapfile -t entries < <(program_entries "$program" "$code" "${arguments//FILE/\'$file\'}")
  compare "$title" "$file" "${peer//FILE/\'$file\'}" "${entries[@]}"
}

describe() {
  local program=$1 listing
  listing=$(tier_listing "$program")
  if [[ -z $listing ]]; then
    echo "$program: no tier listing in $build/bench"
    return
  fi
  echo "$program: chooses the $(head -n 1 <<< "$listing") tier" \
       "(available: $(awk '$2 == "available" { printf "%s%s", sep, $1; sep = " " }' <<< "$listing");" \
       "built: $(awk 'NR > 1 { printf "%s%s", sep, $1; sep = " " }' <<< "$listing"))"
}

bench_rustik() {
  describe rustik
  local input
  for input in "$prose" "$reference" "$text"; do
    compare_program rustik rustik 1 "< FILE" "$input" "tr a-z A-Z|0|tr a-z A-Z < FILE"
  done
  echo "  peak resident memory, rustik < $(basename "$prose") ($mib MiB): $(peak_kib 1 "$build/rustik < '$prose'") KiB"
}

bench_wordsift() {
  describe wordsift
  local input
  for input in "$binary" "$prose" "$text"; do
    compare_program wordsift wordsift 1 "FILE 5 /Q" "$input" "strings -n 5|0|strings -n 5 FILE"
  done
  echo "  peak resident memory, wordsift $(basename "$binary") 5 /Q ($mib MiB):" \
       "$(peak_kib 1 "$build/wordsift '$binary' 5 /Q") KiB"
  echo "  peak resident memory, wordsift $(basename "$prose") 5 /Q ($mib MiB):" \
       "$(peak_kib 1 "$build/wordsift '$prose' 5 /Q") KiB"
}

bench_abctally() {
  describe abctally
  local input
  for input in "$prose" "$text"; do
    compare_program abctally abctally 0 "FILE" "$input" "tr a-z A-Z|0|tr a-z A-Z < FILE"
  done
  echo "  peak resident memory, abctally $(basename "$prose") ($mib MiB): $(peak_kib 0 "$build/abctally '$prose'") KiB"
}

programs=("$@")
(( ${#programs[@]} )) || programs=(rustik wordsift abctally)
echo "processor: $(awk -F': ' '/^model name/ { m = $2 } /^cpu family/ { f = $2 } /^model\t/ { n = $2 }
                            END { printf "%s (family %s, model %s)", m, f, n }' /proc/cpuinfo)"
for p in "${programs[@]}"; do
  [[ -x $build/$p ]] || { echo "$build/$p is not built (run make)" >&2; exit 1; }
  cmake --build "$build" --target "${p}_bench_programs" > /dev/null ||
    echo "bench: $p's bench-only programs did not build; only $p itself is measured" >&2
done
for p in "${programs[@]}"; do
  echo
  "bench_$p"
done
