#!/usr/bin/env bash
# The bench on tiny inputs, one round: it runs to its end, and leaves the
# source tree as it found it (its inputs belong in the build tree).
#   bench/source_tree_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
# Every file of the source tree but git's and the build trees'.
files() {
  find "$source_dir" -path "$source_dir/.git" -prune -o -path "$source_dir/build*" -prune -o \
    -path "$build_dir" -prune -o -type f -print | sort
}
before=$(files)
output=$(MIB=1 ROUNDS=1 THREADS_MIB=5 THREADS_ROUNDS=1 BUILD=$build_dir BENCH_DATA=$build_dir/bench-data-test "$(dirname "$0")/run.sh" 2>&1) || {
  echo "$output"
  echo "the bench failed" >&2
  exit 1
}
after=$(files)
if [[ $before != "$after" ]]; then
  echo "the bench changed the source tree:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
for line in "processor: " "wordsift: chooses the " "abctally: chooses the " "throughput over strings -n 5's" \
            "throughput over tr a-z A-Z's" "rustik, reference-1.txt" "wordsift, reference-1.txt" "peak resident memory, wordsift binaries-1.bin" "cat, the read alone" \
            "start-up: empty input" "time over cat's" "threads: " "rustik < F, default threads" "peak resident memory, default threads" "peak resident memory, prose-1.txt (1 MiB, one thread): cat "; do
  grep -qF "$line" <<< "$output" || { echo "$output"; echo "no line with '$line'" >&2; exit 1; }
done
echo "$output"
