// The input-script reader on any text: a script or a message naming the bad lines, never a crash.

#include "engine/input/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = eng::InputScript::Parse(text, "fuzz.jsonl", &error);
    if (!script && error.empty()) std::abort();
    if (script) {
        int frame = -1;
        for (const auto& entry : script->entries()) {
            if (entry.frame < frame) std::abort();  // sorted by frame
            frame = entry.frame;
        }
    }
    return 0;
}
