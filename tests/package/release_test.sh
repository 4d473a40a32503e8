#!/usr/bin/env bash
# The downloads of `make release` as a user gets them: the sums hold; the
# Debian package passes lintian; DOSTEXT.ZIP is a FreeDOS package (8.3
# upper-case names, deflate, the LSM record, DOS text, the source); the
# Windows zip holds stripped programs and CR LF texts. Then the programs as
# unpacked run the shared table of cases: the DOS ones in DOSBox, the
# Windows ones under wine (with the Windows-only and console tests).
#   release_test.sh RELEASE_DIR WORK JOBS      (make test-release)
# WORK receives the unpacked files and a host tree for the tests.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
release=$(realpath "$1") work=$(realpath -m "$2") jobs=$3
fail() { echo "release_test: $*" >&2; exit 1; }
version=$(sed -n 's/^project(dostext VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work"

echo "== the files and their sums"
(cd "$release" && ls) > "$work/files"
diff "$work/files" <(printf '%s\n' DOSTEXT.ZIP SHA256SUMS "dostext-$version-win64.zip" "dostext-$version.tar.gz" \
  "dostext_${version}_$(dpkg --print-architecture).deb" | sort) || fail "the release holds other files than these"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"

echo "== the Debian package"
deb=$release/dostext_${version}_$(dpkg --print-architecture).deb
lintian --fail-on error,warning "$deb" > "$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
dpkg-deb -x "$deb" "$work/deb"
for program in rustik abctally wordsift; do
  [[ $(file -b "$work/deb/usr/bin/$program") == *", stripped"* ]] || fail "/usr/bin/$program is not stripped"
done

# Text as DOS shows it: printable ASCII, every line ended by CR LF, at most
# 79 columns (a line of 80 would wrap the cursor onto a blank line).
check_dos_text() {
  local file=$1
  [[ -s $file ]] || fail "$file is empty"
  [[ $(tail -c 2 "$file" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "$file does not end in CR LF"
  ! tr -d '\r' < "$file" | grep -q '[^ -~]' || fail "$file holds a byte that is not printable ASCII"
  ! sed 's/\r$//' "$file" | grep -q $'\r' || fail "$file holds a CR that ends no line"
  [[ $(grep -c $'\r$' "$file") == $(wc -l < "$file") ]] || fail "$file has lines that end in LF alone"
  (( $(tr -d '\r' < "$file" | wc -L) <= 79 )) || fail "$file has lines wider than 79 columns"
}
# The texts of a zip: the manuals (the system's pages rendered: NAME
# first, and none of what only Linux has), the system's own README and the
# licence, as CR LF copies of the files in the tree.
check_texts() {
  local system=$1 dir=$2 page
  for page in RUSTIK ABCTALLY WORDSIFT; do
    check_dos_text "$dir/$page.TXT"
    grep -q "^NAME"$'\r$' "$dir/$page.TXT" || fail "$dir/$page.TXT is no manual page"
    ! grep -nE '^ *\$ |/dev/|/usr/|TERM|terminal|\([1-9]\)' "$dir/$page.TXT" > "$work/unix-names" ||
      fail "$dir/$page.TXT speaks of Linux: $(head -3 "$work/unix-names")"
    grep -q '^ *C:\\>' "$dir/$page.TXT" || fail "$dir/$page.TXT shows no example at a C:\\> prompt"
  done
  check_dos_text "$dir/README.TXT"
  cmp -s "$dir/README.TXT" <(sed "s/@VERSION@/$version/g; s/\$/\r/" "$source/man/$system/README.TXT") ||
    fail "$dir/README.TXT is not man/$system/README.TXT"
  check_dos_text "$dir/LICENSE.TXT"
  cmp -s "$dir/LICENSE.TXT" <(sed 's/$/\r/' "$source/LICENSE") || fail "$dir/LICENSE.TXT is not LICENSE"
}

echo "== DOSTEXT.ZIP, the FreeDOS package"
zip=$release/DOSTEXT.ZIP
zipinfo -1 "$zip" > "$work/dos-names"
diff "$work/dos-names" - <<NAMES || fail "DOSTEXT.ZIP holds other files than these"
APPINFO/DOSTEXT.LSM
BIN/ABCTALLY.EXE
BIN/RUSTIK.EXE
BIN/WORDSIFT.EXE
DOC/DOSTEXT/ABCTALLY.TXT
DOC/DOSTEXT/LICENSE.TXT
DOC/DOSTEXT/README.TXT
DOC/DOSTEXT/RUSTIK.TXT
DOC/DOSTEXT/WORDSIFT.TXT
SOURCE/DOSTEXT/SOURCES.ZIP
NAMES
[[ $(zipinfo -v "$zip" | grep -c '^  compression method: *deflated$') == 10 ]] || fail "DOSTEXT.ZIP has entries not deflated"
unzip -q "$zip" -d "$work/dos"
lsm=$work/dos/APPINFO/DOSTEXT.LSM
check_dos_text "$lsm"
tr -d '\r' < "$lsm" > "$work/lsm"
[[ $(head -1 "$work/lsm") == Begin3 && $(tail -1 "$work/lsm") == End ]] || fail "DOSTEXT.LSM is no Begin3 ... End record"
for field in Title Version Entered-date Description Keywords Author Maintained-by Platforms Copying-policy; do
  grep -q "^$field: *[^ ]" "$work/lsm" || fail "DOSTEXT.LSM has no $field"
done
grep -qx "Version: *$version" "$work/lsm" || fail "DOSTEXT.LSM is not of version $version"
grep -q '^Copying-policy: *MIT' "$work/lsm" || fail "DOSTEXT.LSM names another licence"
check_texts dos "$work/dos/DOC/DOSTEXT"
# The source as git archive has it, every file.
zipinfo -1 "$work/dos/SOURCE/DOSTEXT/SOURCES.ZIP" > "$work/source-names"
tar -tzf "$release/dostext-$version.tar.gz" | grep -v '/$' | sort > "$work/tar-names"
diff "$work/source-names" "$work/tar-names" > /dev/null || fail "SOURCES.ZIP and the source archive hold other files"
grep -qx "dostext-$version/LICENSE" "$work/tar-names" || fail "the source archive has no LICENSE"

echo "== the Windows zip"
zip=$release/dostext-$version-win64.zip
zipinfo -1 "$zip" > "$work/windows-names"
diff "$work/windows-names" - <<NAMES || fail "the Windows zip holds other files than these"
ABCTALLY.TXT
LICENSE.TXT
README.TXT
RUSTIK.TXT
WORDSIFT.TXT
abctally.exe
rustik.exe
wordsift.exe
NAMES
unzip -q "$zip" -d "$work/windows"
check_texts windows "$work/windows"
for program in rustik abctally wordsift; do
  ! x86_64-w64-mingw32-objdump -h "$work/windows/$program.exe" | grep -q ' \.debug' ||
    fail "$program.exe carries debug sections"
done

echo "== the Windows programs as unpacked, under wine"
host=$work/host
"$source/tests/windows/run" --programs "$work/windows" "$host" "$jobs"
[[ $(cd "$work/windows" && ls | tr '\n' ' ') == "$(tr '\n' ' ' < "$work/windows-names")" ]] ||
  fail "the tests left files among the unpacked ones"

echo "== the DOS programs as unpacked, in DOSBox"
# make test-dos, on the unpacked BIN folder instead of the DOS build's
# programs (the build still gives the test-only screen copier).
make -s -C "$source" test-dos JOBS="$jobs" BUILD="$work/dos-host" DOS_BUILD="$work/dos-tools" CMAKE_ARGS= DOS_CMAKE_ARGS= \
  DOSTEXT_DOS_PROGRAMS="$work/dos/BIN"
[[ $(cd "$work/dos/BIN" && ls | tr '\n' ' ') == "ABCTALLY.EXE RUSTIK.EXE WORDSIFT.EXE " ]] ||
  fail "the tests left files among the unpacked programs"
echo "release_test: all well"
