# The two commands of the README, and a few helpers around them.
#   make play   installs what is missing, builds, and plays the game
#   make test   installs what is missing, builds, and runs every test
#               (normal build, then address + undefined-behaviour sanitizers),
#               timing each stage (scripts/test.sh)
#   make soak   the long proof (scripts/soak.sh): a million sanitized frames
#               of hostile play, a thousand kills of a playing game
#   make fuzz   builds the libFuzzer targets in build-fuzz/ and runs each for
#               FUZZ_SECONDS (default 600); see scripts/fuzz.sh
#   make levels writes docs/levels.png, an overview of every level
#   make editor-demo builds data/scenes/tests/editor_demo.json with the
#               editor's window, its proof, and docs/editor.png
#   make check  the developer's fast loop: builds, then runs every test but
#               the suites that play whole levels (CTest label "unit")

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PLAY_ARGS ?=
WEB_BUILD ?= build-web
# make web-serve: where the page is served (WEB_HOST=0.0.0.0 lets a phone on
# the same network open it at http://<this machine's address>:WEB_PORT/).
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
# Emscripten's cache of system libraries lives in the web build's folder.
WEB_ENV = EM_CACHE=$(abspath $(WEB_BUILD))/em-cache EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs

FUZZ_SECONDS ?= 600

.PHONY: play play-build check test soak deps build build-only build-asan build-asan-only bench fuzz levels editor-demo clean web web-only web-serve web-test web-test-only web-bench

deps:
	@bash scripts/install_deps.sh

$(BUILD)/build.ninja:
	@echo "== configuring $(BUILD)/"
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBLE_WERROR=ON

# The *-only targets build without checking the system packages first (the
# test script runs that check once, as its own stage).
build-only: $(BUILD)/build.ninja
	@echo "== building $(BUILD)/"
	cmake --build $(BUILD) -j $(JOBS)

build: deps
	@$(MAKE) --no-print-directory build-only

$(ASAN_BUILD)/build.ninja:
	@echo "== configuring $(ASAN_BUILD)/ (sanitizers)"
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWOBBLE_SANITIZE=ON -DWOBBLE_WERROR=ON -DWOBBLE_BENCH=OFF

build-asan-only: $(ASAN_BUILD)/build.ninja
	@echo "== building $(ASAN_BUILD)/"
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-asan: deps
	@$(MAKE) --no-print-directory build-asan-only

# The web build (cmake/web.cmake): the page, its code and its data in $(WEB_BUILD)/.
$(WEB_BUILD)/build.ninja:
	@echo "== configuring $(WEB_BUILD)/ (emscripten)"
	mkdir -p $(WEB_BUILD)/em-cache
	$(WEB_ENV) cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DWOBBLE_WERROR=ON \
		-DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

web-only: $(WEB_BUILD)/build.ninja
	@echo "== building $(WEB_BUILD)/"
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web:
	@bash scripts/install_deps.sh web
	@$(MAKE) --no-print-directory web-only

web-serve: web
	@node web/serve.mjs --root $(WEB_BUILD) --host $(WEB_HOST) --port $(WEB_PORT)

# Browser tests in headless Chromium (web/tests/), after the web build.
web-test-only:
	@bash scripts/web_test.sh $(WEB_BUILD)

web-test: web
	@$(MAKE) --no-print-directory web-test-only

# The web page's figures (download size, first frame, frame CPU time).
web-bench: web
	@node bench/web_page_bench.mjs $(WEB_BUILD)

# Playing needs the game's program only, not the tests and benchmarks.
play-build: deps $(BUILD)/build.ninja
	@echo "== building $(BUILD)/wobble"
	cmake --build $(BUILD) -j $(JOBS) --target wobble

play: play-build
	@echo "== playing"
	@bash scripts/play.sh $(BUILD)/wobble $(PLAY_ARGS)

check: build
	@echo "== the unit tests (make test also plays every level)"
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

test:
	@JOBS=$(JOBS) BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) bash scripts/test.sh

soak:
	@JOBS=$(JOBS) BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) bash scripts/soak.sh

bench: build
	$(BUILD)/wobble_bench

fuzz: deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

# The level sheet: every level played by the route bot and drawn offscreen.
levels: build
	@mkdir -p docs
	$(BUILD)/wobble_levels --out docs/levels.png

# The editor's demo: a level built with the editor's window (offscreen), its
# recorded proof, and the picture of the editor placing a piece.
editor-demo: build
	@mkdir -p docs
	$(BUILD)/wobble_editor_demo --out docs/editor.png

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(WEB_BUILD)
