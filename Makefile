# Two commands do everything on a fresh Debian 12 machine: `make demo` and `make test`.
# Native builds of the portable cores: `make native-test` (core tests under
# sanitizers), `make fuzz` (every fuzz target FUZZ_SECONDS each, default 60)
# and `make bench` (the benchmarks' tables; it builds the Windows tree too, for
# the page through the installed stack).
.PHONY: all setup build test demo clean native-test fuzz bench

# Seconds each fuzz target runs within `make test`.
FUZZ_SMOKE_SECONDS ?= 3

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@bash scripts/build.sh

test: build
	@bash scripts/native-test.sh
	@FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS) bash scripts/fuzz.sh
	@bash scripts/test.sh

native-test: setup
	@bash scripts/native-test.sh

fuzz: setup
	@bash scripts/fuzz.sh

bench: build
	@bash scripts/bench.sh

demo: build
	@bash scripts/demo.sh

clean:
	rm -rf build
