/*
 * Checks how an unlock travels from the static Achievements calls to the installed games service,
 * what is logged on the way, and when the review prompt asks for a review. The fixture gives each
 * test an empty data folder, cleared settings and no injected service, so such tests read the
 * result from DesktopGamesService. Others inject a fake that writes into a vector owned by the
 * test. The review and button tests run the player loop by hand, so waiting time becomes a count
 * of frames.
 */
#include "services/Achievements.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "services/QMAchievementTest.h"
#include "services/ReviewPrompt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Collects log lines for as long as it lives. The listener captures this and the destructor
// unregisters by token, so it must not be copied: a copy's destructor would remove the original's
// listener.
struct LogCapture {
    std::vector<std::pair<eng::LogLevel, std::string>> lines;
    int token;
    LogCapture() {
        eng::Log::SetQuiet(true);
        token = eng::Log::AddListener([this](eng::LogLevel level, std::string_view text) {
            lines.emplace_back(level, std::string(text));
        });
    }
    ~LogCapture() {
        eng::Log::RemoveListener(token);
        eng::Log::SetQuiet(false);
    }
    // Counts lines, not occurrences, and matches on a substring, so a caller may pass just the
    // start of a message.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& [level, line] : lines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
};

// Records what reaches the games service and answers as told.
struct RecordingService : IGamesService {
    // Borrowed. The test keeps the vector because it gives the service itself away to Achievements
    // and still needs to read what arrived.
    std::vector<std::pair<std::string, double>>* reports;
    bool signInWorks = true;
    bool reportWorks = true;
    explicit RecordingService(std::vector<std::pair<std::string, double>>* r) : reports(r) {}
    void Activate(bool) override {}
    void Authenticate(std::function<void(bool, const std::string&)> done) override {
        // Answers before Authenticate returns, so callers can check the outcome right after Init.
        done(signInWorks, signInWorks ? "Success" : "Canceled");
    }
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
        // Recorded before the answer is given, so a report that is told to fail still shows up in
        // the list.
        reports->emplace_back(id, percent);
        done(reportWorks);
    }
};

class AchievementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(SKIMMER_TEST_TMP) / "achievements" / info->name();
        // Unlocks are kept in a file, so leftovers of an earlier run would count as already
        // recorded.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        eng::Paths::SetPersistentDataPath(folder);
        eng::Settings::Clear();
        Achievements::SetGamesService(nullptr);
    }
    void TearDown() override {
        Achievements::SetGamesService(nullptr);
        eng::Settings::Clear();
        eng::PlayerLoop::ResetForTests();
    }
    std::filesystem::path folder;
};

TEST_F(AchievementsTest, EachUnlockIsLoggedAndRecordedOnThisPlatform) {
    struct Case {
        const char* name;
        eng::LogLevel level;
        std::vector<std::string> lines;
    };
    // With no identifier configured, the name doubles as the identifier, which is why it appears
    // twice in the first line. The empty name stops at the error and gets no further line.
    const std::vector<Case> cases = {
        {"", eng::LogLevel::Error, {"Achievement ID is null or empty."}},
        {"CollectedAllAnimals",
         eng::LogLevel::Info,
         {"Unlock play store achievement: CollectedAllAnimals CollectedAllAnimals",
          "UnlockAchievement CollectedAllAnimals"}},
        {"Area1Cleaned",
         eng::LogLevel::Info,
         {"Unlock play store achievement: Area1Cleaned Area1Cleaned", "UnlockAchievement Area1Cleaned"}},
        // Names outside the known eleven are passed on unchanged.
        {"SomethingElse",
         eng::LogLevel::Info,
         {"Unlock play store achievement: SomethingElse SomethingElse", "UnlockAchievement SomethingElse"}},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Achievements::UnlockAchievement(c.name);
        // Must be fatal: the loop below indexes the captured lines by the expected count and would
        // read past the end of a shorter capture.
        ASSERT_EQ(capture.lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(capture.lines[i].first, c.level) << c.name;
            EXPECT_EQ(capture.lines[i].second, c.lines[i]);
        }
    }
    // Three entries for four calls, in unlocking order: the empty name left nothing behind.
    EXPECT_EQ(DesktopGamesService::Unlocked(),
              (std::vector<std::string>{"CollectedAllAnimals", "Area1Cleaned", "SomethingElse"}));
}

