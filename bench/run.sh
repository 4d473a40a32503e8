#!/usr/bin/env bash
# Throughput of the three programs beside their peers, on the same inputs in
# one run: each program as `make` builds it and once per instruction-set
# tier (the bench-only builds in BUILD/bench), pinned to one core, in
# alternated rounds; the median of each, and its throughput over the peer's.
#   bench/run.sh [rustik|wordsift|abctally|threads ...]     (default: all)
# Then the start-up of each program on empty input beside cat's, and the
# peak resident memory of each on the prose.
# Environment: BUILD (default build), MIB (size of each input, default 128),
# ROUNDS (default 5), BENCH_CPU (the core, default 2), BENCH_DATA (where the
# inputs are kept, default BUILD/bench-data: never the source tree),
# STARTUP_RUNS (the start-up row's runs of each command, times ROUNDS;
# default 200), WASM_BUILD (the .wasm programs of make wasm, run under node
# beside the others where they are built; default build-wasm), THREADS_MIB
# (the size of the threads' inputs, default 1024) and THREADS_ROUNDS (their
# rounds, default 3).
#
# Inputs: prose (the text fortune files of Debian's fortunes packages, over
# and over), a prose with longer words (the Debian Reference as plain text,
# over and over), the generated text of gen-text.awk, and a binary file: the
# regular files of /usr/bin, then those of the libraries' folder
# (/usr/lib/x86_64-linux-gnu), each sorted by path. Peers: `tr a-z A-Z` for
# rustik and abctally, `strings -n 5` for wordsift; beside them `cat`, the
# read alone, the ceiling of any program that reads the file. A program (or
# peer) that ends with any other exit code than its own for success fails
# the bench.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD:-$here/../build}" && pwd)
mib=${MIB:-128}
rounds=${ROUNDS:-5}
cpu=${BENCH_CPU:-2}
data=${BENCH_DATA:-$build/bench-data}
wasm_build=${WASM_BUILD:-$here/../build-wasm}
mkdir -p "$data"
export LC_ALL=C
export TERM=dumb  # abctally leaves the screen alone

size_of() { stat -c %s "$1"; }

