# The two commands of the README, and a few helpers around them.
#   make play   installs what is missing, builds, and plays the game
#   make test   installs what is missing, builds, and runs every test
#               (normal build, then address + undefined-behaviour sanitizers)

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PLAY_ARGS ?=

.PHONY: play test deps build build-asan bench clean

deps:
	@bash scripts/install_deps.sh

$(BUILD)/build.ninja:
	@echo "== configuring $(BUILD)/"
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBLE_WERROR=ON

build: deps $(BUILD)/build.ninja
	@echo "== building $(BUILD)/"
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	@echo "== configuring $(ASAN_BUILD)/ (sanitizers)"
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWOBBLE_SANITIZE=ON -DWOBBLE_WERROR=ON -DWOBBLE_BENCH=OFF

build-asan: deps $(ASAN_BUILD)/build.ninja
	@echo "== building $(ASAN_BUILD)/"
	cmake --build $(ASAN_BUILD) -j $(JOBS)

play: build
	@echo "== playing"
	@bash scripts/play.sh $(BUILD)/wobble $(PLAY_ARGS)

test: build build-asan
	@echo "== running tests ($(BUILD)/)"
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== running tests under the sanitizers ($(ASAN_BUILD)/)"
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/wobble_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
