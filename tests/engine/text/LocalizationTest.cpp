/*
 * Tests the string tables and the choice of locale, first with small tables built in the test and
 * then with the shipped localization folder. A culture name selects a locale, and a lookup then
 * goes from that locale to English and at last to the key itself. Because such fallbacks can hide
 * a missing translation, the shipped tables are checked entry by entry, and their characters are
 * checked against the default font and its fallbacks. The settings are static, so the fixture
 * resets them before and after each test.
 */
#include "engine/text/Localization.h"

#include "engine/platform/Paths.h"
#include "engine/text/Font.h"
#include "engine/text/TextShaper.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace eng;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { LocalizationSettings::Reset(); }
    void TearDown() override { LocalizationSettings::Reset(); }

    // Gives a test six locales and one table without reading files. "off" has no German text on
    // purpose, so that the fallback to English can be seen.
    static void UseTinyTables() {
        // The optional third value marks a locale written from right to left.
        LocalizationSettings::SetAvailableLocales({{"en", "English"},
                                                   {"de", "Deutsch"},
                                                   {"he", "עברית", true},
                                                   {"zh-Hans", "简体中文"},
                                                   {"no", "Norsk"},
                                                   {"pt", "Português"}});
        // The JSON names no table, so the second argument supplies the name "Options" used in the
        // lookups.
        LocalizationSettings::AddTable(LocalizationSettings::ParseTable(
            R"({"entries": {"shadows": {"en": "Shadows", "de": "Schatten"}, "off": {"en": "Off"}}})",
            "Options"));
    }
};

// An entry the selected locale lacks falls back to English; a missing entry or table gives the key.
TEST_F(LocalizationTest, AMissingEntryFallsBackToEnglish) {
    UseTinyTables();
    EXPECT_EQ(LocalizationSettings::SelectedLocale().code, "en");
    // The region is ignored when just the language is listed: "de-DE" selects "de".
    ASSERT_TRUE(LocalizationSettings::SelectLocaleForCulture("de-DE"));
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("Options", "shadows"), "Schatten");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("Options", "off"), "Off");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("Options", "nothing"), "nothing");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("Nope", "shadows"), "shadows");
}

