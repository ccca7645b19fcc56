#pragma once
// Where the program keeps its files: the persistent data folder (save file, preferences, settings) and the
// read-only content folder of the default world.

#include <filesystem>

namespace eng {

class Paths {
public:
    // $XDG_DATA_HOME/skimmer, else ~/.local/share/skimmer, unless --data-dir set another one. Created on
    // first use.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);

    // The source tree's content/ folder (shaders, scripts).
    static std::filesystem::path ContentPath();
};

}  // namespace eng
