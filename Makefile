# Two commands do everything on a fresh Debian 12 machine: `make demo` and `make test`.
.PHONY: all setup build test demo clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@bash scripts/build.sh

test: build
	@bash scripts/test.sh

demo: build
	@bash scripts/demo.sh

clean:
	rm -rf build
