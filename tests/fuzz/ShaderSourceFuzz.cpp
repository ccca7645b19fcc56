// The shader-source parser on any text: a shader or a message, never a crash.

#include "engine/gfx/ShaderSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto shader = eng::ParseShaderSource(text, "fuzz.shader", &error);
    if (!shader && error.empty()) std::abort();
    return 0;
}
