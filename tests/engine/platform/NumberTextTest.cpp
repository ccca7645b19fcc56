/*
 * Checks the conversion of floats and 32-bit integers to text and back under a culture passed in
 * with each call. Most tests walk a table of values and expected texts, where an empty optional
 * means that the parser must refuse the text. The format tests fix the exact output, the parse
 * tests fix what is accepted and how it rounds, and the last test ties both together with random
 * bit patterns in each known culture.
 */
#include "engine/platform/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using eng::Culture;
using eng::NumberText;

namespace {

// An unknown name marks the running test as failed but doesn't stop it, because EXPECT_TRUE lets
// the function go on and return the culture.
Culture Named(const char* name) {
    Culture culture;
    EXPECT_TRUE(Culture::Find(name, culture)) << name;
    return culture;
}

// Set up before any test body runs. The parse tables hold its address, so it has to stay a named
// object and not become a temporary.
const Culture kEnglish = Culture::Default();

// The table fixes where plain notation ends. Decimal exponents from -4 to 6 are written out, so
// 0.0001 and 9999999 stay plain, while 1E-05 and 1E+07 switch to E form with at least two exponent
// digits. Trailing zeros are dropped.
TEST(NumberTextFormat, FloatGeneralFormatWithSevenDigits) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, "1"},
        {0.75f, "0.75"},
        {-513.7f, "-513.7"},
        {100.0f, "100"},
        {0.1f, "0.1"},
        {123.456f, "123.456"},
        {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"},
        {0.00012345678f, "0.0001234568"},
        {1e-5f, "1E-05"},
        {1.5e-5f, "1.5E-05"},
        {-2.5e-7f, "-2.5E-07"},
        {1000000.0f, "1000000"},
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        // Rounding to seven digits can carry into the exponent: 0.0000999999974737... is 1E-04, so not E
        // form.
        {9.99999975e-5f, "0.0001"},
        {99999992.0f, "9.999999E+07"},
        {3.4028235e38f, "3.402823E+38"},
        {1.17549435e-38f, "1.175494E-38"},
        {1.4e-45f, "1.401298E-45"},
        // The exact binary value decides, not a decimal rounding of it: 1.0000005f is 1.00000047683...
        {1.0000005f, "1"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText::FormatFloat(c.value, kEnglish), c.text) << c.text;
}

TEST(NumberTextFormat, ExactTiesAtTheEighthDigitRoundHalfToEven) {
    // These floats are exact eight-digit decimals ending in 5.
    struct Case {
        float value;
        const char* text;
    };
    // The sign plays no part in the choice: 1048576|5 ends in an even 6 and stays in both signs,
    // while 1048577|5 ends in an odd 7 and goes up to 1048578.
    const Case cases[] = {
        {500.03125f, "500.0312"},  // 5000312|5 -> even stays
        {500.09375f, "500.0938"},  // 5000937|5 -> odd goes up
        {1048576.5f, "1048576"},   // 2^20 + 0.5
        {1048577.5f, "1048578"},         {-1048576.5f, "-1048576"},
        {0.001953125f, "0.001953125"},    // 2^-9 has only seven significant digits
        {1.2207031e-4f, "0.0001220703"},  // 2^-13 = 0.0001220703125 is below the half
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText::FormatFloat(c.value, kEnglish), c.text) << c.text;
}

TEST(NumberTextFormat, CultureSeparatorsAndSigns) {
    struct Case {
        const char* culture;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"de-DE", 0.75f, "0,75"},
        {"de-DE", 1.5e-5f, "1,5E-05"},
        {"de-DE", 12345678.0f, "1,234568E+07"},
        {"de-DE", 1234567.0f, "1234567"},
        {"fr-FR", -1.5f, "-1,5"},
        {"sv-SE", -1.5f, "\u22121,5"},
        {"sv-SE", -0.0f, "\u22120"},
        {"he-IL", -2.25f, "\u200E-2.25"},
        {"ar-SA", 0.75f, "0\u066B75"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::FormatFloat(c.value, Named(c.culture)), c.text) << c.culture << " " << c.text;
    }
}

TEST(NumberTextFormat, IntegersUseTheCultureNegativeSignAndNoGroups) {
    EXPECT_EQ(NumberText::FormatInt(0, kEnglish), "0");
    EXPECT_EQ(NumberText::FormatInt(42, kEnglish), "42");
    EXPECT_EQ(NumberText::FormatInt(-42, kEnglish), "-42");
    EXPECT_EQ(NumberText::FormatInt(std::numeric_limits<int32_t>::max(), kEnglish), "2147483647");
    // The magnitude 2147483648 doesn't fit in int32_t, so a formatter that negates the value first
    // would overflow here.
    EXPECT_EQ(NumberText::FormatInt(std::numeric_limits<int32_t>::min(), kEnglish), "-2147483648");
    EXPECT_EQ(NumberText::FormatInt(1000000, Named("de-DE")), "1000000");
    EXPECT_EQ(NumberText::FormatInt(-5, Named("fi-FI")), "\u22125");
}

