# Two commands do everything on a fresh Debian 12 machine: `make demo` and `make test`.
# Native builds of the portable cores: `make native-test` (core tests under
# sanitizers), `make fuzz` (every fuzz target FUZZ_SECONDS each, default 60)
# and `make bench` (the benchmarks' tables; it builds the Windows tree too, for
# the page through the installed stack).
.PHONY: all setup build test demo clean native-test fuzz bench soak

# Seconds each fuzz target runs within `make test`.
FUZZ_SMOKE_SECONDS ?= 3
# `make soak`: pages of the long batch and the fault rows (scripts/soak.sh).
SOAK_PAGES ?= 300
SOAK_FAULTS ?= all
# The short soak of `make test`.
SOAK_SMOKE_PAGES ?= 20

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@bash scripts/build.sh

# The native tree is built beside the Wine tests (before them where the Wine
# side runs under qemu-i386), its core tests and fuzz smoke run beside the
# short soak (scripts/test-all.sh).
test: build
	@FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS) SOAK_PAGES=$(SOAK_SMOKE_PAGES) SOAK_FAULTS=all SOAK_SHORT=1 bash scripts/test-all.sh

native-test: setup
	@bash scripts/native-test.sh

fuzz: setup
	@bash scripts/fuzz.sh

bench: build
	@bash scripts/bench.sh

demo: build
	@bash scripts/demo.sh

soak: build
	@SOAK_PAGES=$(SOAK_PAGES) SOAK_FAULTS="$(SOAK_FAULTS)" bash scripts/soak.sh

clean:
	rm -rf build
