/*
 * Checks the preference store and its file, prefs.json, in a fresh folder per test. The store is
 * shared by the whole process: setters and deletes change memory, Save writes the file, and Reload
 * forgets the memory so that the next access reads the file again. Tests use that order to place a
 * file before it is read, then look at the returned values, the bytes on disk and the collected
 * errors.
 */
#include "engine/platform/Prefs.h"

#include "HostileFiles.h"
#include "PlatformTestSupport.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using eng::PlayerPrefs;

namespace {

using platform_test::ReadBytes;
using platform_test::WriteBytes;

// Each test gets its own empty data folder and a store that has not loaded yet; log errors are collected.
class PrefsTest : public ::testing::Test {
protected:
    // The data path is set before the store is reset, so the first access in the test loads from
    // the new folder and not from the one of an earlier test.
    void SetUp() override {
        folder_ = platform_test::FreshTestFolder("PrefsTest");
        eng::Paths::SetPersistentDataPath(folder_);
        PlayerPrefs::Reload();
        token_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors_.emplace_back(line);
        });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::Log::SetQuiet(false);
        eng::Log::RemoveListener(token_);
        // Drops values that the test left in memory, so they can't reach the next user of the
        // store.
        PlayerPrefs::Reload();
    }

    fs::path file() const { return folder_ / "prefs.json"; }

    fs::path folder_;
    int token_ = 0;
    std::vector<std::string> errors_;
};

}  // namespace

TEST_F(PrefsTest, ValuesSurviveSaveAndReload) {
    EXPECT_EQ(PlayerPrefs::FilePath(), file());
    PlayerPrefs::SetInt("kTimesOpenedGame", 3);
    PlayerPrefs::SetInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::SetFloat("MusicVolume", 0.1f);
    // A whole number has to come back as a float. If the file held it as a plain integer 2,
    // GetFloat would treat it as another type and give the default.
    PlayerPrefs::SetFloat("whole", 2.0f);
    PlayerPrefs::SetString("kMorvaneTelemetryPlayerId", "3f2b8c1e-9a4d-4e7f-b1c2-0d9e8f7a6b5c");
    // The quotes and the line break need escapes in JSON, and the other letters take more than one
    // byte in UTF-8.
    PlayerPrefs::SetString("unicode", "Größe \"quoted\"\n");
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(fs::exists(file()));

    PlayerPrefs::Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("kTimesOpenedGame"));
    EXPECT_EQ(PlayerPrefs::GetInt("kTimesOpenedGame"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::GetFloat("MusicVolume"), 0.1f);  // exactly the float that was set
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("kMorvaneTelemetryPlayerId"), "3f2b8c1e-9a4d-4e7f-b1c2-0d9e8f7a6b5c");
    EXPECT_EQ(PlayerPrefs::GetString("unicode"), "Größe \"quoted\"\n");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PrefsTest, AbsentKeysAndOtherTypesGiveTheDefault) {
    PlayerPrefs::SetInt("int", 5);
    PlayerPrefs::SetFloat("float", 1.5f);
    PlayerPrefs::SetString("string", "text");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "fallback"), "fallback");
    // Types aren't converted into one another: a stored 1.5f isn't cut to 1 for GetInt, and a
    // stored 5 isn't widened for GetFloat.
    EXPECT_EQ(PlayerPrefs::GetInt("float", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("string", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("int", "x"), "x");
    // Setting another type replaces the value.
    PlayerPrefs::SetString("int", "now text");
    EXPECT_EQ(PlayerPrefs::GetString("int"), "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("int", -1), -1);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllReachTheFile) {
    PlayerPrefs::SetInt("keep", 1);
    PlayerPrefs::SetInt("drop", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::DeleteKey("drop");
    // Deleting a key that doesn't exist is allowed and leaves the others alone.
    PlayerPrefs::DeleteKey("never there");
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("keep"));
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
    // Saving an emptied store writes an empty object over the old file; it doesn't remove the
    // file.
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file())), nlohmann::json::object());
}

