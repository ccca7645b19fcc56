# The two everyday commands: `make run` (set up, build, play) and `make test` (set up, build, run every test).
PRESET ?= dev
RUN_PRESET ?= release
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps build run test bench format format-check clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: deps
	cmake --preset $(RUN_PRESET) -DSKIMMER_BUILD_TESTS=OFF -DSKIMMER_BUILD_BENCH=OFF
	cmake --build --preset $(RUN_PRESET) -j $(JOBS) --target skimmer
	./build/$(RUN_PRESET)/app/skimmer $(ARGS)

test: build
	ctest --preset $(PRESET)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
