# The two commands of the README: `make` builds the three programs, `make test`
# builds and runs every test. Both first install what is missing (Debian):
# `make` only what building needs, `make test` what the tests need too.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
PREFIX     ?= /usr/local
DESTDIR    ?=
# CMake's own make calls would print every directory they enter and leave,
# burying the warnings.
MAKEFLAGS  += --no-print-directory

.PHONY: all test test-tsan test-large fuzz bench install uninstall deb clean deps-build deps-test dos test-dos release test-release help

# The programs and their manual pages; the tests are left alone, and are
# configured only once `make test` asks for them.
all: deps-build
	@tools/configure $(BUILD) programs $(CMAKE_ARGS)
	cmake --build $(BUILD) --target programs --parallel $(JOBS)

test: deps-test
	@tools/configure $(BUILD) tests $(CMAKE_ARGS)
	cmake --build $(BUILD) --parallel $(JOBS)
	tools/ctest-brief --test-dir $(BUILD) --output-on-failure --no-tests=error -LE large -j $(JOBS)

# The tests that run threads (a file cut into parts), built with
# ThreadSanitizer in build-tsan/: the split's unit tests, the table in
# parts and the fault walk across parts.
TSAN_TESTS = split_file|plan_split|program_cases_in_parts|across_parts
test-tsan: deps-test
	@tools/configure build-tsan tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOSTEXT_TSAN=ON $(CMAKE_ARGS)
	cmake --build build-tsan --target parts_test program_cases_test fault_walk_test --parallel $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 tools/ctest-brief --test-dir build-tsan --output-on-failure --no-tests=error \
	  -R '$(TSAN_TESTS)' -j $(JOBS)

# Inputs larger than 4 GiB through pipes; minutes, not seconds.
test-large: deps-test
	@tools/configure $(BUILD) tests $(CMAKE_ARGS)
	cmake --build $(BUILD) --parallel $(JOBS)
	tools/ctest-brief --test-dir $(BUILD) --output-on-failure --no-tests=error -L large

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer, ASan, UBSan); fails on any finding.
fuzz:
	@tools/install-deps build fuzz
	@tools/configure build-fuzz programs -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDOSTEXT_FUZZ=ON -DDOSTEXT_TESTS=OFF
	cmake --build build-fuzz --target fuzz_targets --parallel $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The programs, their manual pages and the README, copyright and changelog
# under PREFIX (and DESTDIR, if set),
# noted in a record of our own that `make uninstall` follows.
install: all
	@tools/install install $(BUILD) "$(PREFIX)"

# Removes what `make install` from this build tree put in place, and the
# directories it had to create.
uninstall:
	@tools/install uninstall $(BUILD)

# A Debian package of the programs, pages and documents, in $(BUILD)/.
deb: all
	@tools/install-deps package
	cd $(BUILD) && cpack -G DEB

# The WebAssembly programs (make wasm) too, under node, beside the native ones.
bench: all wasm
	@tools/install-deps bench
	WASM_BUILD=$(abspath $(WASM_BUILD)) bench/run.sh

# --- DOS ---------------------------------------------------------------------
# The DOS programs from the same sources (platform/dos/): g++ in 16-bit mode,
# into $(DOS_BUILD)/ as RUSTIK.EXE, ABCTALLY.EXE and WORDSIFT.EXE. Their
# tests run them in DOSBox, from a host test built in $(BUILD), beside the
# test-only DOSTEST.EXE built in $(DOS_BUILD)/tests/dos/.
# DOS_CMAKE_ARGS go to the DOS build, CMAKE_ARGS to the host tree.
# DOSTEXT_DOS_PROGRAMS names another folder of the three .EXE files to test
# (such as a release's, unpacked).
DOS_BUILD      ?= build-dos
DOS_CMAKE_ARGS ?=
DOSTEXT_DOS_PROGRAMS ?= $(DOS_BUILD)
# The programs with the fault seam that the table's cases with a fault run:
# the DOS build's own (in $(DOS_BUILD)/tests/dos/faults, built with
# DOSTEST.EXE), when the programs under test are the DOS build's too. For
# other programs (a release's) those cases are skipped.
dos_build_under_test = $(filter $(abspath $(DOS_BUILD)),$(abspath $(DOSTEXT_DOS_PROGRAMS)))
DOSTEXT_DOS_FAULT_PROGRAMS ?= $(if $(dos_build_under_test),$(abspath $(DOS_BUILD))/tests/dos/faults)

