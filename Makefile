# make run: set up, build, start the program.  make test: set up, build, all tests.
# make screens: the README's pictures of the screens, in docs/screens, from the art as built.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build run test screens install deb bench clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@./build/korvane-appgen

test: build
	@ctest --preset default
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

screens: build
	@cmake --build --preset default --target screens

install: build
	@cmake --install build --prefix $(PREFIX)

deb: build
	@cd build && cpack -G DEB

bench: build
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-asan
