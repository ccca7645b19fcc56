/*
 * Keeps a fixed table of number-writing rules and picks the one in force for the process. A name
 * is split and normalised by ParseTag, matched against the table first by language and region,
 * then by language alone, and the result is copied out to the caller. The culture in force sits in
 * one optional slot: empty means undecided, and the first read fills it from the environment. The
 * slot has no lock, so changes must not overlap with reads on other threads.
 */
#include "engine/platform/Culture.h"

#include <cstdlib>
#include <optional>

namespace eng {
namespace {

// Separators as the common locale data gives them for the Latin digits the game prints. Several cultures
// group with a no-break space (U+00A0) or a narrow no-break space (U+202F); some write negatives with a true
// minus sign (U+2212); the right-to-left cultures put a direction mark before the sign.
constexpr const char* kNbsp = "\u00A0";
constexpr const char* kNarrowNbsp = "\u202F";
constexpr const char* kMinus = "\u2212";

Culture Make(const char* name, const char* region, const char* decimal, const char* group,
             const char* negative = "-", const char* positive = "+") {
    return Culture{name, region, decimal, group, negative, positive, "NaN", "Infinity", "-Infinity"};
}

// The first entry of each language is the one a bare language name ("de", "pt") selects.
std::vector<Culture> BuildTable() {
    // The very first entry is also what Default() returns, so en-US must stay at the top.
    return {
        Make("en-US", "US", ".", ","),
        Make("en-GB", "GB", ".", ","),
        Make("en-AU", "AU", ".", ","),
        Make("en-CA", "CA", ".", ","),
        Make("en-IE", "IE", ".", ","),
        Make("en-IN", "IN", ".", ","),
        Make("ar-SA", "SA", "\u066B", "\u066C", "\u061C-", "\u061C+"),
        Make("ar-EG", "EG", "\u066B", "\u066C", "\u061C-", "\u061C+"),
        Make("ca-ES", "ES", ",", "."),
        Make("zh-CN", "CN", ".", ","),
        Make("zh-TW", "TW", ".", ","),
        Make("zh-HK", "HK", ".", ","),
        Make("zh-SG", "SG", ".", ","),
        Make("cs-CZ", "CZ", ",", kNbsp),
        Make("da-DK", "DK", ",", "."),
        Make("nl-NL", "NL", ",", "."),
        Make("nl-BE", "BE", ",", "."),
        Make("fi-FI", "FI", ",", kNbsp, kMinus),
        Make("fr-FR", "FR", ",", kNarrowNbsp),
        Make("fr-BE", "BE", ",", kNarrowNbsp),
        Make("fr-CA", "CA", ",", kNbsp),
        Make("de-DE", "DE", ",", "."),
        Make("de-AT", "AT", ",", kNbsp),
        Make("de-CH", "CH", ".", "\u2019"),
        Make("el-GR", "GR", ",", "."),
        Make("he-IL", "IL", ".", ",", "\u200E-", "\u200E+"),
        Make("hu-HU", "HU", ",", kNbsp),
        Make("it-IT", "IT", ",", "."),
        Make("ja-JP", "JP", ".", ","),
        Make("ko-KR", "KR", ".", ","),
        Make("nb-NO", "NO", ",", kNbsp, kMinus),
        Make("nn-NO", "NO", ",", kNbsp, kMinus),
        Make("pl-PL", "PL", ",", kNbsp),
        Make("pt-BR", "BR", ",", "."),
        Make("pt-PT", "PT", ",", kNbsp),
        Make("ru-RU", "RU", ",", kNbsp),
        Make("es-ES", "ES", ",", "."),
        Make("es-MX", "MX", ".", ","),
        Make("es-AR", "AR", ",", "."),
        Make("es-US", "US", ".", ","),
        Make("sv-SE", "SE", ",", kNbsp, kMinus),
        Make("sv-FI", "FI", ",", kNbsp, kMinus),
        Make("tr-TR", "TR", ",", "."),
        Make("uk-UA", "UA", ",", kNbsp),
        Make("cy-GB", "GB", ".", ","),
        Make("id-ID", "ID", ",", "."),
        Make("th-TH", "TH", ".", ","),
        Make("vi-VN", "VN", ",", "."),
        Make("hi-IN", "IN", ".", ","),
    };
}

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Empty text fails, although no character in it fails the test.
bool AllOf(std::string_view text, bool (*test)(char)) {
    for (char c : text) {
        if (!test(c)) return false;
    }
    return !text.empty();
}

struct Tag {
    std::string language;  // lower case
    std::string script;    // title case, may be empty
    std::string region;    // upper case, may be empty
};

// Splits "de_DE.UTF-8@euro", "zh-Hant-TW", "pt-br" into its parts; false for anything that is not a tag.
std::optional<Tag> ParseTag(std::string_view text) {
    // Drops the encoding and modifier: "de_DE.UTF-8@euro" is cut at the first dot to "de_DE".
    size_t cut = text.find_first_of(".@");
    if (cut != std::string_view::npos) text = text.substr(0, cut);
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the last character so that the final part is stored too. "pt-br" gives
    // "pt" and "br"; "de-" gives "de" and an empty part, which the loop below refuses.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-' || text[i] == '_') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.empty() || parts.size() > 3) return std::nullopt;
    Tag tag;
    std::string_view language = parts[0];
    if (language.size() < 2 || language.size() > 3 || !AllOf(language, IsAsciiAlpha)) return std::nullopt;
    for (char c : language) tag.language += Lower(c);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        // Four letters count as a script only straight after the language; anywhere else they make
        // the whole tag invalid.
        if (part.size() == 4 && AllOf(part, IsAsciiAlpha) && tag.script.empty() && tag.region.empty() &&
            i == 1) {
            tag.script += Upper(part[0]);
            for (size_t k = 1; k < 4; ++k) tag.script += Lower(part[k]);
        } else if (tag.region.empty() && ((part.size() == 2 && AllOf(part, IsAsciiAlpha)) ||
                                          (part.size() == 3 && AllOf(part, IsAsciiDigit)))) {
            // Upper leaves digits alone, so a three-digit region passes through unchanged.
            for (char c : part) tag.region += Upper(c);
        } else {
            return std::nullopt;
        }
    }
    // Old and macro-language codes that name a language of the table.
    if (tag.language == "no") tag.language = "nb";
    if (tag.language == "iw") tag.language = "he";
    if (tag.language == "in") tag.language = "id";
    return tag;
}

// The match is case-sensitive and relies on the casing ParseTag produces. The pointer leads into
// the static table and stays valid while the program runs.
const Culture* FindExact(std::string_view name) {
    for (const Culture& culture : Culture::Known()) {
        if (culture.name == name) return &culture;
    }
    return nullptr;
}

const Culture* FindLanguage(const Tag& tag) {
    if (tag.language == "zh") {
        // The script decides before table order does; without this, "zh-Hant" would get the first
        // zh entry, zh-CN.
        if (tag.script == "Hant") return FindExact("zh-TW");
        if (tag.script == "Hans") return FindExact("zh-CN");
    }
    for (const Culture& culture : Culture::Known()) {
        std::string_view name = culture.name;
        // Compares the whole part before the hyphen, so a language code never matches just the
        // start of a longer one.
        if (name.substr(0, name.find('-')) == tag.language) return &culture;
    }
    return nullptr;
}

// Holds the culture in force. Being a function-local static, it is built on first use, whatever
// order other static objects start in.
std::optional<Culture>& Installed() {
    static std::optional<Culture> culture;
    return culture;
}

}  // namespace

