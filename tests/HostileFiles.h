#pragma once
// What can sit where the game expects one of its own files: a folder, a FIFO, a link to an endless device,
// and a file past the size limit (sparse, so it costs no disk). The tests of every file reader walk these.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace hostile_files {

enum class Kind { Folder, Fifo, EndlessDevice, TooLarge };

struct Case {
    Kind kind;
    const char* name;
    const char* reason;  // what the reader's error must say
};

inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {Kind::Folder, "a folder", "it is a folder"},
        {Kind::Fifo, "a FIFO", "it is a FIFO"},
        {Kind::EndlessDevice, "a link to /dev/zero", "it is a device"},
        {Kind::TooLarge, "a file past the limit", "larger than"},
    };
    return cases;
}

// Puts the case at `path`; a too-large file is `maxBytes` + 1 bytes.
inline void Make(const Case& c, const std::filesystem::path& path, size_t maxBytes) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (c.kind) {
        case Kind::Folder:
            std::filesystem::create_directories(path / "inside");
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case Kind::EndlessDevice:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Kind::TooLarge: {
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            std::fclose(file);
            std::filesystem::resize_file(path, maxBytes + 1);
        } break;
    }
}

// Whether what sits at `path` is still the thing Make put there.
inline bool IsStill(const Case& c, const std::filesystem::path& path, size_t maxBytes) {
    std::error_code ec;
    switch (c.kind) {
        case Kind::Folder:
            return std::filesystem::is_directory(path / "inside", ec);
        case Kind::Fifo:
            return std::filesystem::is_fifo(std::filesystem::symlink_status(path, ec));
        case Kind::EndlessDevice:
            return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)) &&
                   std::filesystem::read_symlink(path, ec) == "/dev/zero";
        case Kind::TooLarge:
            return std::filesystem::is_regular_file(path, ec) &&
                   std::filesystem::file_size(path, ec) == maxBytes + 1;
    }
    return false;
}

}  // namespace hostile_files
