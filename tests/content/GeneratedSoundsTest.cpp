/*
 * Checks the generated sound effects by analysing their samples. The tests walk the catalogue and
 * get each clip by name, then look at its level, its ends, its identity in the cache and the exact
 * bits of its data. The cache is shared by the whole process, so a test that counts clips or wants
 * them made afresh clears it first. A new sound needs a row in both tables below, since their
 * sizes are compared with the catalogue's.
 */
#include "content/GeneratedSounds.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using content::GeneratedSoundInfo;
using content::GeneratedSounds;

// Gives the absolute change between neighbouring samples, one entry fewer than the input: {0, 0.5,
// 0.2} gives about {0.5, 0.3}. Fewer than two samples give an empty list.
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
        // The second part of the result is false when the set already holds the name, which is how
        // a duplicate shows up.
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
            // This has to come before the peak is updated: std::max keeps its first argument when
            // the second is NaN, so a broken sample would otherwise leave no trace in the peak.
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
            // The clip's own largest step is the yardstick, so a loud, bright loop may move
            // further across the seam than a soft one.
            const float largest = *std::max_element(steps.begin(), steps.end());
            EXPECT_LE(std::fabs(data.front() - data.back()), largest);
        } else {
            // A clip that does not loop starts from and returns to silence, so both of its ends
            // must be near zero.
            EXPECT_LT(std::fabs(data.front()), 1e-3f) << "starts with a click";
            EXPECT_LT(std::fabs(data.back()), 1e-3f) << "ends with a click";
        }
    }
}

TEST(GeneratedSoundsTest, ClipsAreMadeOnceAndTheSameOnEveryRun) {
    // Other tests in the same process may have filled the cache, and the counts below need it
    // empty.
    GeneratedSounds::ClearCache();
    EXPECT_EQ(GeneratedSounds::CachedCount(), 0u);
    const auto motor = GeneratedSounds::MotorLoop();
    const auto coins = GeneratedSounds::CoinTicks();
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(GeneratedSounds::Get("MotorLoop"), motor);
    EXPECT_EQ(GeneratedSounds::MotorLoop(), motor);
    // Two clips after five requests: asking for the motor again, by name or by accessor, adds
    // nothing.
    EXPECT_EQ(GeneratedSounds::CachedCount(), 2u);

    GeneratedSounds::ClearCache();
    const auto motorAgain = GeneratedSounds::MotorLoop();
    const auto coinsAgain = GeneratedSounds::CoinTicks();
    // The old clip is still held here, so a new one cannot land at the same address, and different
    // pointers prove that it was really made again.
    EXPECT_NE(motorAgain, motor);
    // With both end iterators given, std::equal also compares the lengths, so a shorter or longer
    // clip fails as well.
    EXPECT_TRUE(std::equal(motor->data().begin(), motor->data().end(), motorAgain->data().begin(),
                           motorAgain->data().end()));
    EXPECT_TRUE(std::equal(coins->data().begin(), coins->data().end(), coinsAgain->data().begin(),
                           coinsAgain->data().end()));
}

