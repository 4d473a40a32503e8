#!/usr/bin/env bash
# Runs every fuzz target for a bounded time; fails on the first finding.
#   tests/fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
# Each target starts from its seed corpus (kept as committed) and grows a
# working corpus under BUILD_DIR; a crash or mismatch leaves its input in
# BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
status=0
for target in translation_filter word_scanner parse_arguments letter_tally split_file; do
  work=$build/fuzz-corpus/$target
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  if ! "$build/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" -max_len=8192 "$work" "$here/corpus/$target" \
      2> "$build/fuzz-$target.log"; then
    echo "fuzz: $target found a problem; see $build/fuzz-$target.log and $artifacts" >&2
    tail -n 40 "$build/fuzz-$target.log" >&2
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$build/fuzz-$target.log" || true
  echo "corpus: $(ls "$work" | wc -l) files; $(grep -o 'cov: [0-9]*' "$build/fuzz-$target.log" | tail -n 1)"
done
exit $status
