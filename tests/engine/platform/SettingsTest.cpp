/*
 * Exercises the key and value settings read from settings.json and from command line arguments.
 * Each test gets an empty data folder of its own, writes a file there, loads it and checks both
 * the values and the captured log lines. Values set by code sit above those from the file, and a
 * failed load must leave the file and the set values as they were. The last tests cover which keys
 * count as secret and that their values stay out of log and error texts.
 */
#include "engine/platform/Settings.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#include "HostileFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using eng::Settings;

namespace {

// The stream closes when the function returns, so the bytes are on disk before a test calls Load.
// Binary mode keeps them exact for the later comparison.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A folder named after the running test keeps tests from seeing each other's files, and it
        // is emptied first because an earlier run may have left some.
        folder_ = fs::path(SKIMMER_TEST_TMP) / "SettingsTest" / info->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The path is set before any test loads, as Load looks for settings.json in this folder.
        eng::Paths::SetPersistentDataPath(folder_);
        Settings::Clear();
        // The listener captures this fixture and appends to log_, so TearDown has to remove it
        // before the fixture is destroyed. The line is copied into a string because a view does
        // not own its text.
        token_ =
            eng::Log::AddListener([this](eng::LogLevel, std::string_view line) { log_.emplace_back(line); });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::Log::SetQuiet(false);
        eng::Log::RemoveListener(token_);
        Settings::Clear();
    }

    fs::path folder_;
    // Handle from AddListener, needed to remove the listener again.
    int token_ = 0;
    std::vector<std::string> log_;
};

}  // namespace

TEST_F(SettingsTest, CommandLineValuesWinOverTheFileWhicheverComesFirst) {
    WriteBytes(folder_ / "settings.json",
               R"({"telemetry": {"endpoint": "https://file.example"}, "store.link": "https://store.example",
                   "mailingList": {"listId": 42, "enabled": true}})");
    // One value is set before the load and one after it, since arguments may be handled in either
    // order; both must beat the file.
    Settings::Set("telemetry.endpoint", "http://127.0.0.1:9000");  // before the load
    ASSERT_TRUE(Settings::Load());
    Settings::Set("store.link", "https://other.example");  // after it
    EXPECT_EQ(Settings::Get("telemetry.endpoint"), "http://127.0.0.1:9000");
    EXPECT_EQ(Settings::Get("store.link"), "https://other.example");
    // Nested objects are flattened into dotted keys, so listId inside mailingList is read as
    // "mailingList.listId". Numbers and booleans come back as text. A key written with a dot in
    // the file, like "store.link", is reached the same way.
    EXPECT_EQ(Settings::Get("mailingList.listId"), "42");
    EXPECT_EQ(Settings::Get("mailingList.enabled"), "true");
    EXPECT_FALSE(Settings::Has("absent"));
    EXPECT_EQ(Settings::Get("absent", "fallback"), "fallback");

    // A reload keeps the command line on top and forgets keys the file dropped.
    WriteBytes(folder_ / "settings.json", R"({"store.link": "https://file2.example"})");
    ASSERT_TRUE(Settings::Load());
    EXPECT_EQ(Settings::Get("store.link"), "https://other.example");
    EXPECT_FALSE(Settings::Has("mailingList.listId"));
    EXPECT_EQ(Settings::Get("telemetry.endpoint"), "http://127.0.0.1:9000");
}

TEST_F(SettingsTest, MissingFileIsFineAndAMalformedOneIsLeftAlone) {
    // No file has been written yet, and that counts as a successful load.
    EXPECT_TRUE(Settings::Load());
    Settings::Set("a", "1");
    // The first text is cut off and is not valid JSON; the second is valid, but its root is an
    // array instead of an object.
    for (const std::string bytes : {"{\"a\": ", "[\"a\"]"}) {
        WriteBytes(folder_ / "settings.json", bytes);
        // Cleared on each pass so that log_[0] is the first line from this load.
        log_.clear();
        EXPECT_FALSE(Settings::Load());
        EXPECT_EQ(ReadBytes(folder_ / "settings.json"), bytes);
        EXPECT_EQ(Settings::Get("a"), "1");
        ASSERT_FALSE(log_.empty());
        EXPECT_NE(log_[0].find("settings.json"), std::string::npos);
    }
}

// The game never writes settings.json, so what it cannot take (not a regular file, too large) is reported
// and left where it is.
TEST_F(SettingsTest, WhatIsNotARegularFileOfAllowedSizeIsReportedAndLeftAlone) {
    const fs::path path = folder_ / "settings.json";
    Settings::Set("a", "1");
    for (const hostile_files::Case& c : hostile_files::Cases()) {
        SCOPED_TRACE(c.name);
        // Puts the unsuitable item at the settings path; the size limit is passed along so that a
        // case can be built relative to it.
        hostile_files::Make(c, path, Settings::kMaxFileBytes);
        log_.clear();
        EXPECT_FALSE(Settings::Load());
        ASSERT_FALSE(log_.empty());
        EXPECT_NE(log_[0].find(c.reason), std::string::npos) << log_[0];
        // Load must neither delete, rename nor rewrite what it refused.
        EXPECT_TRUE(hostile_files::IsStill(c, path, Settings::kMaxFileBytes));
        EXPECT_EQ(Settings::Get("a"), "1");
    }
}

