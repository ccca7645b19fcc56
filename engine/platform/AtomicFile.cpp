#include "engine/platform/AtomicFile.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

AtomicFile::BeforeRenameHook& Hook() {
    static AtomicFile::BeforeRenameHook hook;
    return hook;
}

void SetError(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
}

std::string ErrnoText(int code) {
    return std::strerror(code);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

int FsyncRetrying(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// A rename is only durable once the folder entry is on disk too. Some file systems refuse fsync on a folder
// (EINVAL); the replacement itself has already happened by then, so that is only worth a warning.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Log::Warning(fmt::format("cannot open folder {} to sync it: {}", folder.string(), ErrnoText(errno)));
        return;
    }
    if (FsyncRetrying(fd) != 0 && errno != EINVAL && errno != EROFS) {
        Log::Warning(fmt::format("cannot sync folder {}: {}", folder.string(), ErrnoText(errno)));
    }
    ::close(fd);
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += ".tmp";
    return temp;
}

void AtomicFile::SetBeforeRenameHook(BeforeRenameHook hook) {
    Hook() = std::move(hook);
}

bool AtomicFile::Write(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
    const std::filesystem::path temp = TempPathFor(target);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // Whatever an earlier crash left under the temporary name (a partial file, or anything else) goes first,
    // so the bytes always land in a fresh regular file of our own.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        SetError(error, fmt::format("cannot remove the stale {}: {}", temp.string(), ErrnoText(errno)));
        return false;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        SetError(error, fmt::format("cannot create {}: {}", temp.string(), ErrnoText(errno)));
        return false;
    }
    if (!WriteAll(fd, bytes)) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot write {}: {}", temp.string(), ErrnoText(code)));
        return false;
    }
    if (FsyncRetrying(fd) != 0) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot flush {} to disk: {}", temp.string(), ErrnoText(code)));
        return false;
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot close {}: {}", temp.string(), ErrnoText(code)));
        return false;
    }

    if (Hook() && !Hook()(target, temp)) {
        SetError(error, fmt::format("write of {} interrupted before the rename", target.string()));
        return false;
    }

    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot replace {}: {}", target.string(), ErrnoText(code)));
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool AtomicFile::Read(const std::filesystem::path& path, std::string& bytes, std::string* error) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, fmt::format("cannot open {}: {}", path.string(), ErrnoText(errno)));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetError(error, fmt::format("cannot read {}: it is a folder", path.string()));
        return false;
    }
    if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            bytes.clear();
            SetError(error, fmt::format("cannot read {}: {}", path.string(), ErrnoText(code)));
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace eng
