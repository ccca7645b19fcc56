/*
 * Checks how locale names lead to number formats and which format is in force. Find turns a name
 * in one of several spellings into a culture, FromEnvironment picks the name from the locale
 * variables, and Current gives the culture in force, which SetCurrent overrides until
 * ResetToEnvironment. The table tests need no preparation. The environment tests use a fixture
 * that clears the variables and resets the current culture, since both belong to the whole
 * process.
 */
#include "engine/platform/Culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

using eng::Culture;

namespace {

// Keeps the three locale variables of the process and puts them back after each test.
class CultureEnvironmentTest : public ::testing::Test {
protected:
    // A missing variable is saved as nullopt, apart from an empty one, so that it can be unset
    // again later. The reset follows the clearing, so no culture from the old variables stays in
    // force.
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        Culture::ResetToEnvironment();
    }
    // Entry i of saved_ belongs to entry i of kVariables. The reset comes last, so that the next
    // test does not inherit a culture this one has set.
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(kVariables[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kVariables[i]);
            }
        }
        Culture::ResetToEnvironment();
    }

    static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// A failed lookup is recorded but does not end the test; the caller then goes on with a
// default-constructed culture.
Culture Lookup(const char* name) {
    Culture culture;
    EXPECT_TRUE(Culture::Find(name, culture)) << name;
    return culture;
}

TEST(CultureTable, EveryLanguageOfTheGameResolves) {
    // The language codes the game's locale list ships.
    const char* codes[] = {"ar", "ca", "zh-Hans", "cs", "da", "nl", "en", "fi", "fr", "de", "el", "he", "hu",
                           "it", "ja", "ko",      "no", "pl", "pt", "ru", "es", "sv", "tr", "uk", "cy"};
    // Most codes name just a language, so Find has to supply the region, as it gives BR for "pt".
    for (const char* code : codes) {
        Culture culture = Lookup(code);
        EXPECT_FALSE(culture.region.empty()) << code;
    }
}

TEST(CultureTable, EntriesAreConsistent) {
    std::set<std::string> names;
    for (const Culture& culture : Culture::Known()) {
        SCOPED_TRACE(culture.name);
        EXPECT_TRUE(names.insert(culture.name).second) << "listed twice";
        // Asserted because the next line takes the last two characters, and substr would throw on
        // a shorter name. The shortest form, such as "en-US", has 5.
        ASSERT_GE(culture.name.size(), 5u);
        EXPECT_EQ(culture.name.substr(culture.name.size() - 2), culture.region);
        EXPECT_FALSE(culture.decimalSeparator.empty());
        EXPECT_FALSE(culture.groupSeparator.empty());
        // With equal separators a text such as 1,234 could be read in two ways.
        EXPECT_NE(culture.decimalSeparator, culture.groupSeparator);
        EXPECT_FALSE(culture.negativeSign.empty());
        EXPECT_FALSE(culture.positiveSign.empty());
        EXPECT_EQ(culture.nanSymbol, "NaN");
        EXPECT_EQ(culture.positiveInfinitySymbol, "Infinity");
        EXPECT_EQ(culture.negativeInfinitySymbol, "-Infinity");
        // Looking a culture up by its own name gives it back.
        EXPECT_EQ(Lookup(culture.name.c_str()).name, culture.name);
    }
    EXPECT_EQ(Culture::Default().name, "en-US");
}

TEST(CultureTable, SeparatorsAndSignsOfRepresentativeCultures) {
    struct Case {
        const char* name;
        const char* decimal;
        const char* group;
        const char* negative;
    };
    const Case cases[] = {
        {"en-US", ".", ",", "-"},
        {"de-DE", ",", ".", "-"},
        {"de-AT", ",", "\u00A0", "-"},
        {"de-CH", ".", "\u2019", "-"},
        {"fr-FR", ",", "\u202F", "-"},
        {"fr-CA", ",", "\u00A0", "-"},
        {"ru-RU", ",", "\u00A0", "-"},
        {"pl-PL", ",", "\u00A0", "-"},
        {"sv-SE", ",", "\u00A0", "\u2212"},
        {"fi-FI", ",", "\u00A0", "\u2212"},
        {"nb-NO", ",", "\u00A0", "\u2212"},
        {"pt-BR", ",", ".", "-"},
        {"pt-PT", ",", "\u00A0", "-"},
        {"es-ES", ",", ".", "-"},
        {"es-MX", ".", ",", "-"},
        {"ja-JP", ".", ",", "-"},
        {"zh-CN", ".", ",", "-"},
        {"he-IL", ".", ",", "\u200E-"},
        {"ar-SA", "\u066B", "\u066C", "\u061C-"},
    };
    for (const Case& c : cases) {
        Culture culture = Lookup(c.name);
        EXPECT_EQ(culture.decimalSeparator, c.decimal) << c.name;
        EXPECT_EQ(culture.groupSeparator, c.group) << c.name;
        EXPECT_EQ(culture.negativeSign, c.negative) << c.name;
    }
}