TEST_F(AchievementsTest, RepeatedUnlockLogsEveryTimeAndIsRecordedOnce) {
    LogCapture capture;
    Achievements::UnlockAchievement("Campfire");
    Achievements::UnlockAchievement("Campfire");
    EXPECT_EQ(capture.Count("Unlock play store achievement: Campfire"), 2);
    EXPECT_EQ(DesktopGamesService::Unlocked(), std::vector<std::string>{"Campfire"});
    // A later run reads them back: the player keeps them.
    std::ifstream in(folder / "achievements.json");
    // Reads the file itself rather than Unlocked(), which could answer from memory. The extra
    // parentheses around the first iterator keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"Campfire\""), std::string::npos);
}

TEST_F(AchievementsTest, TheElevenNamesMapToTheirIdentifiersOthersPassUnchanged) {
    std::vector<std::pair<std::string, double>> reports;
    Achievements::SetGamesService(std::make_unique<RecordingService>(&reports));
    // The key is "achievements." plus the name. The second setting is there to be ignored:
    // NotOneOfThem must reach the service under its own name, not as CgkI_other. Area8Cleaned has
    // no setting and falls back to its name.
    eng::Settings::Set("achievements.EndBossDefeated", "CgkI_boss");
    eng::Settings::Set("achievements.NotOneOfThem", "CgkI_other");
    LogCapture capture;
    Achievements::UnlockAchievement("EndBossDefeated");
    Achievements::UnlockAchievement("Area8Cleaned");
    Achievements::UnlockAchievement("NotOneOfThem");
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, double>>{
                           {"CgkI_boss", 100.0}, {"Area8Cleaned", 100.0}, {"NotOneOfThem", 100.0}}));
    EXPECT_EQ(capture.Count("Unlock play store achievement: EndBossDefeated CgkI_boss"), 1);
}

TEST_F(AchievementsTest, AFailedReportIsLoggedAsAnError) {
    std::vector<std::pair<std::string, double>> reports;
    auto service = std::make_unique<RecordingService>(&reports);
    // Set before the move below, after which the local pointer is empty.
    service->reportWorks = false;
    Achievements::SetGamesService(std::move(service));
    LogCapture capture;
    Achievements::UnlockAchievement("Area2Cleaned");
    EXPECT_EQ(capture.Count("Failed to unlock Google Play achievement Area2Cleaned: Area2Cleaned"), 1);
}

// No service is injected, so the failure comes from the desktop service being unable to write its
// file. It has to surface through the same error line as a refusal by the fake.
TEST_F(AchievementsTest, AnUnwritableRecordIsAFailedReport) {
    std::filesystem::create_directories(folder / "achievements.json");  // a folder where the file would go
    LogCapture capture;
    Achievements::UnlockAchievement("Area3Cleaned");
    EXPECT_EQ(capture.Count("Failed to unlock Google Play achievement Area3Cleaned"), 1);
}

TEST_F(AchievementsTest, InitSignsInAtOnceHereAndLogsTheAnswer) {
    for (bool works : {true, false}) {
        std::vector<std::pair<std::string, double>> reports;
        auto service = std::make_unique<RecordingService>(&reports);
        service->signInWorks = works;
        Achievements::SetGamesService(std::move(service));
        LogCapture capture;
        Achievements::Init();
        // The fake has already answered inside Init, so the flag must be down again after a
        // refusal as well as after a success.
        EXPECT_FALSE(Achievements::authenticating);
        EXPECT_EQ(capture.Count("-- Achievements -- Init"), 1);
        EXPECT_EQ(capture.Count("Achievement system authenticated."), works ? 1 : 0);
        EXPECT_EQ(capture.Count("Failed to authenticate achievement system."), works ? 0 : 1);
    }
}