const std::vector<Culture>& Culture::Known() {
    static const std::vector<Culture> table = BuildTable();
    return table;
}

const Culture& Culture::Default() {
    return Known().front();
}

bool Culture::Find(std::string_view name, Culture& out) {
    std::optional<Tag> tag = ParseTag(name);
    if (!tag) return false;
    if (!tag->region.empty()) {
        // An exact language and region match wins and the script is ignored: "zh-Hant-HK" gives
        // the zh-HK entry.
        if (const Culture* exact = FindExact(tag->language + "-" + tag->region)) {
            out = *exact;
            return true;
        }
    }
    const Culture* base = FindLanguage(*tag);
    if (base == nullptr) return false;
    out = *base;
    // Only the name and region are replaced; the symbols stay those of the base entry.
    // "zh-Hant-MO" has no zh-MO entry, so it takes zh-TW's symbols under the name "zh-Hant-MO" and
    // region "MO".
    if (!tag->region.empty()) {
        out.name = tag->language + (tag->script.empty() ? "" : "-" + tag->script) + "-" + tag->region;
        out.region = tag->region;
    }
    return true;
}

Culture Culture::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        // The first variable that is set decides, as the C library's own lookup does.
        Culture culture;
        if (Find(value, culture)) return culture;
        // "C" is too short and "POSIX" too long for a language code, so both end here. Later
        // variables are not tried: LC_ALL=C wins over LANG=de_DE.
        return Default();
    }
    return Default();
}

const Culture& Culture::Current() {
    // The returned reference points into the slot: it shows a later SetCurrent, and must not be
    // kept across ResetToEnvironment, which destroys the value.
    if (!Installed()) Installed() = FromEnvironment();
    return *Installed();
}

bool Culture::SetCurrent(std::string_view name) {
    // The lookup fills a local first, so an unknown name leaves the installed culture alone.
    Culture culture;
    if (!Find(name, culture)) return false;
    Installed() = std::move(culture);
    return true;
}

void Culture::SetCurrent(const Culture& culture) {
    Installed() = culture;
}

void Culture::ResetToEnvironment() {
    Installed().reset();
}

}  // namespace eng
