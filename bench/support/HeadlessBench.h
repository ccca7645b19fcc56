#pragma once

// The headless display the GPU benches draw into: made before the first benchmark, closed after the last, and
// remade at another size by a benchmark that needs one.

#include <benchmark/benchmark.h>

namespace bench {

// Runs the benchmarks named on the command line with a headless display of the given size; the pipeline and
// the player loop are shut down before the display closes. Returns main's exit code.
int RunWithHeadlessDisplay(int argc, char** argv, int width, int height);

// True when the display and its GL device are there; otherwise marks the benchmark as failed with the reason.
bool DeviceReady(benchmark::State& state);

// Closes the display and opens one of the given size.
void ReopenDisplay(int width, int height);

}  // namespace bench
