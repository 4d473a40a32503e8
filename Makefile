# The two commands of the README: `make` builds the three programs, `make test`
# builds and runs every test. Both first install what is missing (Debian).
BUILD     ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all test test-large fuzz bench install uninstall deb clean deps-build deps-test
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=

all: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

test: deps-test all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -LE large -j $(JOBS)

# Inputs larger than 4 GiB through pipes; minutes, not seconds.
test-large: deps-test all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -L large

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer, ASan, UBSan); fails on any finding.
fuzz:
	@tools/install-deps build fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDOSTEXT_FUZZ=ON -DDOSTEXT_TESTS=OFF
	cmake --build build-fuzz --target fuzz_targets --parallel $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The programs and their manual pages under PREFIX (and DESTDIR, if set).
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last `make install` from this build tree put in place
# (give the same DESTDIR; the list of installed files holds paths without it).
uninstall:
	@if [ -f $(BUILD)/install_manifest.txt ]; then sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -fv; \
	else echo "uninstall: nothing was installed from $(BUILD)"; fi

# A Debian package of both, in $(BUILD)/.
deb: all
	@tools/install-deps package
	cd $(BUILD) && cpack -G DEB

bench: all
	bench/run.sh

deps-build:
	@tools/install-deps build

deps-test:
	@tools/install-deps test

clean:
	rm -rf $(BUILD)