TEST_F(PrefsTest, UnsavedChangesAreNotWrittenAndSavingNothingCreatesNoFile) {
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    // With nothing to write, Save still counts as a success.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(fs::exists(file()));
    PlayerPrefs::SetInt("x", 1);
    PlayerPrefs::Reload();  // drops the change
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PrefsTest, MalformedFileIsKeptAsideAndLogged) {
    // Covers broken syntax, a byte that isn't valid UTF-8, and JSON that parses but whose top
    // level isn't an object.
    const std::string cases[] = {"{\"a\": 1,", "[1, 2]", "", "\"text\"", std::string("{\"a\":\xff}")};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        // Each pass needs an empty folder. A prefs.json.bad left from the pass before would send
        // the next bad file to a numbered name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        errors_.clear();
        // Reload comes before the write because it doesn't read the file itself; the GetInt below
        // does, and so meets the new bytes.
        PlayerPrefs::Reload();
        WriteBytes(file(), bytes);

        // This first access triggers the load, which moves the file aside, logs one error and
        // leaves the store empty, so the default comes back.
        EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("prefs.json.bad"), std::string::npos) << errors_[0];
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(ReadBytes(folder_ / "prefs.json.bad"), bytes);

        PlayerPrefs::SetInt("a", 2);
        ASSERT_TRUE(PlayerPrefs::Save());
        // Saving new preferences must leave the file that was set aside as it was.
        EXPECT_EQ(ReadBytes(folder_ / "prefs.json.bad"), bytes);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
    }
}

// A folder, FIFO, device link or oversized file in the preferences' place is not read; it goes aside as
// prefs.json.bad untouched, preferences start empty and save normally.
TEST_F(PrefsTest, WhatIsNotARegularFileOfAllowedSizeIsKeptAside) {
    for (const hostile_files::Case& c : hostile_files::Cases()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        errors_.clear();
        PlayerPrefs::Reload();
        // The helper gets the store's own size limit, so the oversized case follows when the limit
        // changes.
        hostile_files::Make(c, file(), PlayerPrefs::kMaxFileBytes);

        EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(c.reason), std::string::npos) << errors_[0];
        EXPECT_NE(errors_[0].find("prefs.json.bad"), std::string::npos) << errors_[0];
        EXPECT_TRUE(hostile_files::IsStill(c, folder_ / "prefs.json.bad", PlayerPrefs::kMaxFileBytes));

        PlayerPrefs::SetInt("a", 2);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
    }
}

TEST_F(PrefsTest, AnEarlierBadFileIsNotOverwritten) {
    WriteBytes(folder_ / "prefs.json.bad", "first bad");
    WriteBytes(file(), "second bad");
    // The lookup is there to trigger the load, which finds the bad file and moves it.
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    EXPECT_EQ(ReadBytes(folder_ / "prefs.json.bad"), "first bad");
    // The plain .bad name is taken, so the second file gets the suffix .2 and both stay on disk.
    EXPECT_EQ(ReadBytes(folder_ / "prefs.json.bad.2"), "second bad");
}

TEST_F(PrefsTest, EntriesTheStoreDoesNotUnderstandAreKeptOnSave) {
    // 4294967296 is 2^32, one more than 32 bits can hold. Cut to 32 bits it would read as 0, so
    // the default of -1 shows that the range is checked.
    WriteBytes(file(), R"({"list": [1, 2], "flag": true, "big": 4294967296, "n": 3})");
    EXPECT_EQ(PlayerPrefs::GetInt("big", -1), -1);  // outside the 32-bit range
    EXPECT_EQ(PlayerPrefs::GetInt("flag", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 3);
    EXPECT_TRUE(PlayerPrefs::HasKey("list"));
    PlayerPrefs::SetInt("n", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Compares parsed JSON and not bytes, so spacing and key order in the saved file are free to
    // change.
    const auto saved = nlohmann::json::parse(ReadBytes(file()));
    EXPECT_EQ(saved["list"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(saved["flag"], true);
    EXPECT_EQ(saved["big"], 4294967296LL);
    EXPECT_EQ(saved["n"], 4);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PrefsTest, NonFiniteFloatsAndBrokenTextAreRefused) {
    PlayerPrefs::SetFloat("volume", 0.5f);
    // A refused value leaves the earlier one in place, so 0.5 must survive both calls. JSON has no
    // form for NaN or infinity.
    PlayerPrefs::SetFloat("volume", std::nanf(""));
    PlayerPrefs::SetFloat("volume", std::numeric_limits<float>::infinity());
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    // The byte 0xC3 opens a two-byte UTF-8 sequence, and the string ends before the second byte.
    PlayerPrefs::SetString("name", std::string("bad \xc3", 5));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    // One error for each refused call: NaN, infinity and the broken string.
    EXPECT_EQ(errors_.size(), 3u);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
}

TEST_F(PrefsTest, SaveReplacesTheFileWithoutLeavingATemporaryOne) {
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("a", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file()))["a"], 2);
    // Lists the whole folder, so a leftover file under another name fails the test whatever it is
    // called.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename(), "prefs.json");
    }
}