TEST_F(SettingsTest, KnownNamesTellATypingSlipFromASetting) {
    // Before any names are registered, even a real setting is unknown.
    EXPECT_FALSE(Settings::IsKnownKey("telemetry.endpoint"));
    Settings::SetKnownKeys({"telemetry.endpoint", "links.store"});
    EXPECT_TRUE(Settings::IsKnownKey("telemetry.endpoint"));
    EXPECT_FALSE(Settings::IsKnownKey("telemetry.endpont"));
    EXPECT_EQ(Settings::KnownKeys().size(), 2u);
    // The list is static, so it is emptied again for later tests.
    Settings::SetKnownKeys({});
}

TEST_F(SettingsTest, ValuesWithoutASingleTextAreSkippedWithAWarning) {
    // An array and null have no single text form. They are left out one by one, and the load still
    // succeeds with the remaining key.
    WriteBytes(folder_ / "settings.json", R"({"links": ["a", "b"], "none": null, "ok": "yes"})");
    ASSERT_TRUE(Settings::Load());
    EXPECT_FALSE(Settings::Has("links"));
    EXPECT_FALSE(Settings::Has("none"));
    EXPECT_EQ(Settings::Get("ok"), "yes");
}

TEST_F(SettingsTest, SetArgumentsAreParsed) {
    struct Case {
        const char* argument;
        bool ok;
        const char* key;
        const char* value;
    };
    // The text is split at the first equals sign, so later ones belong to the value: "eq==x" gives
    // key "eq" and value "=x". An empty value is allowed, an empty key is not.
    const Case cases[] = {
        {"telemetry.endpoint=http://127.0.0.1:8080/x?a=b", true, "telemetry.endpoint",
         "http://127.0.0.1:8080/x?a=b"},
        {"empty=", true, "empty", ""},
        {"eq==x", true, "eq", "=x"},
        {"=value", false, "", ""},
        {"no-equals", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string error;
        EXPECT_EQ(Settings::SetFromArgument(c.argument, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(Settings::Get(c.key, "<none>"), c.value);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(SettingsTest, SecretKeysAreRecognisedByWord) {
    struct Case {
        const char* key;
        bool secret;
    };
    // Keys are compared word by word, with words ending at dots, dashes, underscores and changes
    // of case. That is why "basicAuth" is secret and "authorName" is not, and why "monkeyName" and
    // "turkey" pass although they contain "key".
    const Case cases[] = {
        {"mailingList.apiKey", true},
        {"mailingList.credential", true},
        {"mail_credentials", true},
        {"telemetry.token", true},
        {"API_KEY", true},
        {"mailing.APIKey", true},
        {"apikey", true},
        {"adminPassword", true},
        {"client-secret", true},
        {"smtp.passwd", true},
        {"basicAuth", true},
        {"key", true},
        {"keyboardLayout", false},
        {"mailingList.listId", false},
        {"monkeyName", false},
        {"telemetry.endpoint", false},
        {"store.link", false},
        {"achievements.Area1Cleaned", false},
        {"authorName", false},
        {"turkey", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Settings::IsSecretKey(c.key), c.secret) << c.key;
}

TEST_F(SettingsTest, SecretValuesNeverReachTheLog) {
    const std::string secret = "s3cr3t-value-123";
    WriteBytes(folder_ / "settings.json",
               R"({"mailingList": {"credential": ")" + secret + R"(", "host": "https://api.example"}})");
    ASSERT_TRUE(Settings::Load());
    Settings::Set("telemetry.apiKey", secret);
    // Get still returns the real value; the hiding happens in RedactedForLog, so anything that
    // logs a setting has to go through that.
    EXPECT_EQ(Settings::Get("mailingList.credential"), secret);
    EXPECT_EQ(Settings::RedactedForLog("mailingList.credential"), "<redacted>");
    EXPECT_EQ(Settings::RedactedForLog("telemetry.apiKey"), "<redacted>");
    EXPECT_EQ(Settings::RedactedForLog("mailingList.host"), "https://api.example");
    EXPECT_EQ(Settings::RedactedForLog("absent"), "<unset>");
    std::string error;
    // With no equals sign the whole argument is rejected, and it may be a secret typed by mistake,
    // so the error must not repeat it.
    EXPECT_FALSE(Settings::SetFromArgument(secret, &error));
    EXPECT_EQ(error.find(secret), std::string::npos);
    for (const std::string& line : log_) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}