// Cultures and device languages find their locale; one that fits none selects English.
TEST_F(LocalizationTest, CulturesFindTheirLocale) {
    UseTinyTables();
    int changes = 0;
    // The handler refers to the local counter, so it has to be removed before the test returns;
    // the token identifies it.
    const EventToken token = LocalizationSettings::selectedLocaleChanged += [&](const Locale&) { ++changes; };
    // Some names need more than cutting off the region: "nb" maps to "no", the old code "iw" to
    // "he", and plain "zh" to the simplified script. Letter case and an encoding suffix do not
    // matter.
    const struct {
        const char* culture;
        const char* code;
        bool fits;
    } cases[] = {{"pt-BR", "pt", true},  {"zh-CN", "zh-Hans", true},  {"zh", "zh-Hans", true},
                 {"nb-NO", "no", true},  {"he_IL.UTF-8", "he", true}, {"iw", "he", true},
                 {"ja-JP", "en", false}, {"", "en", false},           {"DE", "de", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        // False means no fit, but the call still changes the selection to English, as the "ja-JP"
        // row shows.
        EXPECT_EQ(LocalizationSettings::SelectLocaleForCulture(c.culture), c.fits);
        EXPECT_EQ(LocalizationSettings::SelectedLocale().code, c.code);
    }
    EXPECT_TRUE(LocalizationSettings::GetLocale("he")->rightToLeft);
    // Starting from English, the selection moves to pt, zh-Hans, no, he, en and de, which makes
    // six events for nine calls.
    EXPECT_EQ(changes,
              6);  // only real changes: "zh" after "zh-CN", "iw" after "he", "" after "ja-JP" are not
    LocalizationSettings::selectedLocaleChanged -= token;
}

TEST_F(LocalizationTest, BadTablesAreRejectedWithTheirReason) {
    // Each row breaks one rule of the format, from the syntax down to a single value. The reasons
    // are compared as whole strings, so changing a message means changing its row.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {{"{", "is not valid JSON"},
                 {R"({"table": "X"})", "has no \"entries\" object"},
                 {R"({"entries": {"a": "text"}})", "entry \"a\" must map locale codes to texts"},
                 {R"({"entries": {"a": {"en": 3}}})", "entry \"a\" has a non-text value for \"en\""},
                 {R"({"table": "", "entries": {}})", "\"table\" must be a non-empty string"}};
    for (const auto& c : cases) {
        try {
            LocalizationSettings::ParseTable(c.json, "T");
            // Reached just when ParseTable did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
    // Two locales with the same code are refused, as a code must identify one locale.
    EXPECT_THROW(LocalizationSettings::ParseLocales(R"({"locales": [{"code": "en"}, {"code": "en"}]})"),
                 std::runtime_error);
}

// The shipped tables: the 25 locales in their menu order, and every entry written in every one of them.
TEST_F(LocalizationTest, TheShippedTablesCoverEveryLocale) {
    std::string error;
    ASSERT_TRUE(LocalizationSettings::LoadFolder(Paths::ContentPath() / "localization", &error)) << error;
    const std::vector<std::string> codes{"ar", "ca", "zh-Hans", "cs", "da", "nl", "en", "fi", "fr",
                                         "de", "el", "he",      "hu", "it", "ja", "ko", "no", "pl",
                                         "pt", "ru", "es",      "sv", "tr", "uk", "cy"};
    std::vector<std::string> listed;
    for (const Locale& l : LocalizationSettings::AvailableLocales()) {
        listed.push_back(l.code);
        EXPECT_FALSE(l.nativeName.empty()) << l.code;
        // Arabic and Hebrew are the two locales here that must carry the right-to-left flag, and
        // no other may.
        EXPECT_EQ(l.rightToLeft, l.code == "ar" || l.code == "he") << l.code;
    }
    EXPECT_EQ(listed, codes);
    // Entries that must exist in the shipped tables; a new text is covered by this test once it is
    // added here.
    const std::map<std::string, std::vector<std::string>> required{
        {"Options",
         {"shadows", "off", "low", "medium", "high", "detaildensity", "fullscreen", "windowed",
          "reversebackwardsmovement", "unreversebackwardsmovement", "propulsionhold", "propulsiondonthold",
          "upgrading", "spraying", "magnet"}},
        {"Misc", {"skipcredits"}},
        {"Hints", {"movement", "plastic", "watercannon", "magnet", "snowcannon", "endboss", "dismiss"}}};
    for (const auto& [tableName, entries] : required) {
        const StringTable* table = LocalizationSettings::GetTable(tableName);
        ASSERT_NE(table, nullptr) << tableName;
        for (const std::string& entry : entries) {
            for (const std::string& code : codes) {
                const std::string text = LocalizationSettings::GetLocalizedString(tableName, entry, code);
                // A lookup that finds nothing returns the key, so a result equal to the key means
                // the text is missing. This needs shipped texts to differ from their keys, at
                // least in case: "Magnet" is not "magnet".
                EXPECT_NE(text, entry) << tableName << "/" << entry << "/" << code;
                // A text equal to the English one may be a real translation or the fallback, and
                // the lookup cannot tell them apart. The table itself is therefore searched for
                // the locale's own entry.
                if (code != "en" &&
                    text == LocalizationSettings::GetLocalizedString(tableName, entry, "en")) {
                    // Same as English is fine for words like "Magnet", but the entry must be there.
                    const auto e = table->entries.find(entry);
                    ASSERT_NE(e, table->entries.end());
                    EXPECT_TRUE(e->second.count(code)) << tableName << "/" << entry << "/" << code;
                }
            }
        }
    }
}

// Every character of every shipped text is drawn by the default font or one of its fallbacks.
TEST_F(LocalizationTest, TheDefaultFontsDrawEveryShippedText) {
    ASSERT_TRUE(LocalizationSettings::LoadFolder(Paths::ContentPath() / "localization"));
    std::shared_ptr<Font> font = Font::Default();
    ASSERT_NE(font, nullptr);
    std::vector<std::pair<std::string, std::string>> texts;
    // The native names are included because they are shipped text too, in many scripts.
    for (const Locale& l : LocalizationSettings::AvailableLocales()) texts.emplace_back(l.code, l.nativeName);
    for (const char* name : {"Options", "Misc", "Hints"}) {
        for (const auto& [entry, byLocale] : LocalizationSettings::GetTable(name)->entries) {
            for (const auto& [code, text] : byLocale) texts.emplace_back(code, text);
        }
    }
    for (const auto& [code, text] : texts) {
        // The text is decoded into code points first, since one character outside ASCII takes
        // several UTF-8 bytes and glyphs are looked up by code point.
        for (char32_t cp : DecodeUtf8(text)) {
            bool drawn = font->HasGlyph(cp);
            // One font that has the glyph is enough, so a script missing from the default font
            // passes through a fallback.
            for (const auto& fallback : font->fallbacks()) drawn = drawn || fallback->HasGlyph(cp);
            // The locale, the code point in hexadecimal and the whole text are printed, which
            // shows which font coverage or which text has to change.
            EXPECT_TRUE(drawn) << code << ": U+" << std::hex << static_cast<unsigned>(cp) << " in " << text;
        }
    }
}

}  // namespace
