# The two commands of the README, and a few helpers around them.
#   make play   installs what is missing, builds, and plays the game
#   make test   installs what is missing, builds, and runs every test
#               (normal build, then address + undefined-behaviour sanitizers),
#               timing each stage (scripts/test.sh)
#   make soak   the long proof (scripts/soak.sh): a million sanitized frames
#               of hostile play, a thousand kills of a playing game
#   make fuzz   builds the libFuzzer targets in build-fuzz/ and runs each for
#               FUZZ_SECONDS (default 600); see scripts/fuzz.sh

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PLAY_ARGS ?=
FUZZ_SECONDS ?= 600

.PHONY: play test soak deps build build-only build-asan build-asan-only bench fuzz clean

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

play: build
	@echo "== playing"
	@bash scripts/play.sh $(BUILD)/wobble $(PLAY_ARGS)

test:
	@JOBS=$(JOBS) BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) bash scripts/test.sh

soak:
	@JOBS=$(JOBS) BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) bash scripts/soak.sh

bench: build
	$(BUILD)/wobble_bench

fuzz: deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
