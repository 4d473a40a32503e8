#!/usr/bin/env bash
# The NEON tier's speed beside the scalar tier's on arm64, estimated, since
# no arm64 processor is at hand to measure it: each core (rustik's filter,
# wordsift's scanner, abctally's tally) is cross-compiled as the build
# compiles it (-O3) into bench/neon-trace.cpp, which pushes a file through
# it twice by one tier under qemu; qemu records, in order, every instruction
# of the core (and of the memcpy/memset it calls) that the second push runs,
# and llvm-mca times that sequence on a processor's model. The figure is
# cycles per 64 input bytes for the whole push: the core's hot loops and
# all else it does on that input.
#   bench/neon-estimate.sh [WORK_DIR [PROGRAM...]]
# WORK_DIR defaults to build-neon-estimate, the programs to all three.
# Environment: LLVM_MCA (default: the newest llvm-mca-NN there is; the
# output names the model each processor is timed by: llvm-mca 19 has one
# of the Neoverse N1, 14 times it by the Cortex-A57's, and both time the
# Cortex-A72 by the A57's), CPUS (llvm-mca's -mcpu names, default
# "neoverse-n1 cortex-a72"), KIB (the size of each input, default 16).
#
# Inputs, as the bench's: prose (a piece of the text fortune files, from
# their first MiB on, past the ASCII art), the generated text of
# gen-text.awk, and for wordsift a binary file (the start of the traced
# program itself).
# Needs: g++-aarch64-linux-gnu, qemu-user-static, llvm-14 or later (llvm-19
# for the N1's own model), fortunes (tools/install-deps bench).
# llvm-mca takes every branch as foreseen and every load as a hit in the
# first-level cache: the figures compare the tiers, they promise no speed.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${1:-$source_dir/build-neon-estimate}")
(( $# )) && shift
programs=" ${*:-rustik wordsift abctally} "
mca=${LLVM_MCA:-}
if [[ -z $mca ]]; then
  for version in 19 18 17 16 15 14; do
    command -v "llvm-mca-$version" > /dev/null && { mca=llvm-mca-$version; break; }
  done
fi
mca=${mca:-llvm-mca-14}
cpus=${CPUS:-neoverse-n1 cortex-a72}
kib=${KIB:-16}
cxx=aarch64-linux-gnu-g++
nm=aarch64-linux-gnu-nm
for tool in "$cxx:g++-aarch64-linux-gnu" "qemu-aarch64-static:qemu-user-static" "$mca:llvm-14"; do
  command -v "${tool%%:*}" > /dev/null || { echo "neon-estimate: ${tool%%:*} is missing (Debian package ${tool#*:})" >&2; exit 1; }
done
mkdir -p "$work"

cmake -DTABLE="$source_dir/translator/keyword_table.txt" -DOUTPUT="$work/keyword_rows.inc" \
  -P "$source_dir/translator/keyword_rows.cmake"
program=$work/neon-trace
(
  cd "$source_dir"
  "$cxx" -O3 -DNDEBUG -std=c++20 -static -Wall -Wextra -Itranslator -Iscanner -Itally -Iplatform/portable -Itiers \
    -I"$work" bench/neon-trace.cpp translator/filter.cpp translator/kernels.cpp translator/keyword_dump.cpp \
    scanner/arguments.cpp scanner/scanner.cpp scanner/kernels.cpp tally/tally.cpp tally/kernels.cpp tally/chart.cpp \
    tally/progress.cpp -o "$program"
)

bytes=$((kib * 1024))
fortunes=/usr/share/games/fortunes
find "$fortunes" -maxdepth 1 -type f ! -name '*.*' | sort | xargs cat > "$work/fortunes.txt"
tail -c +$((1 << 20)) "$work/fortunes.txt" | head -c $bytes > "$work/prose.txt" || true  # head leaves early
[[ $(stat -c %s "$work/prose.txt") == "$bytes" ]] || { echo "neon-estimate: no fortune files in $fortunes (tools/install-deps bench)" >&2; exit 1; }
awk -v bytes=$bytes -f "$source_dir/bench/gen-text.awk" | head -c $bytes > "$work/generated.txt" || true
head -c $bytes "$program" > "$work/binary.bin"

# The functions a core runs: its own, by namespace, and the C library's
# copies (qemu's processor below is one whose memcpy is the plain one).
ranges() {
  "$nm" -C -S --defined-only "$program" | awk -v core="$1::" '
    $3 ~ /^[TtWw]$/ && (index($0, core) || $4 ~ /^(__mem(cpy|move|set)_|neon_trace_mark$)/) {
      printf "%s0x%s+0x%s", (n++ ? "," : ""), $1, $2
    }'
}

# qemu's log of the blocks it translated (in_asm) and of each block it ran
# (exec, nochain: every run of a block is logged) to the instructions run
# from neon_trace_mark() on,
# as llvm-mca reads them: branch targets and addresses become one label;
# calls become nops, their callees being in the sequence themselves.
instructions() {
  awk '
    function fixed(op, args,   n, parts, i, out) {
      if (op == "bl" || op == "blr") return "nop"
      if (op ~ /^(b|cbz|cbnz|tbz|tbnz)$/ || op ~ /^b\./) {
        n = split(args, parts, /, */); parts[n] = "target"
        out = parts[1]; for (i = 2; i <= n; ++i) out = out ", " parts[i]
        return op " " out
      }
      if (op == "adr" || op == "adrp" || (op ~ /^ldr/ && args !~ /\[/)) { sub(/,.*/, ", target", args) }
      return op " " args
    }
    BEGIN { print "target:" }
    /^IN:/ { block = ""; marker = $2 == "neon_trace_mark"; next }
    /^----/ { block = ""; next }
    /^0x[0-9a-f]+:/ {
      if (block == "") {
        block = $1; sub(/^0x0*/, "", block); sub(/:$/, "", block); count[block] = 0
        if (marker) mark = block
      }
      op = $3; args = $0; sub(/^0x[0-9a-f]+: +[0-9a-f]+ +[^ ]+ */, "", args); sub(/ +$/, "", args)
      code[block, count[block]++] = fixed(op, args)
      next
    }
    /^Trace / {
      block = ""
      split($0, f, "/"); start = f[2]; sub(/^0*/, "", start)
      if (start == mark) timed = 1
      if (timed) for (i = 0; i < count[start]; ++i) print "\t" code[start, i]
    }' "$1"
}

estimate() {
  local program_name=$1 tier=$2 input=$3 log=$work/$1-$2-${3##*/}
  qemu-aarch64-static -cpu cortex-a72 -d in_asm,exec,nochain -dfilter "$(ranges "$4")" -D "$log.log" \
    "$program" "$program_name" "$tier" "$input" > /dev/null
  instructions "$log.log" > "$log.s"
  local size cycles
  size=$(stat -c %s "$input")
  printf '%s %s' "$tier" $(($(grep -c . "$log.s") - 1))
  for cpu in $cpus; do
    cycles=$("$mca" -mtriple=aarch64 -mcpu="$cpu" -iterations=1 "$log.s" 2> /dev/null | awk '/^Total Cycles:/ { print $3 }')
    printf ' %s' "$(awk -v c="$cycles" -v s="$size" 'BEGIN { printf "%.0f", c * 64 / s }')"
  done
  echo
}

# The model llvm-mca times a processor by, by the name of its first unit.
model_of() {
  printf 'add x0, x0, x1\n' | "$mca" -mtriple=aarch64 -mcpu="$1" -iterations=1 -resource-pressure 2> /dev/null |
    awk '/^\[0\] +- / { sub(/Unit.*/, "", $3); print $3; exit }'
}

models=""
for cpu in $cpus; do models+=" $cpu ($(model_of "$cpu")'s model)"; done
echo "cycles per 64 input bytes, estimated by $mca ($("$mca" --version | awk '/LLVM version/ { print $NF }'))"
echo "on traces of $kib KiB runs under qemu; columns: tier, instructions run, then cycles on$models;"
echo "then the scalar tier's cycles over the NEON tier's"
for row in "rustik translator prose.txt" "rustik translator generated.txt" "wordsift scanner binary.bin" \
           "wordsift scanner prose.txt" "abctally tally prose.txt" "abctally tally generated.txt"; do
  read -r name core input <<< "$row"
  [[ $programs == *" $name "* ]] || continue
  echo "$name, $input:"
  neon=$(estimate "$name" neon "$work/$input" "$core")
  scalar=$(estimate "$name" scalar "$work/$input" "$core")
  echo "  $neon"
  echo "  $scalar"
  echo "  $(awk -v n="$neon" -v s="$scalar" 'BEGIN {
    split(n, a, " "); k = split(s, b, " "); line = "scalar/neon"
    for (i = 3; i <= k; ++i) line = line sprintf(" %.2fx", b[i] / a[i])
    print line
  }')"
done
