#include "services/Achievements.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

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
};

TEST(AchievementsTest, EachCallLogsOneLine) {
    struct Case {
        const char* name;
        eng::LogLevel level;
        const char* line;
    };
    const Case cases[] = {
        {"", eng::LogLevel::Error, "Achievement ID is null or empty."},
        {"CollectedAllAnimals", eng::LogLevel::Info, "UnlockAchievement CollectedAllAnimals"},
        {"Area1Cleaned", eng::LogLevel::Info, "UnlockAchievement Area1Cleaned"},
        // Names outside the known eleven are passed on unchanged.
        {"SomethingElse", eng::LogLevel::Info, "UnlockAchievement SomethingElse"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Achievements::UnlockAchievement(c.name);
        ASSERT_EQ(capture.lines.size(), 1u) << c.name;
        EXPECT_EQ(capture.lines[0].first, c.level) << c.name;
        EXPECT_NE(capture.lines[0].second.find(c.line), std::string::npos) << capture.lines[0].second;
    }
}

TEST(AchievementsTest, RepeatedUnlockLogsEveryTime) {
    LogCapture capture;
    Achievements::UnlockAchievement("Campfire");
    Achievements::UnlockAchievement("Campfire");
    EXPECT_EQ(capture.lines.size(), 2u);
}

}  // namespace