dos:
	@tools/install-deps build dos
	@tools/configure $(DOS_BUILD) programs -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/platform/dos/toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel $(DOS_CMAKE_ARGS)
	cmake --build $(DOS_BUILD) --target dos_programs --parallel $(JOBS)

test-dos: dos
	@tools/install-deps test dos
	cmake --build $(DOS_BUILD) --target dos_test_programs --parallel $(JOBS)
	@tools/configure $(BUILD) tests $(CMAKE_ARGS)
	cmake --build $(BUILD) --target dos_cases_test dos_rules_test decimal_test --parallel $(JOBS)
	$(BUILD)/tests/dos_rules_test --gtest_brief=1
	$(BUILD)/tests/decimal_test --gtest_brief=1
	DOSTEXT_DOS_PROGRAMS=$(abspath $(DOSTEXT_DOS_PROGRAMS)) DOSTEXT_DOS_TOOLS=$(abspath $(DOS_BUILD))/tests/dos \
	  DOSTEXT_DOS_FAULT_PROGRAMS=$(DOSTEXT_DOS_FAULT_PROGRAMS) $(BUILD)/tests/dos_cases_test --gtest_brief=1

# --- Windows -----------------------------------------------------------------
# The Windows programs from the same sources (platform/windows/), cross-built
# with mingw-w64 and linked statically into $(WINDOWS_BUILD)/ as rustik.exe,
# abctally.exe and wordsift.exe. `make test-windows` runs the unit tests
# there under wine, and the host's tests of the programs under wine from
# $(WINDOWS_BUILD)/host (tests/windows/run). WINDOWS_CMAKE_ARGS go to the
# cross build, CMAKE_ARGS to the host tree.
# TARGET=win32: the same for 32-bit Windows (i686 mingw-w64, 32-bit wine),
# in build-win32/ unless WINDOWS_BUILD says otherwise.
.PHONY: windows test-windows
WINDOWS_CPU        = $(if $(filter win32,$(TARGET)),i686,x86_64)
WINDOWS_DEPS       = $(if $(filter win32,$(TARGET)),cross-win32,windows)
WINDOWS_BUILD      ?= $(if $(filter win32,$(TARGET)),build-win32,build-windows)
WINDOWS_CMAKE_ARGS ?=
WINDOWS_CONFIGURE = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DDOSTEXT_WINDOWS_CPU=$(WINDOWS_CPU) \
  -DGTest_DIR=$(abspath $(WINDOWS_BUILD))/googletest/lib/cmake/GTest $(WINDOWS_CMAKE_ARGS)

windows:
	@tools/install-deps build $(WINDOWS_DEPS)
	@tools/configure $(WINDOWS_BUILD) programs $(WINDOWS_CONFIGURE)
	cmake --build $(WINDOWS_BUILD) --target rustik abctally wordsift --parallel $(JOBS)

test-windows: windows
	@tools/install-deps test $(WINDOWS_DEPS)
	DOSTEXT_WINDOWS_CPU=$(WINDOWS_CPU) tests/windows/run $(WINDOWS_BUILD) $(JOBS) $(WINDOWS_CONFIGURE) -- $(CMAKE_ARGS)

# --- WebAssembly ---------------------------------------------------------------
# The programs as WebAssembly for WASI from the same sources (platform/wasi/,
# cmake/wasi.cmake: clang-14 and wasi-libc), into $(WASM_BUILD)/ as
# rustik.wasm, abctally.wasm and wordsift.wasm; tools/wasi-run runs one
# under node. `make test-wasm` runs them under node from a host tree in
# $(WASM_BUILD)/host: the table of cases (those with a fault through the
# programs with the fault seam, built in $(WASM_BUILD)/tests/wasi/faults)
# and what the WASI system does of its own (tests labelled wasi).
# WASM_CMAKE_ARGS go to the WASI build, CMAKE_ARGS to the host tree.
.PHONY: wasm test-wasm
WASM_BUILD      ?= build-wasm
WASM_CMAKE_ARGS ?=