TEST(NumberTextFormat, DoesNotDependOnTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    std::string saved = previous ? previous : "C";
    // Whatever the machine offers; when it offers none the check still runs under "C".
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // A null result means that the locale isn't installed and leaves the current one in place,
        // so the loop goes on to the next name.
        if (std::setlocale(LC_NUMERIC, name)) break;
    }
    // EXPECT and not ASSERT: a failing check must still reach the restore below, since the locale
    // belongs to the whole process and would leak into later tests.
    EXPECT_EQ(NumberText::FormatFloat(0.75f, kEnglish), "0.75");
    EXPECT_EQ(NumberText::ParseFloat("0.75", kEnglish), 0.75f);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberTextParse, IntegerStyle) {
    const Culture sv = Named("sv-SE");
    const Culture he = Named("he-IL");
    struct Case {
        const char* text;
        const Culture* culture;
        std::optional<int32_t> value;
    };
    // Out-of-range values are refused, not clamped: 2147483647 parses and 2147483648 doesn't. A
    // sign must touch the first digit and may appear once. The sv-SE and he-IL rows show that the
    // ASCII hyphen is accepted beside the culture's own sign.
    const Case cases[] = {
        {"3", &kEnglish, 3},
        {" 3 ", &kEnglish, 3},
        {"\t\n-7\r\v\f", &kEnglish, -7},
        {"+5", &kEnglish, 5},
        {"007", &kEnglish, 7},
        {"2147483647", &kEnglish, 2147483647},
        {"-2147483648", &kEnglish, std::numeric_limits<int32_t>::min()},
        {"2147483648", &kEnglish, std::nullopt},
        {"-2147483649", &kEnglish, std::nullopt},
        {"99999999999999999999999", &kEnglish, std::nullopt},
        {"3.0", &kEnglish, std::nullopt},
        {"3.5", &kEnglish, std::nullopt},
        {"1,000", &kEnglish, std::nullopt},
        {"1e3", &kEnglish, std::nullopt},
        {"", &kEnglish, std::nullopt},
        {"   ", &kEnglish, std::nullopt},
        {"-", &kEnglish, std::nullopt},
        {"--3", &kEnglish, std::nullopt},
        {"- 3", &kEnglish, std::nullopt},
        {"3 4", &kEnglish, std::nullopt},
        {"3-", &kEnglish, std::nullopt},
        {"0x10", &kEnglish, std::nullopt},
        {"\u0663", &kEnglish, std::nullopt},   // an Arabic-Indic digit
        {"\u00A03", &kEnglish, std::nullopt},  // only ASCII white space is trimmed
        {"\u22125", &kEnglish, std::nullopt},  // a true minus is not this culture's sign
        {"\u22125", &sv, -5},
        {"-5", &sv, -5},
        {"\u200E-5", &he, -5},
        {"-5", &he, -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::ParseInt(c.text, *c.culture), c.value)
            << "'" << c.text << "' " << c.culture->name;
    }
}

