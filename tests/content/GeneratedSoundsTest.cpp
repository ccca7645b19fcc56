#include "content/GeneratedSounds.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using content::GeneratedSoundInfo;
using content::GeneratedSounds;

std::vector<float> Steps(std::span<const float> data) {
    std::vector<float> steps;
    for (std::size_t i = 1; i < data.size(); ++i) steps.push_back(std::fabs(data[i] - data[i - 1]));
    return steps;
}

TEST(GeneratedSoundsTest, EveryClipIsShortMonoAndWithinRange) {
    std::set<std::string> names;
    ASSERT_FALSE(GeneratedSounds::All().empty());
    for (const GeneratedSoundInfo& info : GeneratedSounds::All()) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_TRUE(names.insert(std::string(info.name)).second) << "duplicate name";
        const auto clip = GeneratedSounds::Get(info.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), info.name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 44100);
        ASSERT_GT(clip->samples(), 0);
        EXPECT_LE(clip->length(), 5.0f);
        float peak = 0.0f;
        for (float v : clip->data()) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, 0.9f);
        EXPECT_GT(peak, 0.5f) << "too quiet to hear";

        const auto data = clip->data();
        if (info.loop) {
            // The step from the last frame back to the first must be no bigger than the clip's own steps: a
            // tone cut at the wrong phase jumps by far more than a band-limited wave ever moves in a frame.
            const std::vector<float> steps = Steps(data);
            const float largest = *std::max_element(steps.begin(), steps.end());
            EXPECT_LE(std::fabs(data.front() - data.back()), largest);
        } else {
            EXPECT_LT(std::fabs(data.front()), 1e-3f) << "starts with a click";
            EXPECT_LT(std::fabs(data.back()), 1e-3f) << "ends with a click";
        }
    }
}

TEST(GeneratedSoundsTest, ClipsAreMadeOnceAndTheSameOnEveryRun) {
    GeneratedSounds::ClearCache();
    EXPECT_EQ(GeneratedSounds::CachedCount(), 0u);
    const auto motor = GeneratedSounds::MotorLoop();
    const auto coins = GeneratedSounds::CoinTicks();
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(GeneratedSounds::Get("MotorLoop"), motor);
    EXPECT_EQ(GeneratedSounds::MotorLoop(), motor);
    EXPECT_EQ(GeneratedSounds::CachedCount(), 2u);

    GeneratedSounds::ClearCache();
    const auto motorAgain = GeneratedSounds::MotorLoop();
    const auto coinsAgain = GeneratedSounds::CoinTicks();
    EXPECT_NE(motorAgain, motor);
    EXPECT_TRUE(std::equal(motor->data().begin(), motor->data().end(), motorAgain->data().begin(),
                           motorAgain->data().end()));
    EXPECT_TRUE(std::equal(coins->data().begin(), coins->data().end(), coinsAgain->data().begin(),
                           coinsAgain->data().end()));
}

TEST(GeneratedSoundsTest, UnknownNamesGiveNothingAndSayWhy) {
    std::vector<std::string> errors;
    const int token = eng::Log::AddListener([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    eng::Log::SetQuiet(true);
    EXPECT_EQ(GeneratedSounds::Get("NoSuchSound"), nullptr);
    EXPECT_EQ(GeneratedSounds::Get("motorloop"), nullptr);
    eng::Log::SetQuiet(false);
    eng::Log::RemoveListener(token);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("NoSuchSound"), std::string::npos);
}

// The named accessors hand out the catalogue's clips, and every source the boat and world play has one.
TEST(GeneratedSoundsTest, NamedAccessorsMatchTheCatalogue) {
    const std::pair<const char*, std::shared_ptr<eng::AudioClip> (*)()> accessors[] = {
        {"MotorLoop", &GeneratedSounds::MotorLoop},
        {"WaterLoop", &GeneratedSounds::WaterLoop},
        {"SlurpStart", &GeneratedSounds::SlurpStart},
        {"SlurpLoop", &GeneratedSounds::SlurpLoop},
        {"SlurpEnd", &GeneratedSounds::SlurpEnd},
        {"TankFull", &GeneratedSounds::TankFull},
        {"CoinTicks", &GeneratedSounds::CoinTicks},
        {"UpgradeBought", &GeneratedSounds::UpgradeBought},
        {"NotEnoughMoney", &GeneratedSounds::NotEnoughMoney},
        {"PickupPlop", &GeneratedSounds::PickupPlop},
        {"AnimalFreed", &GeneratedSounds::AnimalFreed},
        {"DeliveryStart", &GeneratedSounds::DeliveryStart},
        {"BarrelOpen", &GeneratedSounds::BarrelOpen},
        {"GateRumble", &GeneratedSounds::GateRumble},
        {"AreaClean", &GeneratedSounds::AreaClean},
        {"QuestReward", &GeneratedSounds::QuestReward},
        {"Splash", &GeneratedSounds::Splash},
        {"SprayStart", &GeneratedSounds::SprayStart},
        {"SprayLoop", &GeneratedSounds::SprayLoop},
        {"SprayEnd", &GeneratedSounds::SprayEnd},
        {"MagnetBonk", &GeneratedSounds::MagnetBonk},
        {"MagnetChain", &GeneratedSounds::MagnetChain},
        {"Exclamation", &GeneratedSounds::Exclamation},
        {"EnemyMotorLoop", &GeneratedSounds::EnemyMotorLoop},
        {"TankerEngineLoop", &GeneratedSounds::TankerEngineLoop},
        {"BirdsLoop", &GeneratedSounds::BirdsLoop},
        {"RainLoop", &GeneratedSounds::RainLoop},
        {"WindLoop", &GeneratedSounds::WindLoop},
        {"ButtonPress", &GeneratedSounds::ButtonPress},
        {"ButtonSwitch", &GeneratedSounds::ButtonSwitch},
        {"HintAlert", &GeneratedSounds::HintAlert},
    };
    EXPECT_EQ(std::size(accessors), GeneratedSounds::All().size());
    for (const auto& [name, accessor] : accessors) {
        SCOPED_TRACE(name);
        EXPECT_EQ(accessor(), GeneratedSounds::Get(name));
    }
}

}  // namespace
