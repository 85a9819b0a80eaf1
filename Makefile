# make run   installs what is missing, builds, starts the modeler
# make test  installs what is missing, builds with sanitizers, runs every test
# make bench installs the benchmarks' peers too, builds the benchmarks (Release) and runs them
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# One compiler for every build, so that the tests' build proves the program's:
# clang compiles the sanitizer build in well under half the time g++ takes.
QUARVEL_CC ?= clang-16
QUARVEL_CXX ?= clang++-16
# configure(<build folder>, <flags>): a folder made with another compiler is
# configured afresh, since changing the compiler of an existing cache would drop
# the other settings given here.
configure = cached=$$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' $(1)/CMakeCache.txt 2>/dev/null); \
	fresh=; if [ -n "$$cached" ] && [ "$$(basename "$$cached")" != "$$(basename "$(QUARVEL_CXX)")" ]; then fresh=--fresh; fi; \
	set -x; cmake $$fresh -S . -B $(1) -G Ninja -DCMAKE_C_COMPILER=$(QUARVEL_CC) -DCMAKE_CXX_COMPILER=$(QUARVEL_CXX) $(2) $(CMAKE_FLAGS)

.PHONY: deps run build-release test build-test bench clean

deps:
	@scripts/install-deps

build-release: deps
	@$(call configure,build/release,-DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF)
	cmake --build build/release -j $(JOBS) --target quarvel

run: build-release
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "no display: the modeler runs on an invisible Xvfb; Ctrl+C ends it (see README.md)"; \
	  exec scripts/with-display build/release/program/quarvel $(ARGS); \
	else exec build/release/program/quarvel $(ARGS); fi

build-test: deps
	@$(call configure,build/test,-DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON)
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

bench:
	@scripts/install-deps --bench
	@$(call configure,build/bench,-DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=ON)
	cmake --build build/bench -j $(JOBS)
	@set -e; for b in build/bench/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

clean:
	rm -rf build
