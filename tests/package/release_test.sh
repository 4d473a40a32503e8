#!/usr/bin/env bash
# The downloads of `make release` as a user gets them: the sums hold; the
# Debian packages pass lintian; DOSTEXT.ZIP is a FreeDOS package (8.3
# upper-case names, deflate, the LSM record, DOS text, the source); the
# Windows zips hold stripped programs and CR LF texts in a folder of their
# own; the page's zip unpacks into one folder, where it passes make test-web.
# Then the programs as unpacked run the shared table of cases: the
# other processors' .debs under qemu (i386 natively), the DOS ones in
# DOSBox, the Windows ones under wine (with the Windows-only and console
# tests). Last, the source archive's own `make release` makes the same
# files, byte for byte.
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

linux_targets=(arm64 armhf i386 ppc64el s390x riscv64)
architectures=("$(dpkg --print-architecture)" "${linux_targets[@]}")
debs=()
for arch in "${architectures[@]}"; do debs+=("dostext_${version}_$arch.deb"); done
# The static programs of each processor: its Debian name, the name other
# systems give it (the tarball's), and rpm's (the package's).
static_targets=("amd64 x86_64 x86_64" "arm64 aarch64 aarch64" "armhf armv7 armv7hl" "i386 i686 i686"
                "ppc64el ppc64le ppc64le" "s390x s390x s390x" "riscv64 riscv64 riscv64")
statics=()
for row in "${static_targets[@]}"; do
  read -r _ arch rpm_arch <<< "$row"
  statics+=("dostext-$version-$arch-linux.tar.gz" "dostext-$version-1.$rpm_arch.rpm")
done

echo "== the files and their sums"
(cd "$release" && ls) > "$work/files"
diff "$work/files" <(printf '%s\n' DOSTEXT.ZIP SHA256SUMS "dostext-$version-win64.zip" "dostext-$version-win32.zip" \
  "dostext-$version-web.zip" "dostext-$version.tar.gz" "${debs[@]}" "${statics[@]}" | sort) ||
  fail "the release holds other files than these"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
[[ $(wc -l < "$release/SHA256SUMS") == $(( $(wc -l < "$work/files") - 1 )) ]] || fail "SHA256SUMS leaves files out"

