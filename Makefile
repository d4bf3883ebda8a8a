# make run: set up, build the program, start it. make test: set up, build
# everything in both builds, run every suite. JOBS sets how many compilers
# and how many tests run at once (the number of cores by default).
# make screens: the README's pictures of the screens, in docs/screens, from
# the art as built. make web: the web page, a static site in build-web/site.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The program and what its installation needs, without the tests.
PACKAGE_TARGETS := korvane-appgen korvane_documents korvane_icon

STEP := scripts/step
SUITE := scripts/test-suite

.PHONY: all setup configure build build-all run test screens web install deb bench clean

all: build

setup:
	@$(STEP) "setup: the Debian packages the build needs" scripts/setup

configure: setup
	@$(STEP) "configure: build/ (release with debug info)" cmake --preset default

build: configure
	@$(STEP) "build: korvane-appgen, $(JOBS) jobs" \
	  cmake --build --preset default --parallel $(JOBS) --target korvane-appgen

build-all: configure
	@$(STEP) "build: everything in build/, $(JOBS) jobs" \
	  cmake --build --preset default --parallel $(JOBS)

run: build
	@echo "run: build/korvane-appgen"
	@./build/korvane-appgen

test: build-all
	@$(STEP) "configure: build-asan/ (AddressSanitizer, UBSan)" cmake --preset asan
	@$(STEP) "build: everything in build-asan/, $(JOBS) jobs" \
	  cmake --build --preset asan --parallel $(JOBS)
	@$(SUITE) default unit "unit tests, release build" $(JOBS)
	@$(SUITE) asan unit "unit tests, sanitizer build" $(JOBS)
	@$(SUITE) default e2e "end-to-end tests, real program in a pseudo-terminal" $(JOBS)
	@$(SUITE) default load "end-to-end runs with every core kept busy" $(JOBS)
	@$(SUITE) default fuzz "fuzz targets" $(JOBS)
	@$(MAKE) --no-print-directory web JOBS=$(JOBS)
	@$(SUITE) default web "the web page in headless Chromium" $(JOBS)

screens: configure
	@$(STEP) "screens: docs/screens from the art as built, $(JOBS) jobs" \
	  cmake --build --preset default --parallel $(JOBS) --target screens

# The page takes the native build's generated sources (art, boards, score,
# font) and is compiled with emscripten, which needs to find its own
# JavaScript packages.
WEB_GENERATED := korvane_app korvane_text_mode korvane_music
web: configure
	@$(STEP) "build: the generated sources in build/, $(JOBS) jobs" \
	  cmake --build --preset default --parallel $(JOBS) --target $(WEB_GENERATED)
	@$(STEP) "configure: build-web/ (emscripten)" env NODE_PATH=/usr/share/nodejs cmake --preset web
	@$(STEP) "build: the web page in build-web/site, $(JOBS) jobs" \
	  env NODE_PATH=/usr/share/nodejs cmake --build --preset web --parallel $(JOBS)
	@ls build-web/site

install: configure
	@$(STEP) "build: what is installed, $(JOBS) jobs" \
	  cmake --build --preset default --parallel $(JOBS) --target $(PACKAGE_TARGETS)
	@cmake --install build --prefix $(PREFIX) --strip

deb: configure
	@$(STEP) "build: what is packaged, $(JOBS) jobs" \
	  cmake --build --preset default --parallel $(JOBS) --target $(PACKAGE_TARGETS)
	@$(STEP) "package: build/korvane-appgen_*.deb" sh -c 'cd build && cpack -G DEB'
	@ls build/korvane-appgen_*.deb

bench: build-all
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b"; done
	@if [ -f build-web/site/index.html ]; then \
	  node bench/web_page_bench.js --site build-web/site --program build/korvane-appgen; \
	else echo "bench: no web page (make web) for bench/web_page_bench.js"; fi

clean:
	rm -rf build build-asan build-web
