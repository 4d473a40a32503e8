#!/usr/bin/env bash
# What `make test` shows of ctest (tools/ctest-brief), on a project of four
# tests: one that passes with a long name, one that fails and writes, one
# skipped, one short that passes. In a pipe, each test has a line with its
# name in full and none is padded; on a terminal of 80 columns, the passing
# ones leave nothing on the screen. Either way the failing test's output
# follows its line, ctest's closing lines are ctest's own, and the exit
# status is ctest's.
#   ctest_brief_test.sh SOURCE_DIR
set -euo pipefail
source=$1
scratch=$(mktemp -d)
socket=ctest-brief-test-$$
trap 'tmux -L "$socket" kill-server 2> /dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "ctest_brief_test: $*" >&2; exit 1; }

long=table/a_test_with_a_name_much_longer_than_the_terminal_is_wide_as_the_case_table_makes_them/case
mkdir "$scratch/project"
cat > "$scratch/project/CMakeLists.txt" << EOF
cmake_minimum_required(VERSION 3.16)
project(probe NONE)
enable_testing()
add_test(NAME $long COMMAND true)
add_test(NAME fails COMMAND sh -c "echo what it wrote; exit 1")
add_test(NAME skipped COMMAND sh -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME short COMMAND true)
EOF
cmake -S "$scratch/project" -B "$scratch/build" > /dev/null
args=(--test-dir "$scratch/build" --output-on-failure -j 2)

status=0
ctest "${args[@]}" > "$scratch/ctest.out" 2> /dev/null || status=$?
(( status != 0 )) || fail "ctest passed a failing test"
# From the line that CI reads on, but for the time taken.
closing() { sed -n '/tests passed/,$p' "$1" | grep -v '^Total Test time'; }

echo "== in a pipe"
brief_status=0
"$source/tools/ctest-brief" "${args[@]}" > "$scratch/brief.out" 2> /dev/null || brief_status=$?
(( brief_status == status )) || fail "exit status $brief_status, ctest's is $status"
[[ $(closing "$scratch/brief.out") == "$(closing "$scratch/ctest.out")" ]] ||
  fail "the closing lines differ from ctest's: $(closing "$scratch/brief.out")"
! grep -q ' \.\.\.' "$scratch/brief.out" || fail "a padded line: $(grep ' \.\.\.' "$scratch/brief.out")"
! grep -q 'Start' "$scratch/brief.out" || fail "a Start line: $(grep 'Start' "$scratch/brief.out")"
grep -Eq "^ *[0-9]/4 +[0-9.]+ s  $long\$" "$scratch/brief.out" || fail "no line of the long name: $(cat "$scratch/brief.out")"
grep -Eq '^ *[0-9]/4 +[0-9.]+ s  short$' "$scratch/brief.out" || fail "no line of the short test: $(cat "$scratch/brief.out")"
grep -Eq '^ *[0-9]/4 +[0-9.]+ s  \*\*\*Skipped: skipped$' "$scratch/brief.out" ||
  fail "no line of the skipped test: $(cat "$scratch/brief.out")"
grep -A1 -E '^ *[0-9]/4 +[0-9.]+ s  \*\*\*Failed: fails$' "$scratch/brief.out" | grep -qx 'what it wrote' ||
  fail "the failing test's line and output: $(cat "$scratch/brief.out")"

echo "== on a terminal of 80 columns"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "'$source/tools/ctest-brief' ${args[*]} 2> /dev/null; echo \$? > '$scratch/status'; sleep 600"
for (( i = 0; i < 200; ++i )); do
  [[ -s $scratch/status ]] && break
  sleep 0.1
done
[[ -s $scratch/status ]] || fail "ctest-brief did not end on the terminal"
screen=$(tmux -L "$socket" capture-pane -p)
[[ $(cat "$scratch/status") == "$status" ]] || fail "exit status $(cat "$scratch/status") on the terminal, ctest's is $status"
# A progress line longer than the terminal would have left its first row.
! grep -q 'a_test_with\|short$\|Skipped:' <<< "$screen" || fail "a passing test stayed on the screen: $screen"
grep -A1 -E '^ *[0-9]/4 +[0-9.]+ s  \*\*\*Failed: fails$' <<< "$screen" | grep -qx 'what it wrote' ||
  fail "the failing test's line and output on the terminal: $screen"
grep -qx "$(grep 'tests passed' "$scratch/ctest.out")" <<< "$screen" || fail "no closing line on the terminal: $screen"
echo "ctest_brief_test: all well"
