#!/usr/bin/env bash
# Installation and packaging, end to end, in a build tree of its own (so
# that nothing here races the other tests on the shared tree): `make install`
# into a scratch DESTDIR, `make deb`, `make uninstall`, which must leave the
# prefix exactly as it was; then the Debian package's metadata and contents,
# unpacked into a scratch root, and what lintian says of it. Each time the
# installed programs run once, the manual pages render without a warning and
# the documents are there. With DOSTEXT_TEST_DPKG=1 (CI; root) the package
# is also installed with dpkg -i, checked the same way, and removed.
#   package_test.sh SOURCE_DIR CXX_COMPILER
set -euo pipefail
source=$1
compiler=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
build=$scratch/build

# Runs the three programs found in $1, the pages found in $2, and checks the
# documents in $3.
check_installed() {
  local bin=$1 man=$2 doc=$3 rc
  printf 'It is nothing\n' | "$bin/rustik" > "$scratch/out" && rc=0 || rc=$?
  [[ $rc == 1 ]] || fail "rustik ended with $rc"
  cmp -s "$scratch/out" <(printf 'hit is nary a thang\r\n') || fail "rustik wrote $(od -c "$scratch/out")"

  printf 'the big cat.\n\x01\x02ABC' > "$scratch/words.bin"
  "$bin/wordsift" "$scratch/words.bin" 3 /q > "$scratch/out" && rc=0 || rc=$?
  [[ $rc == 1 ]] || fail "wordsift ended with $rc"
  cmp -s "$scratch/out" <(printf 'the big cat\r\nABC\r\n') || fail "wordsift wrote $(od -c "$scratch/out")"

  # No terminal: the chart alone, no escape sequence anywhere.
  setsid env -u TERM "$bin/abctally" "$scratch/words.bin" > "$scratch/out" 2> "$scratch/err" < /dev/null && rc=0 || rc=$?
  [[ $rc == 0 ]] || fail "abctally ended with $rc"
  grep -q "^A = 2 " "$scratch/out" || fail "abctally wrote $(cat -A "$scratch/out")"
  ! grep -q $'\e' "$scratch/out" "$scratch/err" || fail "abctally wrote an escape sequence without a terminal"

  for page in rustik abctally wordsift; do
    [[ -f $man/$page.1.gz ]] || fail "no manual page $man/$page.1.gz"
    man --warnings -E UTF-8 -l "$man/$page.1.gz" > "$scratch/page" 2> "$scratch/warnings" || fail "man $page failed"
    [[ ! -s $scratch/warnings ]] || fail "man $page: $(cat "$scratch/warnings")"
    grep -q "^NAME" "$scratch/page" || fail "man $page rendered no NAME section"
  done
  # The keyword table of the page is the program's, entry for entry.
  zcat "$man/rustik.1.gz" | sed -n '/^\.TP 16$/{n;s/^\.B \\&//;h;n;s/^\\&//;H;x;s/\n/ <---> /;p}' |
    sed 's/\\-/-/g; s/\\e/\\/g' > "$scratch/page-table"
  { "$bin/rustik" /w || true; } | tr -d '\r' | sed -n '8,127p' > "$scratch/dump-table"  # /w ends with 2
  [[ $(wc -l < "$scratch/page-table") == 120 ]] || fail "rustik.1 lists $(wc -l < "$scratch/page-table") keywords, not 120"
  diff "$scratch/dump-table" "$scratch/page-table" > "$scratch/table-diff" ||
    fail "rustik.1 and rustik /w disagree: $(head "$scratch/table-diff")"

  # The help screens send the reader to the README; the licence is LICENSE's.
  cmp -s <(zcat "$doc/README.md.gz") "$source/README.md" || fail "$doc/README.md.gz is not the README"
  # The pictures it shows, beside it where its links point.
  for picture in $(grep -o '(docs/[^)]*\.png)' "$source/README.md" | tr -d '()'); do
    cmp -s "$doc/$picture" "$source/$picture" || fail "$doc/$picture, a picture the README shows, is not installed"
  done
  [[ $(head -1 "$doc/copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$doc/copyright is not machine-readable: $(head -1 "$doc/copyright")"
  # Its licence paragraph, the indent taken off, is LICENSE after the holder's line.
  awk '/^License: Expat$/ { n++; next } n == 2' "$doc/copyright" | sed 's/^ \.$//; s/^ //' > "$scratch/licence"
  diff "$scratch/licence" <(sed '1,/^Copyright/d' "$source/LICENSE" | sed '1{/^$/d}') > "$scratch/licence-diff" ||
    fail "$doc/copyright and LICENSE disagree: $(head "$scratch/licence-diff")"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$doc/copyright" ||
    fail "$doc/copyright names another holder than LICENSE"
  [[ $(zcat "$doc/changelog.gz" | head -1) == "dostext ($version) "* ]] ||
    fail "$doc/changelog.gz starts with $(zcat "$doc/changelog.gz" | head -1), not version $version"
}
version=$(sed -n 's/^project(dostext VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")

# The prefix holds something of its own already, which must survive.
destdir=$scratch/destdir
mkdir -p "$destdir/opt/dostext/bin"
echo keep > "$destdir/opt/dostext/bin/other-program"
before=$(cd "$destdir" && find . | sort)
run_make() { make -s -C "$source" BUILD="$build" CMAKE_ARGS="-DCMAKE_CXX_COMPILER=$compiler -DDOSTEXT_TESTS=OFF" "$@" > "$scratch/make.log" 2>&1 ||
  fail "make $*: $(tail "$scratch/make.log")"; }

echo "== make install into a DESTDIR, make uninstall"
run_make install uninstall DESTDIR="$destdir" PREFIX=/opt/dostext
# Built from scratch, the programs come with no warning or note of the
# compiler's (GCC's on the ABI of 32-byte vectors was one), nothing that
# their builder could act on.
! grep -iE 'warning|note:' "$scratch/make.log" > "$scratch/noise" || fail "make prints: $(head -5 "$scratch/noise")"
[[ $(cd "$destdir" && find . | sort) == "$before" ]] || fail "make uninstall left $(cd "$destdir" && find . | sort)"

echo "== make install, make deb, make uninstall"
run_make install DESTDIR="$destdir" PREFIX=/opt/dostext
check_installed "$destdir/opt/dostext/bin" "$destdir/opt/dostext/share/man/man1" "$destdir/opt/dostext/share/doc/dostext"
run_make deb
run_make uninstall
[[ $(cd "$destdir" && find . | sort) == "$before" ]] || fail "make uninstall after make deb left $(cd "$destdir" && find . | sort)"

echo "== the Debian package"
deb=$(ls "$build"/dostext_*.deb)  # from the make deb above
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == dostext_*_"$arch".deb ]] || fail "package file named $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == dostext ]] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
[[ -n $(dpkg-deb -f "$deb" Version) ]] || fail "no Version"
# The C++ runtime is linked in (DOSTEXT_DEBIAN_HARDENING): libc is all.
[[ $(dpkg-deb -f "$deb" Depends) == *libc6* && $(dpkg-deb -f "$deb" Depends) != *libstdc++* ]] ||
  fail "Depends: $(dpkg-deb -f "$deb" Depends)"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version: $(dpkg-deb -f "$deb" Version), not $version"
[[ $(dpkg-deb -f "$deb" Description) == *wordsift* ]] || fail "Description: $(dpkg-deb -f "$deb" Description)"
# Errors and warnings alike: no copyright, no changelog, a description line
# too long, unstripped programs.
lintian --allow-root --fail-on error,warning "$deb" > "$scratch/lintian" 2>&1 || fail "lintian: $(cat "$scratch/lintian")"
# Debian's hardening, the unneeded .comment, and our overrides still needed.
lintian --allow-root --pedantic -I "$deb" > "$scratch/lintian" 2>&1 || true
! grep -E 'hardening-|binary-has-unneeded-section|unused-override|mismatched-override' "$scratch/lintian" ||
  fail "lintian --pedantic -I: $(cat "$scratch/lintian")"
dpkg-deb -c "$deb" > "$scratch/contents"
for file in ./usr/bin/rustik ./usr/bin/abctally ./usr/bin/wordsift ./usr/share/man/man1/rustik.1.gz \
  ./usr/share/doc/dostext/copyright ./usr/share/doc/dostext/changelog.gz ./usr/share/doc/dostext/README.md.gz; do
  grep -q " $file\$" "$scratch/contents" || fail "$file missing from the package"
done
dpkg-deb -x "$deb" "$scratch/root"
check_installed "$scratch/root/usr/bin" "$scratch/root/usr/share/man/man1" "$scratch/root/usr/share/doc/dostext"

if [[ ${DOSTEXT_TEST_DPKG:-} == 1 ]]; then
  echo "== dpkg -i, dpkg -r"
  (( EUID == 0 )) || fail "DOSTEXT_TEST_DPKG=1 needs root"
  [[ $(dpkg-query -W -f='${Status}' dostext 2> /dev/null || true) != *" installed" ]] ||
    fail "a package dostext is installed already; this test would replace it"
  dpkg -i "$deb" > "$scratch/dpkg" 2>&1 || fail "dpkg -i: $(cat "$scratch/dpkg")"
  trap 'dpkg -r dostext > /dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
  check_installed /usr/bin /usr/share/man/man1 /usr/share/doc/dostext
  dpkg -r dostext > "$scratch/dpkg" 2>&1 || fail "dpkg -r: $(cat "$scratch/dpkg")"
  for file in /usr/bin/rustik /usr/bin/abctally /usr/bin/wordsift /usr/share/man/man1/rustik.1.gz /usr/share/doc/dostext; do
    [[ ! -e $file ]] || fail "dpkg -r left $file"
  done
fi
echo "package_test: all well"
