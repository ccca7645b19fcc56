#pragma once
// The platform's games service (sign-in, achievement progress) and its in-store review flow, as interfaces.
// This platform has neither; the defaults stand in: the games service signs in at once and records unlocked
// achievements in "achievements.json" in the persistent data folder (so a player keeps them) and logs them;
// the review flow answers that there is no review flow here.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGamesService {
public:
    virtual ~IGamesService() = default;
    virtual void Activate(bool debugLog) = 0;
    // `done` receives whether the player is signed in and the name of the sign-in status.
    virtual void Authenticate(std::function<void(bool signedIn, const std::string& status)> done) = 0;
    // Progress in percent (100 unlocks); `done` receives whether the service took it.
    virtual void ReportProgress(const std::string& identifier, double percent,
                                std::function<void(bool)> done) = 0;
};

class DesktopGamesService : public IGamesService {
public:
    void Activate(bool debugLog) override;
    void Authenticate(std::function<void(bool, const std::string&)> done) override;
    // 100 % adds the identifier to achievements.json (once; the file is replaced atomically) and logs
    // "UnlockAchievement <identifier>"; anything less is only logged. False when the file cannot be written.
    void ReportProgress(const std::string& identifier, double percent,
                        std::function<void(bool)> done) override;

    // <persistent data folder>/achievements.json
    static std::filesystem::path FilePath();
    // The identifiers recorded there, in unlock order; empty when there is no readable file.
    static std::vector<std::string> Unlocked();
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    // `done` receives an error text (empty on success) and the review information for LaunchFlow.
    virtual void RequestReviewFlow(
        std::function<void(const std::string& error, const std::string& info)> done) = 0;
    virtual void LaunchReviewFlow(const std::string& info, std::function<void()> done) = 0;
};

class DesktopReviewService : public IReviewService {
public:
    void RequestReviewFlow(std::function<void(const std::string&, const std::string&)> done) override;
    void LaunchReviewFlow(const std::string& info, std::function<void()> done) override;
};
