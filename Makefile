# make run   - install what is missing, build, open the browser
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Seconds each of the 22 fuzz targets runs in `make test`: 45 where four or
# more run at once, 20 on fewer cores, so that the runs take about 4 minutes
# on 2 cores. Longer by hand: make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= $(if $(filter 1 2 3,$(JOBS)),20,45)

.PHONY: all deps configure build run test fuzz bench sanitize clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-marlix $(BUILD)

# The fuzz runs come first so that CTest's summary of the main suite ends the output.
test: build fuzz
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

# Every parser of outside input has a libFuzzer target; each runs for a bounded time.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DMARLIX_FUZZ=ON -DMARLIX_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target marlix_fuzzers
	@cd $(FUZZ_BUILD) && ctest -L fuzz -j $(JOBS) --output-on-failure

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target marlix_benches
	@scripts/run-benches $(BUILD)

sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS=-DMARLIX_SANITIZE=ON

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) build-asan
