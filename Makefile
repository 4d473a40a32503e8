# The two commands of the README: `make` builds the three programs, `make test`
# builds and runs every test. Both first install what is missing (Debian).
BUILD     ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all test test-large bench clean deps-build deps-test

all: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

test: deps-test all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -LE large -j $(JOBS)

# Inputs larger than 4 GiB through pipes; minutes, not seconds.
test-large: deps-test all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -L large

bench: all
	bench/run.sh

deps-build:
	@tools/install-deps build

deps-test:
	@tools/install-deps test

clean:
	rm -rf $(BUILD)
