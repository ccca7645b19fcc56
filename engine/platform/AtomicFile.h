#pragma once
// Whole-file replacement that never leaves a half-written file behind: the new bytes go to a temporary file
// in the target's folder, reach the disk, and only then take the target's name in one rename. A crash at any
// point leaves either the old file or the new one, never a mix.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class AtomicFile {
public:
    // Replaces the whole content of `target` with `bytes` (creating it when absent). The temporary file is
    // `target` + ".tmp" in the same folder; it is written, flushed with fsync, renamed over `target`, and
    // then the folder itself is synced so the rename survives a power cut. Returns false and, when `error` is
    // not null, a readable message on failure; the old content of `target` is then untouched and the
    // temporary file removed. The folder must exist.
    static bool Write(const std::filesystem::path& target, std::string_view bytes, std::string* error);

    // Why a Read failed.
    enum class ReadProblem { None, Missing, NotRegular, TooLarge, Failed };
    // The most a Read takes unless told otherwise: 64 MiB.
    static constexpr size_t kDefaultMaxBytes = size_t{64} << 20;

    // Reads a whole regular file of at most `maxBytes` bytes. Returns false, a message and, when `problem`
    // is not null, the reason, when the file is missing, is not a regular file (a folder, a FIFO, a device:
    // those are refused without blocking or reading from them), is larger than `maxBytes`, or cannot be
    // opened or read.
    static bool Read(const std::filesystem::path& path, std::string& bytes, std::string* error,
                     size_t maxBytes = kDefaultMaxBytes, ReadProblem* problem = nullptr);

    // The temporary file Write uses for `target`.
    static std::filesystem::path TempPathFor(const std::filesystem::path& target);

    // Test seam for kill-safety: when set, it is called after the temporary file is complete and synced,
    // right before the rename. Returning false makes Write stop there as if the process had been killed: the
    // temporary file stays behind (the next Write replaces it), the target is not touched, and Write returns
    // false. Pass an empty function to clear.
    using BeforeRenameHook =
        std::function<bool(const std::filesystem::path& target, const std::filesystem::path& temp)>;
    static void SetBeforeRenameHook(BeforeRenameHook hook);

    // Test seam for whole-program kill tests: when the environment variable SKIMMER_KILL_AT_FILE_STEP holds
    // a number N > 0, the process kills itself with SIGKILL at the N-th step of all Writes it makes. The
    // steps of one Write are: the stale temporary file removed, the temporary file created, every piece of
    // at most kKillTestPieceBytes bytes written into it, synced, closed, renamed over the target, and the
    // folder synced. Steps are counted from process start whether or not the variable is set.
    static constexpr size_t kKillTestPieceBytes = 128;
    static long long FileStepsTaken();
};

}  // namespace eng
