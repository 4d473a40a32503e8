#!/usr/bin/env bash
# The set-up a new user meets before anything is built: tools/install-deps
# with a lock another user made, and on a system without apt-get or
# dpkg-query; tools/configure when CMAKE_ARGS change back; `make` without
# the directory noise of CMake's make calls; and `make clean`.
#   setup_test.sh SOURCE_DIR CXX_COMPILER
set -euo pipefail
source=$1
compiler=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"  # for the second user below
fail() { echo "setup_test: $*" >&2; exit 1; }

echo "== install-deps with nothing to install: a lock that another user made stops no one"
if (( EUID == 0 )); then
  # A sticky, world-writable folder like /tmp, and the lock in it as the
  # first user left it (0644); the second user is nobody, from a copy of the
  # script that nobody can read wherever the tree is checked out.
  shared=$scratch/tmp
  mkdir -m 1777 "$shared"
  (umask 022; : > "$shared/dostext-install-deps.lock")
  cp "$source/tools/install-deps" "$shared/install-deps"
  chmod 0755 "$shared/install-deps"
  setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR="$shared" "$shared/install-deps" build \
    > "$scratch/out" 2>&1 || fail "install-deps as another user: $(cat "$scratch/out")"
  [[ ! -s $scratch/out ]] || fail "install-deps with nothing to install said: $(cat "$scratch/out")"
else
  echo "(not root: no second user to run it as; skipped)"
fi

echo "== make without apt-get or dpkg-query: it says what Debian would install, and builds"
# Every program of this system but the package tools.
bin=$scratch/bin
mkdir "$bin"
for dir in /usr/local/bin /usr/bin /usr/sbin /bin /sbin; do
  [[ -d $dir ]] || continue
  for program in "$dir"/*; do
    name=${program##*/}
    case $name in apt | apt-get | apt-cache | dpkg | dpkg-query) continue ;; esac
    [[ -e $bin/$name ]] || ln -s "$program" "$bin/$name"
  done
done
(cd "$source" && env PATH="$bin" make JOBS=4 BUILD="$scratch/build" CMAKE_ARGS="-DCMAKE_CXX_COMPILER=$compiler -DDOSTEXT_TESTS=OFF" \
  > "$scratch/make.log" 2>&1) || fail "make without apt-get failed: $(tail "$scratch/make.log")"
for program in rustik abctally wordsift; do
  [[ -x $scratch/build/$program ]] || fail "make without apt-get built no $program"
done
grep -q '^install-deps: .*: cmake make g++ dpkg-dev$' "$scratch/make.log" ||
  fail "make without apt-get did not name the packages: $(head -3 "$scratch/make.log")"
# What is left to read is what matters: no line of the recursive make calls.
! grep -q 'Entering directory\|Leaving directory' "$scratch/make.log" ||
  fail "make printed $(grep -c 'directory' "$scratch/make.log") lines of Entering/Leaving directory"

echo "== CMAKE_ARGS taken away again: the cache keeps nothing of them"
other=$(command -v clang++ || command -v "$compiler")
env -u CXX "$source/tools/configure" "$scratch/switched" programs -DCMAKE_CXX_COMPILER="$other" > /dev/null
env -u CXX "$source/tools/configure" "$scratch/switched" programs > /dev/null
env -u CXX "$source/tools/configure" "$scratch/fresh" programs > /dev/null
cache_compiler() { sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt"; }
[[ $(cache_compiler "$scratch/switched") == "$(cache_compiler "$scratch/fresh")" ]] ||
  fail "after CMAKE_ARGS=-DCMAKE_CXX_COMPILER=$other, a plain configure kept $(cache_compiler "$scratch/switched")"

echo "== make help names every target"
make -s -C "$source" help > "$scratch/help" 2>&1 || fail "make help: $(cat "$scratch/help")"
for target in $(sed -n 's/^\.PHONY: *//p' "$source/Makefile"); do
  grep -q "^make $target " "$scratch/help" || [[ $target == all ]] || fail "make help does not name $target"
done
grep -q "^make  " "$scratch/help" || fail "make help does not name the default target"

echo "== make clean removes every tree the Makefile makes, and nothing else"
tree=$scratch/tree
mkdir -p "$tree"
cp -r "$source/Makefile" "$source/tools" "$source/README.md" "$tree/"
for dir in build build-dos build-windows build-release build-fuzz build-clang build-sanitize; do
  mkdir -p "$tree/$dir/sub"
  touch "$tree/$dir/sub/file"
done
make -s -C "$tree" clean > "$scratch/clean.log" 2>&1 || fail "make clean: $(cat "$scratch/clean.log")"
left=$(cd "$tree" && ls | tr '\n' ' ')
[[ $left == "Makefile README.md tools " ]] || fail "make clean left $left"
echo "setup_test: all well"