TEST(NumberTextParse, FloatStyle) {
    const Culture de = Named("de-DE");
    const Culture fr = Named("fr-FR");
    const Culture sv = Named("sv-SE");
    struct Case {
        const char* text;
        const Culture* culture;
        std::optional<float> value;
    };
    // Group separators are skipped without checking the size of the groups, so "1,2,3" reads as
    // 123 and "0.75" under de-DE as 75. The fr-FR rows accept a plain space as well as U+202F
    // between groups, and the sv-SE rows accept either minus in the exponent too.
    const Case cases[] = {
        {"0.75", &kEnglish, 0.75f},
        {" -513.7 ", &kEnglish, -513.7f},
        {"+2", &kEnglish, 2.0f},
        {".5", &kEnglish, 0.5f},
        {"5.", &kEnglish, 5.0f},
        {"1E-05", &kEnglish, 1e-5f},
        {"1e-5", &kEnglish, 1e-5f},
        {"1.234568E+07", &kEnglish, 12345680.0f},
        {"2E3", &kEnglish, 2000.0f},
        {"0.000000000000000000000000000000000000000000001401298", &kEnglish, 1.4e-45f},
        {"1,234.5", &kEnglish, 1234.5f},
        {"1,2,3", &kEnglish, 123.0f},
        // The text written under a comma-decimal culture reads as a grouped whole number here.
        {"0,75", &kEnglish, 75.0f},
        {"0,75", &de, 0.75f},
        {"0.75", &de, 75.0f},
        {"1.234,5", &de, 1234.5f},
        {"1,5E-05", &de, 1.5e-5f},
        {"1\u202F234,5", &fr, 1234.5f},
        {"1 234,5", &fr, 1234.5f},
        {"\u22121,5", &sv, -1.5f},
        {"-1,5", &sv, -1.5f},
        {"1E\u221205", &sv, 1e-5f},
        {"1E-05", &sv, 1e-5f},
        {"", &kEnglish, std::nullopt},
        {".", &kEnglish, std::nullopt},
        {",5", &kEnglish, std::nullopt},     // a group separator needs a digit before it
        {"1.5,3", &kEnglish, std::nullopt},  // and cannot follow the decimal separator
        {"1.2.3", &kEnglish, std::nullopt},
        {"1 2", &kEnglish, std::nullopt},
        {"1e", &kEnglish, std::nullopt},
        {"1e+", &kEnglish, std::nullopt},
        {"e5", &kEnglish, std::nullopt},
        {"1e5.5", &kEnglish, std::nullopt},
        {"0x1p3", &kEnglish, std::nullopt},
        {"1f", &kEnglish, std::nullopt},
        {"--1", &kEnglish, std::nullopt},
        // Underflow reads as zero of its sign; overflow as an infinity.
        {"1E-50", &kEnglish, 0.0f},
        {"1e-99999999999999", &kEnglish, 0.0f},
        {"1E+39", &kEnglish, std::numeric_limits<float>::infinity()},
        {"-1e99999999999999", &kEnglish, -std::numeric_limits<float>::infinity()},
        {"Infinity", &kEnglish, std::numeric_limits<float>::infinity()},
        {"+infinity", &kEnglish, std::numeric_limits<float>::infinity()},
        {" -Infinity ", &kEnglish, -std::numeric_limits<float>::infinity()},
        {"\u2212Infinity", &sv, -std::numeric_limits<float>::infinity()},
        {"Inf", &kEnglish, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<float> parsed = NumberText::ParseFloat(c.text, *c.culture);
        // Compares exactly, with no tolerance. NaN can't be in the table because it is unequal to
        // itself, so it has its own loop below.
        EXPECT_EQ(parsed, c.value) << "'" << c.text << "' " << c.culture->name;
    }

    // Checked apart from the table because -0.0f == 0.0f, so an equality test would miss a lost
    // sign.
    std::optional<float> negativeZero = NumberText::ParseFloat("-1e-60", kEnglish);
    ASSERT_TRUE(negativeZero);
    EXPECT_TRUE(std::signbit(*negativeZero));
    for (const char* nan : {"NaN", "nan", " NAN ", "-NaN", "+NaN"}) {
        std::optional<float> parsed = NumberText::ParseFloat(nan, kEnglish);
        ASSERT_TRUE(parsed) << nan;
        EXPECT_TRUE(std::isnan(*parsed)) << nan;
    }
}

TEST(NumberTextParse, FloatsRoundToNearest) {
    // Halfway between 1 and the next float, and just above it.
    EXPECT_EQ(NumberText::ParseFloat("1.000000059604644775390625", kEnglish), 1.0f);
    // The text exceeds the halfway point 1 + 2^-24 only in its 24th decimal. A double can't hold
    // that difference, so parsing to double and then narrowing would land on the tie and give 1.
    EXPECT_EQ(NumberText::ParseFloat("1.000000059604644775390626", kEnglish), std::nextafter(1.0f, 2.0f));
    // This decimal lies slightly above the largest float, but by less than half a step, so it must
    // round down to the maximum and not overflow to infinity.
    EXPECT_EQ(NumberText::ParseFloat("3.4028235e38", kEnglish), std::numeric_limits<float>::max());
}

// Every culture reads back what it writes, to the seven digits it writes.
TEST(NumberTextRoundTrip, FormatThenParseInEveryCulture) {
    // The fixed seed repeats the same patterns on each run, so a failure can be reproduced.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<uint32_t> bits;
    for (const Culture& culture : Culture::Known()) {
        SCOPED_TRACE(culture.name);
        for (int i = 0; i < 400; ++i) {
            // Random bits, unlike a random range of values, spread over both signs and all
            // exponents, denormals included.
            uint32_t pattern = bits(random);
            float value;
            std::memcpy(&value, &pattern, sizeof value);
            // Skips infinities and NaN, whose exponent bits are all ones; that is about one
            // pattern in 256.
            if (!std::isfinite(value)) continue;
            std::string text = NumberText::FormatFloat(value, culture);
            std::optional<float> back = NumberText::ParseFloat(text, culture);
            ASSERT_TRUE(back) << text;
            // Compares the texts, since seven digits don't always identify one float and the value
            // itself may differ slightly.
            EXPECT_EQ(NumberText::FormatFloat(*back, culture), text);
            // Half a unit of the seventh digit, plus the float's own rounding; denormals have fewer digits.
            if (std::fabs(value) >= std::numeric_limits<float>::min()) {
                // The worst case is a value near 1.000000, where half a unit of the seventh digit
                // is 5e-7 of the value. The float's own rounding adds about 0.6e-7, which gives
                // 5.6e-7 and stays under the limit of 6e-7.
                EXPECT_LE(std::fabs(*back - value), std::fabs(value) * 6e-7f) << text;
            }

            // Reuses the same 32 bits as an integer, so negative and large values turn up as well.
            int32_t whole = static_cast<int32_t>(pattern);
            EXPECT_EQ(NumberText::ParseInt(NumberText::FormatInt(whole, culture), culture), whole);
        }
    }
}

}  // namespace