# FILE grown to $mib MiB (or SIZE MiB) by repeating SOURCE, then cut to exactly that.
repeat_to_size() {
  local source=$1 file=$2 size=${3:-$mib}
  : > "$file.tmp"
  while (( $(size_of "$file.tmp") < size << 20 )); do cat "$source" >> "$file.tmp"; done
  truncate -s $((size << 20)) "$file.tmp"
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

# The system's programs, then its libraries, as the files are stored.
binary=$data/binaries-$mib.bin
if [[ ! -s $binary ]]; then
  echo "making $binary from the system's programs and libraries" >&2
  libraries=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
  { find /usr/bin -type f | sort; find "$libraries" -type f | sort; } > "$data/binary-sources.txt" 2>/dev/null || true  # unreadable folders
  : > "$data/binary-seed.bin"
  while read -r f && (( $(size_of "$data/binary-seed.bin") < mib << 20 )); do
    if [[ -r $f ]]; then cat "$f" >> "$data/binary-seed.bin"; fi
  done < "$data/binary-sources.txt"
  repeat_to_size "$data/binary-seed.bin" "$binary"
fi

mib_of() { awk -v b="$(size_of "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# Peak resident memory, KiB, of COMMAND with INPUT on its standard input;
# it must end with CODE. Run by time(1) itself, not through a shell, whose
# own pages would count: the peak is kept across exec.
#   peak_kib CODE INPUT COMMAND [ARGUMENT ...]
peak_kib() {
  local code=$1 input=$2 report status=0
  shift 2
  report=$(mktemp)
  /usr/bin/time -o "$report" -f %M "$@" < "$input" > /dev/null 2>&1 || status=$?
  if (( status != code )); then
    echo "bench: '$*' ended with exit code $status, not $code" >&2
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
# input) and is run pinned, in $rounds alternated rounds, as a whole
# process started by one shell; a wrong exit code ends the bench.
compare() {
  local title=$1 file=$2; shift 2
  local names=() codes=() lines=() entry
  for entry in "$@"; do
    names+=("${entry%%|*}"); entry=${entry#*|}
    codes+=("${entry%%|*}"); lines+=("${entry#*|}")
  done
  cat "$file" > /dev/null  # page cache warm for everyone alike
  # One shell pinned to the core runs every round, each command timed on
  # its own by the shell's clock, so that no shell's own start-up is
  # counted: "index nanoseconds status" for every run.
  local times=() report i ns status
  report=$("${pinning[@]}" bash -c '
    rounds=$1; shift
    for ((r = 0; r < rounds; r++)); do
      for ((i = 1; i <= $#; i++)); do
        start=${EPOCHREALTIME/[.,]/}
        status=0
        eval "${!i}" > /dev/null 2>&1 || status=$?
        end=${EPOCHREALTIME/[.,]/}
        echo "$((i - 1)) $(((end - start) * 1000)) $status"
      done
    done' compare "$rounds" "${lines[@]}")
  while read -r i ns status; do
    if (( status != codes[i] )); then
      echo "bench: ${names[$i]} ended with exit code $status, not ${codes[$i]} ('${lines[$i]}')" >&2
      exit 1
    fi
    times+=("$i $ns")
  done <<< "$report"
  local size_mib peer_ns="" ns ratio
  size_mib=$(mib_of "$file")
  echo
  echo "$title, $(basename "$file") ($size_mib MiB; $placement, $rounds alternated rounds, medians)"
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

# Each table's commands run pinned to one core, but for the threads'.
pinning=(taskset -c "$cpu")
placement="pinned to cpu $cpu"

# The program as `make` builds it, then the bench-only build of each tier
# that its listing names as built and available here, in the core's order
# (widest first): "name|code|command line" entries, with FILE standing for
# the input.
program_entries() {
  local program=$1 code=$2 arguments=$3 listing t
  listing=$(tier_listing "$program")
  echo "$program|$code|$build/$program $arguments"
  for t in $(awk 'NR > 1 && $2 == "available" { print $1 }' <<< "$listing"); do
    if [[ -x $build/bench/${program}_$t ]]; then
      echo "$program, $t tier|$code|$build/bench/${program}_$t $arguments"
    fi
  done
}

# compare_program TITLE PROGRAM CODE ARGUMENTS FILE PEER: ARGUMENTS with FILE
# in place of the input. Where make wasm has built it, the program as
# WebAssembly too, under node (tools/wasi-run), from the input's folder: the
# only one it may open files in.
compare_program() {
  local title=$1 program=$2 code=$3 arguments=$4 file=$5 peer=$6 entries=()
  mapfile -t entries < <(program_entries "$program" "$code" "${arguments//FILE/\'$file\'}")
  local wasm=$wasm_build/$program.wasm
  [[ -f $wasm ]] && entries+=("$program.wasm, in node|$code|(cd '$(dirname "$file")' &&
    '$here/../tools/wasi-run' '$wasm' ${arguments//FILE/\'$(basename "$file")\'})")
  compare "$title" "$file" "${peer//FILE/\'$file\'}" "${entries[@]}" \
    "cat, the read alone|0|cat '$file'"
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
  # Through a pipe from cat, beside the pipe alone (cat | cat): the reader
  # on the same core as cat, then on the next one (a core of its own, as
  # an unpinned pipeline mostly runs). A pipeline's status is its
  # reader's. (A name holds no "|": it ends the name.)
  local other=$(( (cpu + 1) % $(nproc) )) f="'$prose'"
  compare "rustik through a pipe" "$prose" "cat, piped to cat|0|cat $f | cat" \
    "cat, piped to rustik|1|cat $f | $build/rustik" "cat, piped to tr a-z A-Z|0|cat $f | tr a-z A-Z" \
    "cat, piped to cat on cpu $other|0|cat $f | taskset -c $other cat" \
    "cat, piped to rustik on cpu $other|1|cat $f | taskset -c $other $build/rustik" \
    "cat, piped to tr on cpu $other|0|cat $f | taskset -c $other tr a-z A-Z"
}

bench_wordsift() {
  describe wordsift
  local input
  for input in "$binary" "$prose" "$reference" "$text"; do
    compare_program wordsift wordsift 1 "FILE 5 /Q" "$input" "strings -n 5|0|strings -n 5 FILE"
  done
  echo "  peak resident memory, wordsift $(basename "$binary") 5 /Q ($mib MiB):" \
       "$(peak_kib 1 /dev/null "$build/wordsift" "$binary" 5 /Q) KiB"
}

bench_abctally() {
  describe abctally
  local input
  for input in "$prose" "$reference" "$text"; do
    compare_program abctally abctally 0 "FILE" "$input" "tr a-z A-Z|0|tr a-z A-Z < FILE"
  done
}

# Start-up: each program on empty input beside `cat /dev/null`, in the
# same run. One run is about a millisecond, and a shared machine's load
# comes and goes: so the commands take turns run by run (cat, rustik,
# wordsift, abctally, cat, ...), $rounds x $startup_runs runs of each, all
# from one shell pinned to the core, each run timed on its own by the
# shell's clock ($EPOCHREALTIME, no process of its own). The median run of
# each, and its time over cat's (below 1 is faster than cat).
startup_runs=${STARTUP_RUNS:-200}

bench_startup() {
  # "exit code|command line": on empty input, rustik and wordsift end
  # with 1 (no word translated, no string found).
  local entries=("0|cat /dev/null") p entry lines=() line status
  for p in "${programs[@]}"; do
    case $p in
      rustik) entries+=("1|$build/rustik") ;;
      wordsift) entries+=("1|$build/wordsift /dev/null 5 /Q") ;;
      abctally) entries+=("0|$build/abctally /dev/null") ;;
    esac
  done
  for entry in "${entries[@]}"; do
    lines+=("${entry#*|}")
    read -ra line <<< "${entry#*|}"
    status=0
    "${line[@]}" < /dev/null > /dev/null 2>&1 || status=$?
    if (( status != ${entry%%|*} )); then
      echo "bench: '${entry#*|}' on empty input ended with exit code $status, not ${entry%%|*}" >&2
      exit 1
    fi
  done
  # "index microseconds" for every run.
  local times
  times=$(taskset -c "$cpu" bash -c '
    runs=$1; shift
    for ((r = 0; r < runs; r++)); do
      for ((i = 1; i <= $#; i++)); do
        read -ra line <<< "${!i}"
        start=${EPOCHREALTIME/[.,]/}
        "${line[@]}" < /dev/null > /dev/null 2>&1
        end=${EPOCHREALTIME/[.,]/}
        echo "$((i - 1)) $((end - start))"
      done
    done' startup $((rounds * startup_runs)) "${lines[@]}") || true
  echo "start-up: empty input, each beside cat /dev/null (pinned to cpu $cpu, $((rounds * startup_runs))" \
       "runs of each in turn, medians)"
  printf '  %-34s %9s  %s\n' command ms/run "time over cat's"
  local peer_us="" us ratio i
  for i in "${!lines[@]}"; do
    us=$(awk -v i="$i" '$1 == i { print $2 }' <<< "$times" | sort -n |
         awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
    [[ -z $peer_us ]] && peer_us=$us
    ratio=$( (( i == 0 )) && echo "(the peer)" || awk -v p="$peer_us" -v n="$us" 'BEGIN { printf "%.2fx", n / p }')
    NAME=${lines[$i]#"$build/"} awk -v us="$us" -v r="$ratio" \
      'BEGIN { printf "  %-34s %9.3f  %s\n", ENVIRON["NAME"], us / 1e3, r }'
  done
}

# Peak resident memory of each program on the prose, beside cat's, each on
# one thread (the threads' table has theirs on many).
bench_memory() {
  local -x DOSTEXT_THREADS=1
  local report="cat $(peak_kib 0 /dev/null cat "$prose") KiB" p
  for p in "${programs[@]}"; do
    case $p in
      rustik) report+=", rustik $(peak_kib 1 "$prose" "$build/rustik") KiB" ;;
      wordsift) report+=", wordsift $(peak_kib 1 /dev/null "$build/wordsift" "$prose" 5 /Q) KiB" ;;
      abctally) report+=", abctally $(peak_kib 0 /dev/null "$build/abctally" "$prose") KiB" ;;
    esac
  done
  echo "peak resident memory, $(basename "$prose") ($mib MiB, one thread): $report"
}

# One large file on every core: each program at 1, 2, 4 and 8 threads and
# at its default, unpinned, on $threads_mib MiB page-cached (the binary and
# the prose above, repeated), beside cat (one reader), strings, GNU
# parallel's strings on parts of the file (the users' workaround, which
# cuts words at its blocks) and tr; then each program's peak memory there.
threads_mib=${THREADS_MIB:-1024}
threads_rounds=${THREADS_ROUNDS:-3}

bench_threads() {
  local big_binary=$data/binaries-$threads_mib.bin big_prose=$data/prose-$threads_mib.txt
  [[ -s $big_binary ]] || repeat_to_size "$binary" "$big_binary" "$threads_mib"
  [[ -s $big_prose ]] || repeat_to_size "$prose" "$big_prose" "$threads_mib"
  local usable
  usable=$(taskset -pc $$ | awk -F': ' '{ print $2 }')
  echo "threads: $(nproc) processors this process may use (cpus $usable) of $(nproc --all);" \
       "DOSTEXT_THREADS unset is the default"
  local saved_rounds=$rounds saved_pinning=("${pinning[@]}") saved_placement=$placement
  rounds=$threads_rounds pinning=() placement="unpinned"
  # "name|code|command line" at each count of threads, FILE the input.
  at_threads() {
    local name=$1 code=$2 line=$3 t
    for t in 1 2 4 8; do echo "$name, $t thread$( ((t > 1)) && echo s)|$code|DOSTEXT_THREADS=$t $line"; done
    echo "$name, default threads|$code|$line"
  }
  local f entries=()
  peers() {
    f="'$1'"
    entries=("cat F > /dev/null|0|cat $f" "strings -n 5 F|0|strings -n 5 $f"
             "parallel --pipepart strings (inexact)|0|parallel --will-cite --pipepart -a $f --block -1 -k strings -n 5")
  }
  peers "$big_binary"
  mapfile -t -O ${#entries[@]} entries < <(at_threads "wordsift F 5 /Q" 1 "$build/wordsift $f 5 /Q")
  compare "threads, binary" "$big_binary" "${entries[@]}"
  peers "$big_prose"
  entries+=("tr a-z A-Z < F|0|tr a-z A-Z < $f")
  mapfile -t -O ${#entries[@]} entries < <(at_threads "wordsift F 5 /Q" 1 "$build/wordsift $f 5 /Q")
  mapfile -t -O ${#entries[@]} entries < <(at_threads "abctally F" 0 "$build/abctally $f")
  mapfile -t -O ${#entries[@]} entries < <(at_threads "rustik < F" 1 "$build/rustik < $f")
  compare "threads, prose" "$big_prose" "${entries[@]}"
  # Smaller files, down to where the split starts: the default beside one
  # thread, which it must never be slower than.
  local small size
  rounds=9
  for size in 4 16 128; do
    small=$data/prose-$size-of-128.txt
    [[ -s $small ]] || head -c $((size << 20)) "$prose" > "$small"
    f="'$small'"
    compare "threads, wordsift" "$small" "wordsift F 5 /Q, 1 thread|1|DOSTEXT_THREADS=1 $build/wordsift $f 5 /Q" \
      "wordsift F 5 /Q, default threads|1|$build/wordsift $f 5 /Q"
    compare "threads, abctally" "$small" "abctally F, 1 thread|0|DOSTEXT_THREADS=1 $build/abctally $f" \
      "abctally F, default threads|0|$build/abctally $f"
    compare "threads, rustik" "$small" "rustik < F, 1 thread|1|DOSTEXT_THREADS=1 $build/rustik < $f" \
      "rustik < F, default threads|1|$build/rustik < $f"
  done
  echo "  peak resident memory, default threads ($threads_mib MiB):" \
       "wordsift $(peak_kib 1 /dev/null "$build/wordsift" "$big_binary" 5 /Q) KiB (binary)," \
       "wordsift $(peak_kib 1 /dev/null "$build/wordsift" "$big_prose" 5 /Q) KiB," \
       "abctally $(peak_kib 0 /dev/null "$build/abctally" "$big_prose") KiB," \
       "rustik $(peak_kib 1 "$big_prose" "$build/rustik") KiB (prose)"
  rounds=$saved_rounds pinning=("${saved_pinning[@]}") placement=$saved_placement
}

programs=("$@")
(( ${#programs[@]} )) || programs=(rustik wordsift abctally threads)
echo "processor: $(awk -F': ' '/^model name/ { m = $2 } /^cpu family/ { f = $2 } /^model\t/ { n = $2 }
                            END { printf "%s (family %s, model %s)", m, f, n }' /proc/cpuinfo)"
for p in "${programs[@]}"; do
  [[ $p == threads ]] && continue
  [[ -x $build/$p ]] || { echo "$build/$p is not built (run make)" >&2; exit 1; }
  cmake --build "$build" --target "${p}_bench_programs" > /dev/null ||
    echo "bench: $p's bench-only programs did not build; only $p itself is measured" >&2
done
for p in "${programs[@]}"; do
  echo
  "bench_$p"
done
echo
bench_startup
bench_memory
