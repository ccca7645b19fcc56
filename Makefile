# The two everyday commands: `make run` (set up, build, play) and `make test` (set up, build, run every test).
PRESET ?= dev
RUN_PRESET ?= release
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps build run test bench fuzz check-layers format format-check clean

deps:
	@scripts/install-deps

# Every configure names the options it needs: the cache of an earlier `make run` (tests and benchmarks off) must
# not decide what a later target builds.
build: deps
	cmake --preset $(PRESET) -DSKIMMER_BUILD_TESTS=ON -DSKIMMER_BUILD_BENCH=ON
	cmake --build --preset $(PRESET) -j $(JOBS)

run: deps
	cmake --preset $(RUN_PRESET) -DSKIMMER_BUILD_TESTS=OFF -DSKIMMER_BUILD_BENCH=OFF
	cmake --build --preset $(RUN_PRESET) -j $(JOBS) --target skimmer
	./build/$(RUN_PRESET)/app/skimmer $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

bench: deps
	cmake --preset release -DSKIMMER_BUILD_TESTS=OFF -DSKIMMER_BUILD_BENCH=ON
	cmake --build --preset release -j $(JOBS)
	@found=0; \
	for b in build/release/bench/bench_*; do \
	    [ -x "$$b" ] || continue; \
	    found=1; echo "== $$b"; "$$b" || exit 1; \
	done; \
	if [ "$$found" = 0 ]; then echo "make bench: no benchmark was built in build/release/bench" >&2; exit 1; fi

check-layers:
	@scripts/check-layers

fuzz: deps
	JOBS=$(JOBS) scripts/fuzz

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