TEST(GeneratedSoundsTest, UnknownNamesGiveNothingAndSayWhy) {
    std::vector<std::string> errors;
    // The listener keeps a reference to the local list, so it must be removed before the test
    // returns.
    const int token = eng::Log::AddListener([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    eng::Log::SetQuiet(true);
    EXPECT_EQ(GeneratedSounds::Get("NoSuchSound"), nullptr);
    // Names are matched with their case: "MotorLoop" exists, "motorloop" does not.
    EXPECT_EQ(GeneratedSounds::Get("motorloop"), nullptr);
    eng::Log::SetQuiet(false);
    eng::Log::RemoveListener(token);
    // Stops the test here if a line is absent, as the next check reads the first element.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("NoSuchSound"), std::string::npos);
}

// The named accessors hand out the catalogue's clips, and every source the boat and world play has one.
TEST(GeneratedSoundsTest, NamedAccessorsMatchTheCatalogue) {
    // Pairs each catalogue name with a pointer to its accessor, so one loop can call them all.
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
        // This compares pointers, not samples: both routes must lead to the same cached clip.
        EXPECT_EQ(accessor(), GeneratedSounds::Get(name));
    }
}

// A fingerprint of every sample's bits (FNV-1a over the float bit patterns): any change to a sound, however
// small, changes it.
std::uint64_t Fingerprint(std::span<const float> data) {
    // The standard 64-bit FNV-1a starting value, which is also the result for an empty span.
    std::uint64_t hash = 14695981039346656037ull;
    for (float v : data) {
        // The bits are hashed rather than the value, so even 0.0 and -0.0, which compare equal,
        // give different fingerprints.
        const auto bits = std::bit_cast<std::uint32_t>(v);
        // Takes the lowest byte first by shifting, so the order does not depend on how the machine
        // stores integers. For 1.0f, whose bits are 0x3F800000, the bytes are 00, 00, 80, 3F.
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xFFu;
            // The product wraps modulo 2 to the 64th, which is well defined for unsigned integers
            // and part of the hash.
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Every sound is pinned to its length and the bits of its samples, so reworking how they are made cannot
// change what the player hears without this failing.
TEST(GeneratedSoundsTest, EverySoundKeepsItsSamplesToTheBit) {
    struct Pinned {
        const char* name;
        int frames;
        std::uint64_t fingerprint;
    };
    // Lengths are in frames at 44100 a second: 44100 is one second, 15435 is 0.35 s. After an
    // intended change to a sound, both its length and its fingerprint may need replacing.
    const Pinned kPinned[] = {
        {"MotorLoop", 44100, 0x2dabd12b46b3a64cull},        {"WaterLoop", 88200, 0x7e67a98db963fdacull},
        {"SlurpStart", 15435, 0x1cb4ce8a6ca5114aull},       {"SlurpLoop", 44100, 0xbbd6bc808fb3b87eull},
        {"SlurpEnd", 17640, 0x2010b1dc836e557cull},         {"TankFull", 39690, 0xde585dac78b9ee42ull},
        {"CoinTicks", 35280, 0x263370fe6d72bf69ull},        {"UpgradeBought", 33075, 0xf8f687e75cde9fb0ull},
        {"NotEnoughMoney", 13230, 0x841469a6774c5b1aull},   {"PickupPlop", 7938, 0x1281778b45c12a66ull},
        {"AnimalFreed", 26460, 0x1761afa5045fe18full},      {"DeliveryStart", 44100, 0x91455db93bd3ef1eull},
        {"BarrelOpen", 30870, 0xd436cca4207259f7ull},       {"GateRumble", 132300, 0x59cfcd2c53bc215ull},
        {"AreaClean", 70560, 0x410d4b0b715c719aull},        {"QuestReward", 44100, 0xc41eb834b61ff682ull},
        {"Splash", 26460, 0xcb8b565cc74603c7ull},           {"SprayStart", 11025, 0xa735265d1cca4d82ull},
        {"SprayLoop", 44100, 0x8b62c5a68ac0e34cull},        {"SprayEnd", 13230, 0xe01174d237e76728ull},
        {"MagnetBonk", 22050, 0xfc59c90bad695d2cull},       {"MagnetChain", 26460, 0x3ff080919ef8e6fdull},
        {"Exclamation", 15435, 0xb557788b9be2f5eull},       {"EnemyMotorLoop", 44100, 0x1066cdd4d6aa645ull},
        {"TankerEngineLoop", 88200, 0xcc367c38137984b4ull}, {"BirdsLoop", 176400, 0x20f4a9ce8b7a388full},
        {"RainLoop", 88200, 0x9fcb38f704abc51dull},         {"WindLoop", 176400, 0x329c12a925213ff3ull},
        {"ButtonPress", 3969, 0xce02994af14de312ull},       {"ButtonSwitch", 2205, 0x89ebd6a6f4b91f84ull},
        {"HintAlert", 19845, 0x18aa9c72f811f37dull},
    };
    ASSERT_EQ(std::size(kPinned), GeneratedSounds::All().size());
    // Makes the loop below check clips generated now, not ones left by an earlier test.
    GeneratedSounds::ClearCache();
    for (const Pinned& pinned : kPinned) {
        SCOPED_TRACE(pinned.name);
        const auto clip = GeneratedSounds::Get(pinned.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->samples(), pinned.frames);
        // On a failure the message prints the new values in the form of a table row, ready to be
        // pasted over the old one.
        EXPECT_EQ(Fingerprint(clip->data()), pinned.fingerprint)
            << std::hex << "{\"" << pinned.name << "\", " << std::dec << clip->samples() << ", 0x" << std::hex
            << Fingerprint(clip->data()) << "ull},";
    }
}

}  // namespace
