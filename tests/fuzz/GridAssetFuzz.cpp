// The grid asset reader on any pair of files: the input up to its first NUL byte is the JSON geometry file,
// the rest the PNG beside it (named "g.png"); without a NUL the PNG is a small valid one. The reader gives a
// grid whose texture matches its cell dimensions, or null with a message.

#include "engine/core/Log.h"
#include "engine/gfx/ImageFile.h"
#include "gameplay/WorldGridData.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        eng::Log::SetQuiet(true);
        fs::path f = fs::temp_directory_path() / ("skimmer-grid-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// A 4 x 2 grid texture: one oily texel of area 0.
const std::string& DefaultPng() {
    static const std::string png = [] {
        eng::Image32 image;
        image.width = 4;
        image.height = 2;
        image.texels.assign(8, eng::Color32(0, 0, 0, 255));
        image.texels[1] = eng::Color32(255, 0, 0, 255);
        const fs::path path = Folder() / "default.png";
        std::string error;
        if (!eng::WritePng(path, image, &error)) std::abort();
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return png;
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view json = input.substr(0, split);
    const std::string_view png =
        split == std::string_view::npos ? std::string_view(DefaultPng()) : input.substr(split + 1);
    Write(Folder() / "grid.json", json);
    Write(Folder() / "g.png", png);
    std::string error;
    const auto grid = WorldGridData::Load(Folder() / "grid.json", &error);
    if (!grid) {
        if (error.empty()) std::abort();
        // FUZZ_VERBOSE=1 says why an input was refused, to check that seeds get past the first checks.
        if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "%s\n", error.c_str());
        return 0;
    }
    if (!grid->texture || grid->texture->width() != grid->cellDimensions.x ||
        grid->texture->height() != grid->cellDimensions.y)
        std::abort();
    return 0;
}
