# make run   - install what is missing, build, put the demo content in place, run the demo
# make test  - install what is missing, build, run every test
# make test-sanitize - the same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build
# make test-tsan     - the threaded tests in a ThreadSanitizer build
# make fuzz-replay   - every fuzz target briefly, over its corpus (clang build)
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
DATA       ?= $(CURDIR)/$(BUILD)/demo-data
# CI (CI=true) treats warnings as errors. Compiles go through the compiler cache, keyed on paths
# relative to the checkout, so a fresh clone reuses what an earlier one compiled.
CMAKE_GEN  := -G Ninja $(if $(filter true,$(CI)),-DQM_WERROR=ON,) \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps build run test test-sanitize test-tsan fuzz-replay bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# A fresh data directory boots like a first start: the packaged demo content is extracted, then the
# demo update (one more file, the next content version) is found through a file URL and downloaded.
DEMO       ?= $(CURDIR)/$(BUILD)/demo
# In a window the demo stays until the window is closed; without one it ends by itself, and the
# frame limit only guards against a boot that never finishes.
RUN_LIMIT  ?= $(if $(DISPLAY)$(WAYLAND_DISPLAY),,--frames 400)

run: build
	tools/make-demo-update.sh "$(DEMO)" "$(BUILD)/src/host/quillmoor" "$(BUILD)/demo-content"
	rm -rf "$(DATA)"
	$(BUILD)/src/host/quillmoor run --data "$(DATA)" --content "$(DEMO)/packaged" \
	  --update-url "file://$(DEMO)/update/update_control.txt" $(RUN_LIMIT)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer, thread-sanitizer and fuzz builds compile each target's files a batch at a
# time, in a fraction of the time on two cores; the default build keeps one file a unit, so
# that each file is known to compile on its own.
UNITY      := -DCMAKE_UNITY_BUILD=ON

$(SAN_BUILD)/build.ninja:
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) $(UNITY) -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=OFF

# The software rasteriser draws on the calling thread here (LP_NUM_THREADS=0): the leak checker
# stops every thread at exit, and its tracer has crashed on rasteriser threads ending just then.
test-sanitize: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) $(UNITY) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TSAN=ON -DQM_BENCH=OFF

# Only the tests labelled "threaded" run under ThreadSanitizer.
test-tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target threaded_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threaded

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) $(UNITY) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQM_FUZZ=ON -DQM_TESTS=OFF -DQM_BENCH=OFF

# Every fuzz target once over its corpus plus twenty thousand mutations.
fuzz-replay: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

bench: build
	@for b in $$(find $(BUILD)/bench -name 'bench_*' -type f -perm -u+x | sort); do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