// A review service that answers as told and counts its calls.
struct CountingReview : IReviewService {
    int requests = 0;
    int launches = 0;
    // Empty stands for success. With any text the prompt must stop before LaunchReviewFlow.
    std::string error;
    void RequestReviewFlow(std::function<void(const std::string&, const std::string&)> done) override {
        ++requests;
        done(error, "info");
    }
    void LaunchReviewFlow(const std::string& info, std::function<void()> done) override {
        // The value handed out by the request has to come back unchanged in the launch.
        EXPECT_EQ(info, "info");
        ++launches;
        done();
    }
};

TEST_F(AchievementsTest, TheReviewIsAskedForOncePerRunTwoSecondsAfterTheCall) {
    eng::PlayerLoop::ResetForTests();
    eng::PlayerLoop::SetFixedFrameTime(0.1);
    auto* prompt =
        eng::SceneManager::GetActiveScene().CreateGameObject("ReviewPrompt")->AddComponent<ReviewPrompt>();
    auto review = std::make_shared<CountingReview>();
    // Shared, so the test can go on reading the counters while the prompt uses the service.
    prompt->reviewManager = review;
    LogCapture capture;
    prompt->RequestReview();
    // Called again while the first wait is still running: both calls log, but only one request may
    // follow.
    prompt->RequestReview();
    EXPECT_EQ(capture.Count("Requesting App Review..."), 2);
    for (int frame = 0; frame < 19; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(review->requests, 0);  // 1.9 s
    // 22 frames make 2.2 s, which leaves a margin over the two seconds for the rounding in
    // repeated steps of 0.1.
    for (int frame = 0; frame < 3; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches, 1);
    // Another five seconds, enough for a request from the second call to show itself.
    for (int frame = 0; frame < 50; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(review->requests, 1);
    // The frame time is process-wide and TearDown does not set it, so the test puts it back.
    eng::PlayerLoop::SetFixedFrameTime(0.0);
}

TEST_F(AchievementsTest, AFailedReviewRequestLaunchesNothing) {
    eng::PlayerLoop::ResetForTests();
    eng::PlayerLoop::SetFixedFrameTime(0.5);
    auto* prompt =
        eng::SceneManager::GetActiveScene().CreateGameObject("ReviewPrompt")->AddComponent<ReviewPrompt>();
    auto review = std::make_shared<CountingReview>();
    review->error = "no review flow";
    prompt->reviewManager = review;
    LogCapture capture;
    prompt->RequestReview();
    // Ten frames of 0.5 s are five seconds, well past the wait, so a missing launch is due to the
    // error and not to time.
    for (int frame = 0; frame < 10; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches, 0);
    eng::PlayerLoop::SetFixedFrameTime(0.0);
}

TEST_F(AchievementsTest, OnlyTheFirstReviewPromptAndAchievementsObjectStay) {
    eng::PlayerLoop::ResetForTests();
    auto& scene = eng::SceneManager::GetActiveScene();
    auto* first = scene.CreateGameObject("A")->AddComponent<ReviewPrompt>();
    scene.CreateGameObject("B")->AddComponent<ReviewPrompt>();
    // No frame has run since the components were added, so the first one holds its place without
    // help from the loop.
    EXPECT_EQ(ReviewPrompt::Instance(), first);
}

}  // namespace

namespace {

// The test component's button unlocks "Area1Cleaned" on each click; before its first frame it listens to
// nothing.
TEST_F(AchievementsTest, TheTestButtonUnlocksTheFirstAreasAchievement) {
    eng::PlayerLoop::ResetForTests();
    auto& scene = eng::SceneManager::GetActiveScene();
    auto* button = scene.CreateGameObject("Button")->AddComponent<eng::Button>();
    auto* tester = scene.CreateGameObject("Tester")->AddComponent<QMAchievementTest>();
    // Must be set before the first frame, which is when the tester starts listening to the button.
    tester->action = button;
    // Calls the click event directly, with no pointer input. Nobody listens yet, and the call must
    // still be harmless.
    button->onClick();
    EXPECT_TRUE(DesktopGamesService::Unlocked().empty());
    eng::PlayerLoop::RunFrame();
    button->onClick();
    EXPECT_EQ(DesktopGamesService::Unlocked(), std::vector<std::string>{"Area1Cleaned"});
}

}  // namespace