TEST(CultureTable, FindAcceptsTheUsualSpellings) {
    struct Case {
        const char* asked;
        const char* name;
        const char* region;
        const char* decimal;
    };
    // An encoding after the dot and a modifier after the @ are dropped, letter case is put right
    // and a script gives way to a region, so "zh-Hant-HK" becomes zh-HK. The older codes "no" and
    // "iw" lead to nb and he.
    const Case cases[] = {
        {"de_DE.UTF-8", "de-DE", "DE", ","},
        {"de_DE@euro", "de-DE", "DE", ","},
        {"DE-de", "de-DE", "DE", ","},
        {"pt_BR.utf8", "pt-BR", "BR", ","},
        {"pt", "pt-BR", "BR", ","},
        {"pt-PT", "pt-PT", "PT", ","},
        {"en", "en-US", "US", "."},
        {"zh-Hans", "zh-CN", "CN", "."},
        {"zh-Hant", "zh-TW", "TW", "."},
        {"zh-Hant-HK", "zh-HK", "HK", "."},
        {"no", "nb-NO", "NO", ","},
        {"no_NO", "nb-NO", "NO", ","},
        {"iw_IL", "he-IL", "IL", "."},
        // A known language in a region the table lacks keeps the asked name with that language's symbols.
        {"de_LU.UTF-8", "de-LU", "LU", ","},
        {"es-419", "es-419", "419", ","},
    };
    for (const Case& c : cases) {
        Culture culture = Lookup(c.asked);
        EXPECT_EQ(culture.name, c.name) << c.asked;
        EXPECT_EQ(culture.region, c.region) << c.asked;
        EXPECT_EQ(culture.decimalSeparator, c.decimal) << c.asked;
    }

    // "C" and "POSIX" name no language and "xx" is unknown, so there are no symbols to borrow as
    // there are for "de-LU". Others are malformed, such as "de-DE-DE" with a part too many.
    for (const char* bad :
         {"", "C", "POSIX", "C.UTF-8", "xx-YY", "de-DE-DE", "d", "de--DE", "12-DE", "de-D"}) {
        Culture culture;
        EXPECT_FALSE(Culture::Find(bad, culture)) << bad;
    }
}

TEST_F(CultureEnvironmentTest, EnvironmentDecidesInPosixOrder) {
    EXPECT_EQ(Culture::FromEnvironment().name, "en-US");

    ::setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Culture::FromEnvironment().name, "fr-FR");
    ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    // The variables are set from the weakest to the strongest, so each new one must win over those
    // already set: LC_ALL over LC_NUMERIC over LANG.
    EXPECT_EQ(Culture::FromEnvironment().name, "de-DE");
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(Culture::FromEnvironment().name, "ru-RU");
    // The last reset happened in SetUp, while the variables were still clear. This result shows
    // that the environment is read when Current is called and not at the reset.
    EXPECT_EQ(Culture::Current().name, "ru-RU");

    // An empty variable does not count; "C" and unknown names give the default rather than a later variable.
    ::setenv("LC_ALL", "", 1);
    EXPECT_EQ(Culture::FromEnvironment().name, "de-DE");
    ::setenv("LC_NUMERIC", "C.UTF-8", 1);
    // LANG still says fr_FR, but the search ends at the first variable that is not empty.
    EXPECT_EQ(Culture::FromEnvironment().name, "en-US");
    ::setenv("LC_NUMERIC", "tlh_KX", 1);
    EXPECT_EQ(Culture::FromEnvironment().name, "en-US");
}

TEST_F(CultureEnvironmentTest, SetCurrentOverridesEnvironmentUntilReset) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Culture::Current().name, "de-DE");

    EXPECT_TRUE(Culture::SetCurrent("sv-SE"));
    EXPECT_EQ(Culture::Current().name, "sv-SE");
    // A name that cannot be found leaves the culture in force unchanged.
    EXPECT_FALSE(Culture::SetCurrent("not a culture"));
    EXPECT_EQ(Culture::Current().name, "sv-SE");

    Culture custom = Culture::Default();
    custom.name = "x-test";
    custom.decimalSeparator = "#";
    // A culture passed as an object is taken as it is, so its name needs no entry in the table.
    Culture::SetCurrent(custom);
    EXPECT_EQ(Culture::Current().decimalSeparator, "#");

    Culture::ResetToEnvironment();
    EXPECT_EQ(Culture::Current().name, "de-DE");
}

}  // namespace
