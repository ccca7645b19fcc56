/*
 * Replaces and reads whole files through POSIX calls. Write removes a stale temporary file,
 * creates a new one, fills it, syncs it, closes it, renames it over the target and then syncs the
 * folder; that order is what keeps the old content intact until the new content is complete on
 * disk. Each stage passes through a process-wide step counter that can kill the process at a
 * chosen point, and a process-wide hook can stop a Write just before the rename. Read checks the
 * type and size of the opened file before collecting its bytes.
 */
#include "engine/platform/AtomicFile.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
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

// write() may accept fewer bytes than asked, so the loop advances by what was taken: if 200 of 300
// bytes go out, the next call starts at byte 200 with 100 left. On failure errno is left for the
// caller to report.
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

// The kill-test step counter (see AtomicFile.h).
struct KillSwitch {
    long long killAt = 0;  // 0: never
    long long steps = 0;

    KillSwitch() {
        if (const char* value = std::getenv("SKIMMER_KILL_AT_FILE_STEP")) {
            const std::string_view text = value;
            long long n = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The entire text must be a positive number; "12x", "0" or an out-of-range value
            // leaves the switch off.
            if (ec == std::errc() && end == text.data() + text.size() && n > 0) killAt = n;
        }
    }
};

KillSwitch& Kill() {
    // Built on first use, so the environment variable is read once and later changes to it have no
    // effect.
    static KillSwitch kill;
    return kill;
}

void Step() {
    KillSwitch& kill = Kill();
    ++kill.steps;
    // SIGKILL cannot be caught, so no destructor or cleanup code runs and the files stay exactly
    // as they were at this step.
    if (kill.killAt > 0 && kill.steps == kill.killAt) ::kill(::getpid(), SIGKILL);
}

// Under the kill test the bytes go in small pieces, each a step, so a kill can land part-way through.
bool WriteInSteps(int fd, std::string_view bytes) {
    if (Kill().killAt == 0) {
        const bool written = WriteAll(fd, bytes);
        Step();
        return written;
    }
    // Testing at the end gives empty content one step too. 300 bytes go as 128, 128 and 44; in a
    // process's first Write these are steps 3, 4 and 5, so a kill at step 4 leaves 256 bytes in
    // the temporary file.
    do {
        const std::string_view piece = bytes.substr(0, AtomicFile::kKillTestPieceBytes);
        if (!WriteAll(fd, piece)) return false;
        Step();
        bytes.remove_prefix(piece.size());
    } while (!bytes.empty());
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
    // Appending with += keeps the name in the target's folder ("a/b.txt" gives "a/b.txt.tmp"), so
    // the rename stays within one folder; /= would add a path component instead.
    temp += ".tmp";
    return temp;
}

void AtomicFile::SetBeforeRenameHook(BeforeRenameHook hook) {
    Hook() = std::move(hook);
}

long long AtomicFile::FileStepsTaken() {
    return Kill().steps;
}

bool AtomicFile::Write(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
    const std::filesystem::path temp = TempPathFor(target);
    std::filesystem::path folder = target.parent_path();
    // A bare file name has an empty parent path, which could not be opened for the folder sync.
    if (folder.empty()) folder = ".";

    // Whatever an earlier crash left under the temporary name (a partial file, or anything else) goes first,
    // so the bytes always land in a fresh regular file of our own.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        SetError(error, fmt::format("cannot remove the stale {}: {}", temp.string(), ErrnoText(errno)));
        return false;
    }
    Step();
    // O_EXCL makes the open fail if something has taken the name since the unlink, rather than
    // writing into it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        SetError(error, fmt::format("cannot create {}: {}", temp.string(), ErrnoText(errno)));
        return false;
    }
    Step();
    if (!WriteInSteps(fd, bytes)) {
        // errno is saved before the cleanup calls, which may overwrite it.
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot write {}: {}", temp.string(), ErrnoText(code)));
        return false;
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the target's
    // name on a file with missing content.
    if (FsyncRetrying(fd) != 0) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot flush {} to disk: {}", temp.string(), ErrnoText(code)));
        return false;
    }
    Step();
    // close() can report a late write error, so the target is not replaced until it succeeds. The
    // descriptor is not closed again, since Linux releases it even on an error.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        SetError(error, fmt::format("cannot close {}: {}", temp.string(), ErrnoText(code)));
        return false;
    }
    Step();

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
    Step();
    // The target already holds the new content here, so a failed folder sync is only logged and
    // Write still returns true.
    SyncFolder(folder);
    Step();
    return true;
}

bool AtomicFile::Read(const std::filesystem::path& path, std::string& bytes, std::string* error,
                      size_t maxBytes, ReadProblem* problem) {
    bytes.clear();
    // Every failure after this point goes through here, so the caller gets an empty string with
    // its memory released, never a partial read. It returns false so that callers can return its
    // result directly.
    auto fail = [&](ReadProblem why, std::string message) {
        bytes.clear();
        bytes.shrink_to_fit();
        if (problem != nullptr) *problem = why;
        SetError(error, std::move(message));
        return false;
    };
    if (problem != nullptr) *problem = ReadProblem::None;
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type check below refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        return fail(code == ENOENT ? ReadProblem::Missing : ReadProblem::Failed,
                    fmt::format("cannot open {}: {}", path.string(), ErrnoText(code)));
    }
    struct stat info {};
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(ReadProblem::Failed, fmt::format("cannot read {}: {}", path.string(), ErrnoText(code)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        const char* kind = S_ISDIR(info.st_mode)                            ? "a folder"
                           : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                           : S_ISSOCK(info.st_mode)                         ? "a socket"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                            : "not a file";
        return fail(ReadProblem::NotRegular,
                    fmt::format("cannot read {}: it is {}, not a regular file", path.string(), kind));
    }
    auto tooLarge = [&] {
        return fail(
            ReadProblem::TooLarge,
            fmt::format("cannot read {}: it is larger than the {} bytes allowed", path.string(), maxBytes));
    };
    // A file of exactly maxBytes is accepted.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge();
    }
    // The reported size is only a reservation hint; the loop below reads until end of file, so a
    // file that grew or shrank is still read to its actual end.
    if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(ReadProblem::Failed,
                        fmt::format("cannot read {}: {}", path.string(), ErrnoText(code)));
        }
        if (got == 0) break;
        // The file may have grown since the size check.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            ::close(fd);
            return tooLarge();
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace eng