wasm:
	@tools/install-deps build wasm
	@tools/configure $(WASM_BUILD) programs -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasi.cmake $(WASM_CMAKE_ARGS)
	cmake --build $(WASM_BUILD) --target rustik abctally wordsift --parallel $(JOBS)

test-wasm: wasm
	@tools/install-deps test wasm
	cmake --build $(WASM_BUILD) --target wasm_fault_programs --parallel $(JOBS)
	@tools/configure $(WASM_BUILD)/host tests -DDOSTEXT_WASI_PROGRAMS=$(abspath $(WASM_BUILD)) \
	  -DDOSTEXT_WASI_FAULT_PROGRAMS=$(abspath $(WASM_BUILD))/tests/wasi/faults $(CMAKE_ARGS)
	cmake --build $(WASM_BUILD)/host --target wasi_tests --parallel $(JOBS)
	tools/ctest-brief --test-dir $(WASM_BUILD)/host --output-on-failure --no-tests=error -L wasi -j $(JOBS)

# --- The page ------------------------------------------------------------------
# The page that runs the WebAssembly programs in a browser (web/), put
# together in $(WEB_BUILD)/ for any static server: its files, the three
# .wasm and the parts of its npm packages it loads (npm ci in web/, from
# web/package-lock.json). `make test-web` serves it on 127.0.0.1 and drives
# Debian's chromium headless through playwright-core (web/tests/, node's
# test runner), against the native programs of $(BUILD)/.
# DOSTEXT_WEB_SITE names another folder of the page to test (a release's,
# unpacked).
.PHONY: web test-web
WEB_BUILD ?= build-web
DOSTEXT_WEB_SITE ?= $(WEB_BUILD)

web: wasm
	@tools/install-deps web
	npm ci --prefix web --no-audit --no-fund --loglevel=error
	node web/tools/build-site.mjs $(WASM_BUILD) $(WEB_BUILD)

test-web: web
	@tools/install-deps test web
	@tools/configure $(BUILD) tests $(CMAKE_ARGS)
	cmake --build $(BUILD) --target rustik abctally wordsift manual_pages web_fixtures --parallel $(JOBS)
	cd web && DOSTEXT_SITE=$(abspath $(DOSTEXT_WEB_SITE)) DOSTEXT_NATIVE=$(abspath $(BUILD)) DOSTEXT_SOURCE=$(CURDIR) \
	  DOSTEXT_MAN=$(abspath $(BUILD))/man DOSTEXT_FIXTURES=$(abspath $(BUILD))/web_fixtures node --test tests/

# --- Other processors ----------------------------------------------------------
# The Linux programs for another processor, from the same sources with
# Debian's cross compilers (cmake/linux-cross.cmake): `make cross
# TARGET=arm64` into $(CROSS_BUILD)/arm64/; TARGET is a Debian architecture,
# one of arm64 armhf i386 ppc64el s390x riscv64, or win32 (make windows
# TARGET=win32). `make test-cross` builds and tests every target, or only
# TARGET if given: the unit tests, the table of cases and the inputs beyond
# 4 GiB under qemu-<cpu>-static (i386 natively), 32-bit Windows under 32-bit
# wine; CROSS_PARALLEL targets at a time, each one's output in
# $(CROSS_BUILD)/TARGET.log, then a line per target with the tiers that ran.
# CROSS_CMAKE_ARGS go to the cross builds and their host trees.
.PHONY: cross test-cross
LINUX_TARGETS    = arm64 armhf i386 ppc64el s390x riscv64
CROSS_TARGETS    = $(LINUX_TARGETS) win32
CROSS_BUILD      ?= build-cross
CROSS_CMAKE_ARGS ?=
CROSS_PARALLEL   ?= 4

cross:
	@$(if $(filter $(CROSS_TARGETS),$(TARGET)),,$(error make cross: TARGET must be one of $(CROSS_TARGETS)))
ifeq ($(TARGET),win32)
	@$(MAKE) windows TARGET=win32 WINDOWS_BUILD=$(CROSS_BUILD)/win32 WINDOWS_CMAKE_ARGS="$(CROSS_CMAKE_ARGS)"
else
	@tools/install-deps build cross-$(TARGET)
	tests/cross/run build $(TARGET) $(CROSS_BUILD)/$(TARGET) $(JOBS) $(CROSS_CMAKE_ARGS)
