/*
 * Holds the single display in file-wide state for the whole run. A display that fails to open does
 * not stop the run: its error text is kept, and DeviceReady passes it to the benchmarks that call
 * it.
 */
#include "bench/support/HeadlessBench.h"

#include "engine/core/PlayerLoop.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/platform/Display.h"
#include "render/pipeline/VantrelPipeline.h"

#include <memory>
#include <string>

namespace bench {
namespace {

std::unique_ptr<eng::Display> gDisplay;
std::string gDisplayError;

}  // namespace

void ReopenDisplay(int width, int height) {
    gDisplay.reset();
    gDisplayError.clear();
    gDisplay = eng::Display::Create({eng::DisplayMode::Headless, width, height}, &gDisplayError);
}

bool DeviceReady(benchmark::State& state) {
    if (gDisplay != nullptr && eng::GraphicsDevice::Available()) return true;
    state.SkipWithError(("no headless EGL device: " + gDisplayError).c_str());
    return false;
}

int RunWithHeadlessDisplay(int argc, char** argv, int width, int height) {
    benchmark::Initialize(&argc, argv);
    // Leaves before a display is opened, so a mistyped flag ends with exit code 1 and needs no
    // teardown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ReopenDisplay(width, height);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantrel::ShutdownPipeline();
    eng::PlayerLoop::ResetForTests();
    gDisplay.reset();
    return 0;
}

}  // namespace bench
