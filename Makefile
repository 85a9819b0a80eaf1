# make run   installs what is missing, builds, starts the modeler
# make test  installs what is missing, builds with sanitizers, runs every test
# make bench builds the benchmarks (Release) and runs them
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The sanitizer build: clang compiles it in well under half the time g++ takes.
TEST_CC ?= clang-16
TEST_CXX ?= clang++-16

.PHONY: deps run build-release test build-test bench clean

deps:
	@scripts/install-deps

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS) --target quarvel

run: build-release
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "no display: running under Xvfb"; scripts/with-display build/release/app/quarvel $(ARGS); \
	else build/release/app/quarvel $(ARGS); fi

# A build folder made with another compiler is configured afresh: changing the
# compiler of an existing cache would drop the other settings given here.
build-test: deps
	@cached=$$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/test/CMakeCache.txt 2>/dev/null); \
	fresh=; if [ -n "$$cached" ] && [ "$$(basename "$$cached")" != "$$(basename "$(TEST_CXX)")" ]; then fresh=--fresh; fi; \
	set -x; cmake $$fresh -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=$(TEST_CC) -DCMAKE_CXX_COMPILER=$(TEST_CXX) $(CMAKE_FLAGS)
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS)
	@set -e; for b in build/bench/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

clean:
	rm -rf build
