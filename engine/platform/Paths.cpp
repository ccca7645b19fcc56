/*
 * Works out the data and content folders from an override, environment variables and fallbacks,
 * afresh on each call.
 */
#include "engine/platform/Paths.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace eng {
namespace {

std::optional<std::filesystem::path>& Override() {
    static std::optional<std::filesystem::path> path;
    return path;
}

std::filesystem::path DefaultDataPath() {
    // A relative XDG_DATA_HOME is ignored and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "skimmer";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "skimmer";
    }
    return std::filesystem::current_path() / "skimmer-data";
}

}  // namespace

std::filesystem::path Paths::PersistentDataPath() {
    std::filesystem::path path = Override() ? *Override() : DefaultDataPath();
    std::error_code ec;
    // An existing folder is no error here. When creation fails the path is still returned, so the
    // caller's own file access has to cope.
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Error(fmt::format("cannot create the data folder {}: {}", path.string(), ec.message()));
    return path;
}

void Paths::SetPersistentDataPath(const std::filesystem::path& path) {
    // Moves no files. PlayerPrefs holds on to the path it loaded from until its Reload is called.
    Override() = path;
}

std::filesystem::path Paths::ContentPath() {
    if (const char* dir = std::getenv("SKIMMER_CONTENT_DIR"); dir != nullptr && dir[0] != '\0') {
        return std::filesystem::path(dir);
    }
    // SKIMMER_SOURCE_DIR has to be defined as a string when this is compiled.
    return std::filesystem::path(SKIMMER_SOURCE_DIR) / "content";
}

}  // namespace eng