echo "== the Debian packages"
for arch in "${architectures[@]}"; do
  deb=$release/dostext_${version}_$arch.deb
  # As Debian's own packages are checked: no error or warning, and none of
  # the tags that show a program built or stripped otherwise than Debian does.
  lintian --allow-root --pedantic -I --fail-on error,warning "$deb" > "$work/lintian-$arch" 2>&1 ||
    fail "lintian ($arch): $(cat "$work/lintian-$arch")"
  ! grep -E 'hardening-no-|binary-has-unneeded-section' "$work/lintian-$arch" ||
    fail "the $arch programs are not built as Debian builds them"
  [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "dostext_${version}_$arch.deb is of another architecture"
  dpkg-deb -x "$deb" "$work/deb-$arch"
  for program in rustik abctally wordsift; do
    [[ $(file -b "$work/deb-$arch/usr/bin/$program") == *", stripped"* ]] || fail "$arch: /usr/bin/$program is not stripped"
  done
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
  local system=$1 dir=$2 bits=${3:-} page
  for page in RUSTIK ABCTALLY WORDSIFT; do
    check_dos_text "$dir/$page.TXT"
    grep -q "^NAME"$'\r$' "$dir/$page.TXT" || fail "$dir/$page.TXT is no manual page"
    ! grep -nE '^ *\$ |/dev/|/usr/|TERM|terminal|\([1-9]\)' "$dir/$page.TXT" > "$work/unix-names" ||
      fail "$dir/$page.TXT speaks of Linux: $(head -3 "$work/unix-names")"
    grep -q '^ *C:\\>' "$dir/$page.TXT" || fail "$dir/$page.TXT shows no example at a C:\\> prompt"
  done
  check_dos_text "$dir/README.TXT"
  cmp -s "$dir/README.TXT" <(sed "s/@VERSION@/$version/g; s/@BITS@/$bits/g; s/\$/\r/" "$source/man/$system/README.TXT") ||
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
# The fields of the FreeDOS package index, each filled, in its order.
lsm_fields=(Title Version Entered-date Description Summary Keywords Author Maintained-by Primary-site Alternate-site
            Original-site Platforms Copying-policy)
for field in "${lsm_fields[@]}"; do
  grep -q "^$field: *[^ ]" "$work/lsm" || fail "DOSTEXT.LSM has no $field"
done
[[ $(sed -n 's/^\([A-Za-z-]*\):.*/\1/p' "$work/lsm" | tr '\n' ' ') == "${lsm_fields[*]} " ]] ||
  fail "DOSTEXT.LSM's fields are not FreeDOS's, in its order"
# FreeDOS's conventions: every field on one line; the title as a name is written.
! grep -q '^[[:space:]]' "$work/lsm" || fail "DOSTEXT.LSM has a field that runs onto another line"
grep -q '^Title: *[A-Z]' "$work/lsm" || fail "DOSTEXT.LSM's Title does not start with a capital"
grep -qx "Version: *$version" "$work/lsm" || fail "DOSTEXT.LSM is not of version $version"
grep -q '^Copying-policy: *MIT' "$work/lsm" || fail "DOSTEXT.LSM names another licence"
check_texts dos "$work/dos/DOC/DOSTEXT"
# The source as git archive has it, every file.
zipinfo -1 "$work/dos/SOURCE/DOSTEXT/SOURCES.ZIP" > "$work/source-names"
tar -tzf "$release/dostext-$version.tar.gz" | grep -v '/$' | sort > "$work/tar-names"
diff "$work/source-names" "$work/tar-names" > /dev/null || fail "SOURCES.ZIP and the source archive hold other files"
grep -qx "dostext-$version/LICENSE" "$work/tar-names" || fail "the source archive has no LICENSE"

# A Windows zip: everything in the folder dostext-VERSION-winBITS, every
# name in lower case, the programs stripped (PE32+ for 64, PE32 for 32).
check_windows_zip() {
  local bits=$1 folder=dostext-$version-win$1 program
  local zip=$release/$folder.zip
  zipinfo -1 "$zip" > "$work/windows$bits-names"
  diff "$work/windows$bits-names" - <<NAMES || fail "$folder.zip holds other files than these"
$folder/abctally.exe
$folder/abctally.txt
$folder/license.txt
$folder/readme.txt
$folder/rustik.exe
$folder/rustik.txt
$folder/wordsift.exe
$folder/wordsift.txt
NAMES
  unzip -q "$zip" -d "$work/win$bits"
  local dir=$work/win$bits/$folder
  for name in rustik abctally wordsift readme license; do mv "$dir/$name.txt" "$dir/${name^^}.TXT"; done
  check_texts windows "$dir" "$bits"
  # The README of this zip, not of the other: its programs' bitness and its
  # own folder.
  local other=$(( bits == 64 ? 32 : 64 ))
  grep -q "programs are $bits-bit" "$dir/README.TXT" || fail "$folder/readme.txt does not say its programs are $bits-bit"
  ! grep -qE "win$other|$other-bit" "$dir/README.TXT" || fail "$folder/readme.txt speaks of the $other-bit zip"
  grep -qF "dostext-$version-win$bits" "$dir/README.TXT" || fail "$folder/readme.txt does not name its folder"
  for name in rustik abctally wordsift readme license; do mv "$dir/${name^^}.TXT" "$dir/$name.txt"; done
  local format=pei-x86-64
  (( bits == 32 )) && format=pei-i386
  for program in rustik abctally wordsift; do
    x86_64-w64-mingw32-objdump -h "$dir/$program.exe" > "$work/objdump" || fail "$program.exe: no PE program"
    grep -q "file format $format" "$work/objdump" || fail "$folder/$program.exe is not $format"
    ! grep -q ' \.debug' "$work/objdump" || fail "$folder/$program.exe carries debug sections"
  done
}
echo "== the Windows zips"
check_windows_zip 64
check_windows_zip 32

for bits in 64 32; do
  echo "== the $bits-bit Windows programs as unpacked, under wine"
  dir=$work/win$bits/dostext-$version-win$bits
  "$source/tests/windows/run" --programs "$dir" "$work/win$bits-host" "$jobs"
  [[ $(cd "$dir" && ls | tr '\n' ' ') == "$(sed 's|.*/||' "$work/windows$bits-names" | tr '\n' ' ')" ]] ||
    fail "the tests left files among the unpacked ones"
done

echo "== the other processors' programs as unpacked from their .debs, under qemu (i386 natively)"
pids=()
for arch in "${linux_targets[@]}"; do
  "$source/tests/cross/run" --programs "$arch" "$work/deb-$arch/usr/bin" "$work/deb-$arch-host" "$jobs" \
    > "$work/deb-$arch.log" 2>&1 &
  pids+=($!)
done
for i in "${!linux_targets[@]}"; do
  wait "${pids[$i]}" || { cat "$work/deb-${linux_targets[$i]}.log" >&2; fail "the ${linux_targets[$i]} programs failed their cases"; }
  echo "${linux_targets[$i]}: $(grep -o '[0-9]*% tests passed.*' "$work/deb-${linux_targets[$i]}.log")"
done

echo "== the static tarballs"
pictures=$(cd "$source" && ls docs/*.png)
for row in "${static_targets[@]}"; do
  read -r target arch _ <<< "$row"
  folder=dostext-$version-$arch-linux
  tarball=$release/$folder.tar.gz
  # One top folder: the programs, their pages, the README with the pictures
  # it shows, the licence; every entry root's.
  tar -tzf "$tarball" | sort > "$work/$arch-names"
  diff "$work/$arch-names" <({ echo "$folder/" "$folder/docs/" "$folder/README.md" "$folder/LICENSE"
    for program in rustik abctally wordsift; do echo "$folder/$program" "$folder/$program.1"; done
    for picture in $pictures; do echo "$folder/$picture"; done; } | tr ' ' '\n' | sort) ||
    fail "$folder.tar.gz holds other files than these"
  [[ $(tar --numeric-owner -tvzf "$tarball" | awk '{ print $2 }' | sort -u) == 0/0 ]] || fail "$folder.tar.gz has entries not root's"
  mkdir -p "$work/static-$arch"
  tar -xzf "$tarball" -C "$work/static-$arch"
  dir=$work/static-$arch/$folder
  for program in rustik abctally wordsift; do
    description=$(file -b "$dir/$program")
    [[ $description == *", statically linked, "* && $description == *", stripped" ]] ||
      fail "$folder/$program is not a stripped static program: $description"
    man --warnings -E UTF-8 -l "$dir/$program.1" 2>&1 > /dev/null | { ! grep .; } || fail "$folder/$program.1 renders with warnings"
  done
  for file in README.md LICENSE $pictures; do cmp -s "$dir/$file" "$source/$file" || fail "$folder/$file is not the source's"; done
  echo "$arch: $(file -b "$dir/rustik" | sed 's/, BuildID[^,]*//')"
done
# The x86-64 programs choose their instructions as they start: under qemu's
# plain x86-64 (SSE2 alone) they give what they give here (AVX-512 on a
# processor that has it), where a program built for a wider set would stop
# at its first instruction of it.
dir=$work/static-x86_64/dostext-$version-x86_64-linux
head -c 1000000 "$dir/abctally" > "$work/binary-input"
for program in "rustik < $work/binary-input" "abctally $work/binary-input" "wordsift $work/binary-input 4"; do
  native=$(cd "$dir" && setsid env -u TERM sh -c "./$program; echo exit \$?" < /dev/null 2>&1 | sha256sum)
  emulated=$(cd "$dir" && setsid env -u TERM sh -c "qemu-x86_64-static -cpu qemu64 ./$program; echo exit \$?" < /dev/null 2>&1 | sha256sum)
  [[ $native == "$emulated" ]] || fail "$program: another result with SSE2 alone"
done

echo "== the .rpm packages: rpmlint, rpm -i into an empty root, rpm -e"
for row in "${static_targets[@]}"; do
  read -r target arch rpm_arch <<< "$row"
  rpm=$release/dostext-$version-1.$rpm_arch.rpm
  # rpmlint's settings are the release's; no error, and the warnings it
  # gives are the ones packaging/rpmlint.toml explains.
  rpmlint -c "$source/packaging/rpmlint.toml" "$rpm" > "$work/rpmlint-$arch" 2>&1 || fail "rpmlint ($arch): $(cat "$work/rpmlint-$arch")"
  ! grep ': [EW]: ' "$work/rpmlint-$arch" | grep -v ': W: no-manual-page-for-binary ' || fail "rpmlint ($arch) warns"
  [[ $(rpm -qp --qf '%{ARCH} %{VERSION}' "$rpm" 2> /dev/null) == "$rpm_arch $version" ]] || fail "$rpm is not of $rpm_arch, version $version"
  root=$work/rpm-$arch
  # An empty root with its own database; --ignorearch for another
  # processor's package (rpm installs its own processor's alone), and
  # --force-debian for Debian's rpm, which would rather see alien used.
  mkdir -p "$root"
  in_root=(rpm --root "$root" --dbpath /var/lib/rpm)
  "${in_root[@]}" --initdb
  "${in_root[@]}" --force-debian -i --ignorearch "$rpm" || fail "rpm -i ($arch) failed"
  (cd "$root" && find . ! -type d ! -path './var/lib/rpm/*' | sed 's|^\.||' | sort) > "$work/rpm-$arch-files"
  "${in_root[@]}" -ql dostext | sort | while read -r name; do [[ -d $root$name ]] || echo "$name"; done | diff "$work/rpm-$arch-files" - ||
    fail "rpm -i ($arch) put other files than the package's"
  for program in rustik abctally wordsift; do
    cmp -s "$root/usr/bin/$program" "$work/static-$arch/dostext-$version-$arch-linux/$program" ||
      fail "the $arch package's $program is not the tarball's"
  done
  cmp -s <(zcat "$root/usr/share/man/man1/rustik.1.gz") "$work/static-$arch/dostext-$version-$arch-linux/rustik.1" ||
    fail "the $arch package's rustik.1.gz is not the tarball's page"
  for picture in $pictures; do [[ -f $root/usr/share/doc/dostext/$picture ]] || fail "the $arch package has no $picture beside the README"; done
done

echo "== the static programs as unpacked and as installed by rpm, natively or under qemu, no library of the target anywhere"
runs=()
for row in "${static_targets[@]}"; do
  read -r target arch _ <<< "$row"
  runs+=("$target static-$arch/dostext-$version-$arch-linux" "$target rpm-$arch/usr/bin")
done
pids=()
for i in "${!runs[@]}"; do
  read -r target programs <<< "${runs[$i]}"
  "$source/tests/cross/run" --static-programs "$target" "$work/$programs" "$work/static-host-$i" "$jobs" \
    > "$work/static-$i.log" 2>&1 &
  pids+=($!)
done
for i in "${!runs[@]}"; do
  wait "${pids[$i]}" || { cat "$work/static-$i.log" >&2; fail "the static programs of ${runs[$i]} failed their cases"; }
  echo "${runs[$i]#* }: $(grep -o '[0-9]*% tests passed.*' "$work/static-$i.log")"
done
# rpm -e takes away every file it put there, and the folders of its own.
for row in "${static_targets[@]}"; do
  read -r _ arch _ <<< "$row"
  root=$work/rpm-$arch
  rpm --root "$root" --dbpath /var/lib/rpm --force-debian -e dostext || fail "rpm -e ($arch) failed"
  left=$(cd "$root" && find . ! -type d ! -path './var/lib/rpm/*'; find . -name dostext)
  [[ -z $left ]] || fail "rpm -e ($arch) left $left"
done

echo "== the DOS programs as unpacked, in DOSBox"
# make test-dos, on the unpacked BIN folder instead of the DOS build's
# programs (the build still gives the test-only screen copier).
make -s -C "$source" test-dos JOBS="$jobs" BUILD="$work/dos-host" DOS_BUILD="$work/dos-tools" CMAKE_ARGS= DOS_CMAKE_ARGS= \
  DOSTEXT_DOS_PROGRAMS="$work/dos/BIN"
[[ $(cd "$work/dos/BIN" && ls | tr '\n' ' ') == "ABCTALLY.EXE RUSTIK.EXE WORDSIFT.EXE " ]] ||
  fail "the tests left files among the unpacked programs"
echo "== the page's zip, unpacked and served, in chromium"
# One folder, files 0644, the page and the three programs in it; then make
# test-web on the folder as unpacked.
web=dostext-$version-web
zipinfo -1 "$release/$web.zip" > "$work/web-names"
! grep -v "^$web/" "$work/web-names" || fail "$web.zip holds files outside the folder $web"
for name in index.html rustik.wasm abctally.wasm wordsift.wasm THIRD-PARTY; do
  grep -qx "$web/$name" "$work/web-names" || fail "$web.zip holds no $name"
done
! zipinfo "$release/$web.zip" | grep '^-' | grep -v '^-rw-r--r--' || fail "$web.zip holds files not 0644"
unzip -q "$release/$web.zip" -d "$work/web"
make -s -C "$source" test-web JOBS="$jobs" BUILD="$work/web-host" WASM_BUILD="$work/web-wasm" WEB_BUILD="$work/web-build" \
  CMAKE_ARGS= WASM_CMAKE_ARGS= DOSTEXT_WEB_SITE="$work/web/$web"
echo "== the source archive's own make release: the same files, byte for byte"
mkdir -p "$work/archive"
tar -xzf "$release/dostext-$version.tar.gz" -C "$work/archive"
[[ ! -e $work/archive/dostext-$version/.git ]] || fail "the source archive holds .git"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u BUILD -u RELEASE_BUILD -u SOURCE_DATE_EPOCH \
  make -s -C "$work/archive/dostext-$version" release JOBS="$jobs" > "$work/archive.log" 2>&1 ||
  { tail -n 30 "$work/archive.log" >&2; fail "make release fails in the source archive"; }
diff -r "$release" "$work/archive/dostext-$version/build/release" || fail "the source archive makes another release"
# A release from scratch says nothing its user could act on: no compiler
# warning or note (GCC's on the ABI of 32-byte vectors was one), nor
# lintian's on running as root.
! grep -iE 'warning|note:|not recommended' "$work/archive.log" > "$work/archive-noise" ||
  fail "make release in the source archive prints: $(head -5 "$work/archive-noise")"
echo "release_test: all well"
