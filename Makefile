# The two set-up commands: `make run` plays the sample game, `make check` runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Looked up when the build is configured, after install-deps has put clang there.
CC     = $(shell command -v clang >/dev/null 2>&1 && echo clang || echo cc)
CXX    = $(shell command -v clang++ >/dev/null 2>&1 && echo clang++ || echo c++)
GAME  ?= games/sample

.PHONY: all deps configure build run check fuzz bench clean

all: build

deps:
	@sh scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_C_COMPILER=$(CC) -DCMAKE_CXX_COMPILER=$(CXX)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)
	@ln -sfn $(abspath $(BUILD))/engine/veskadv $(GAME)/veskadv

run: build
	cd $(GAME) && ./veskadv

check: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

fuzz: build
	cd $(BUILD) && VESK_FUZZ_SECONDS=300 ctest -R '^fuzz\.' --output-on-failure -j $(JOBS)

# Ratios against baselines measured in the same run; the window timings need a display, so
# without one they run under their own Xvfb.
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; \
	    case $$b in *screen_timing) if [ -n "$$DISPLAY" ]; then $$b; else xvfb-run -a -s "-screen 0 1024x768x24" $$b; fi ;; \
	    *) $$b ;; esac; done

clean:
	rm -rf $(BUILD) $(GAME)/veskadv
