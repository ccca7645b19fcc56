/*
 * Implements the desktop defaults, which call back before returning. Unlocking reads the recorded
 * list, appends a new identifier and writes the whole list back, so the file is the only state and
 * nothing is cached between calls.
 */
#include "services/GamesService.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Paths.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

void DesktopGamesService::Activate(bool /*debugLog*/) {}

void DesktopGamesService::Authenticate(std::function<void(bool, const std::string&)> done) {
    if (done) done(true, "Success");
}

std::filesystem::path DesktopGamesService::FilePath() {
    return eng::Paths::PersistentDataPath() / "achievements.json";
}

std::vector<std::string> DesktopGamesService::Unlocked() {
    std::string bytes;
    std::string error;
    // A missing or unreadable file gives an empty list without a warning; only bad content logs
    // one.
    if (!std::filesystem::exists(FilePath()) || !eng::AtomicFile::Read(FilePath(), bytes, &error)) return {};
    std::vector<std::string> ids;
    try {
        const nlohmann::json doc = nlohmann::json::parse(bytes);
        // at() throws when "unlocked" is absent, which lands in the same handler as a parse error.
        // Entries that are not strings are skipped.
        for (const auto& id : doc.at("unlocked")) {
            if (id.is_string()) ids.push_back(id.get<std::string>());
        }
    } catch (const std::exception& e) {
        eng::Log::Warning(fmt::format("achievements.json cannot be read ({}); starting a new one", e.what()));
        // Identifiers gathered before the exception are dropped as well, so the next new unlock
        // writes a list holding just itself.
        return {};
    }
    return ids;
}

void DesktopGamesService::ReportProgress(const std::string& identifier, double percent,
                                         std::function<void(bool)> done) {
    bool ok = true;
    // Below 100, say 50, nothing is recorded or logged, and done still receives true.
    if (percent >= 100.0) {
        std::vector<std::string> ids = Unlocked();
        // A repeated unlock skips the write but still logs and reports success.
        if (std::find(ids.begin(), ids.end(), identifier) == ids.end()) {
            ids.push_back(identifier);
            std::error_code ec;
            // The error_code overload does not throw for file system errors; a folder that could
            // not be made shows up as a failed write below.
            std::filesystem::create_directories(FilePath().parent_path(), ec);
            const nlohmann::json doc = {{"unlocked", ids}};
            std::string error;
            ok = eng::AtomicFile::Write(FilePath(), doc.dump(2) + "\n", &error);
            if (!ok) eng::Log::Error(fmt::format("achievements.json could not be written: {}", error));
        }
        if (ok) eng::Log::Info("UnlockAchievement " + identifier);
    }
    if (done) done(ok);
}

void DesktopReviewService::RequestReviewFlow(
    std::function<void(const std::string&, const std::string&)> done) {
    if (done) done("there is no in-store review flow on this platform", "");
}

void DesktopReviewService::LaunchReviewFlow(const std::string& /*info*/, std::function<void()> done) {
    if (done) done();
}