endif

test-cross:
	@$(if $(filter-out $(CROSS_TARGETS),$(TARGET)),$(error make test-cross: TARGET must be one of $(CROSS_TARGETS)))
	@tools/install-deps build test $(addprefix cross-,$(or $(TARGET),$(CROSS_TARGETS)))
	tests/cross/run all $(CROSS_BUILD) $(JOBS) $(CROSS_PARALLEL) $(or $(TARGET),$(CROSS_TARGETS)) -- $(CROSS_CMAKE_ARGS)

# --- Release -----------------------------------------------------------------
# The downloads, into $(BUILD)/release/ with their SHA256SUMS: the Debian
# packages (amd64 and the six other Linux targets), the static programs of
# each of those processors as a tarball and an .rpm package, the FreeDOS
# package DOSTEXT.ZIP, the 64- and 32-bit Windows zips and the source.
# Reproducible: built from scratch in $(RELEASE_BUILD)/ with the time of
# the last commit (or SOURCE_DATE_EPOCH; in the source archive, the time
# its file SOURCE_DATE_EPOCH holds), the same bytes wherever and whenever
# it runs, from a clone or from the source archive (tools/release).
RELEASE_BUILD ?= build-release

release:
	@tools/install-deps release package build windows dos $(addprefix cross-,$(CROSS_TARGETS))
	@tools/release $(RELEASE_BUILD) $(BUILD)/release $(JOBS)

# The downloads of `make release` checked as a user gets them, and their
# programs, as unpacked, run against the table of cases: the other
# processors' under qemu, the DOS ones in DOSBox, the Windows ones under
# wine; then the source archive's own make release, which must give the
# same files (tests/package/release_test.sh).
test-release:
	@tools/install-deps release package test windows dos $(addprefix cross-,$(CROSS_TARGETS))
	tests/package/release_test.sh $(BUILD)/release $(RELEASE_BUILD)/test $(JOBS)

deps-build:
	@tools/install-deps build

deps-test:
	@tools/install-deps test

# Every tree the rules above make, and CI's (build-clang, build-sanitize, build-tsan).
clean:
	rm -rf $(BUILD) $(DOS_BUILD) $(WINDOWS_BUILD) $(RELEASE_BUILD) $(CROSS_BUILD) $(WASM_BUILD) $(WEB_BUILD) build-win32 build-fuzz build-clang build-sanitize build-tsan

# Every target, one a line (a test checks that none is left out).
help:
	@printf '%s\n' \
	  'make               the three programs and their manual pages, into $(BUILD)/' \
	  'make test          builds and runs every test (but test-large)' \
	  'make test-tsan     the tests that run threads, under ThreadSanitizer' \
	  'make test-large    the tests of inputs beyond 4 GiB (minutes)' \
	  'make fuzz          each fuzz target for FUZZ_SECONDS (clang, libFuzzer, sanitizers)' \
	  'make bench         throughput against peers (bench/run.sh)' \
	  'make install       the programs, pages and documents under PREFIX (and DESTDIR)' \
	  'make uninstall     removes what make install put in place' \
	  'make deb           a Debian package, into $(BUILD)/' \
	  'make dos           the DOS programs, into $(DOS_BUILD)/' \
	  'make test-dos      the DOS programs in DOSBox' \
	  'make windows       the Windows programs, into $(WINDOWS_BUILD)/' \
	  'make test-windows  the Windows programs and unit tests under wine' \
	  'make wasm          the WebAssembly (WASI) programs, into $(WASM_BUILD)/' \
	  'make test-wasm     the WebAssembly programs under node, against the table of cases' \
	  'make web           the page that runs them in a browser, into $(WEB_BUILD)/' \
	  'make test-web      the page in headless chromium (playwright-core)' \
	  'make cross TARGET=t  the programs for t: arm64 armhf i386 ppc64el s390x riscv64 win32' \
	  'make test-cross    every target (or TARGET) built and tested under qemu or wine' \
	  'make release       every download, into $(BUILD)/release/' \
	  'make test-release  the downloads checked as a user gets them' \
	  'make deps-build    installs what building needs (Debian)' \
	  'make deps-test     installs what the tests need (Debian)' \
	  'make clean         removes every build tree' \
	  'make help          this list'
