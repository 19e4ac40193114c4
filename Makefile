# The two set-up commands: `make run` plays the sample game, `make check` runs every test.
BUILD ?= build
# The same tree built with AddressSanitizer and UBSan; `make check` runs every test there too.
ASAN_BUILD ?= $(BUILD)-asan
JOBS  ?= $(shell nproc)
# Looked up when the build is configured, after install-deps has put clang there.
CC     = $(shell command -v clang >/dev/null 2>&1 && echo clang || echo cc)
CXX    = $(shell command -v clang++ >/dev/null 2>&1 && echo clang++ || echo c++)
GAME  ?= games/sample
# `make run` plays a copy of the game: the engine writes its settings into the game folder at exit,
# and playing must never change the tracked one. Files changed in the source since are copied again.
PLAY  ?= $(BUILD)/play

.PHONY: all deps configure build run play check fuzz soak bench clean

all: build

deps:
	@sh scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_C_COMPILER=$(CC) -DCMAKE_CXX_COMPILER=$(CXX)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_ASAN=ON -DVESK_BENCH=OFF \
	    -DCMAKE_C_COMPILER=$(CC) -DCMAKE_CXX_COMPILER=$(CXX)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What playing needs: the three programs and the sample's movie maker. Tests, fuzz targets and
# benchmarks are left to `make check` and `make build`, so the game shows up as soon as they link.
PLAY_TARGETS = veskadv veskpack veskconf sample_make_movie

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	@$(MAKE) --no-print-directory play

# Plays the built tree as it stands, building nothing.
play:
	@test -x $(BUILD)/engine/veskadv || { echo "play: no engine in $(BUILD); run make run" >&2; exit 1; }
	@mkdir -p $(PLAY)
	@cp -R -u $(GAME)/. $(PLAY)/
	@ln -sfn $(abspath $(BUILD))/engine/veskadv $(PLAY)/veskadv
	cd $(PLAY) && ./veskadv

# Each test declares its own environment; nothing is exported here, so a plain ctest runs the same.
# Two test slots per job: the end-to-end tests mostly wait for windows, and every test that
# computes takes two slots (tests/CMakeLists.txt), so at most JOBS of those run at once.
TEST_SLOTS = $(shell echo $$((2 * $(JOBS))))
check: build $(ASAN_BUILD)/build.ninja
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_SLOTS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(TEST_SLOTS)

# Each target runs VESK_FUZZ_SECONDS (300 unless given), at most three at once.
VESK_FUZZ_SECONDS ?= 300
fuzz: build
	cd $(BUILD) && VESK_FUZZ_SECONDS=$(VESK_FUZZ_SECONDS) ctest -R '^fuzz\.' --output-on-failure -j 3

# The long figures: the play loop for VESK_SOAK_LOOPS rounds (its short run is part of check).
# The test program runs directly, free of ctest's per-test time limit.
VESK_SOAK_LOOPS ?= 10000
soak: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy VESK_SOAK_LOOPS=$(VESK_SOAK_LOOPS) \
	    VESK_SOURCE_DIR=$(abspath .) VESK_BINARY_DIR=$(abspath $(BUILD)) \
	    tests/test_reliability --gtest_filter='Soak.*'

# Ratios against baselines measured in the same run; the window timings need a display, so
# without one they run under their own Xvfb.
# Only the benchmark programs (not CMake's bench_*_autogen folders); the figures never fail the
# target, a program that does not run does.
bench: build
	@status=0; for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; \
	    case $$b in *screen_timing) if [ -n "$$DISPLAY" ]; then $$b; else xvfb-run -a -s "-screen 0 1024x768x24" $$b; fi ;; \
	    *) $$b ;; esac || status=1; done; exit $$status

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
