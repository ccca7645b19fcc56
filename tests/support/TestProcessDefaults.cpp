// Environment every test program sets for itself before main: no sound device, and a data folder of its own
// under the build's test-tmp, so tests never read or write the player's saves and settings.

#include <cstdlib>

namespace {

struct TestProcessDefaults {
    TestProcessDefaults() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("XDG_DATA_HOME", SKIMMER_TEST_TMP "/xdg-data", 1);
    }
};

const TestProcessDefaults defaults;

}  // namespace
