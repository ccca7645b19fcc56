/*
 * Loads string tables and the locale list from JSON, keeps them in one process-wide state, and
 * answers text lookups from it. LoadFolder parses each file and stores the result through AddTable
 * or SetAvailableLocales, so one bad file does not stop the rest. A lookup finds the table, then
 * tries the selected locale's code, then the fallback code, and finally returns the key itself.
 * Nothing here locks the state, and the pointers and references handed out point into it, so they
 * must not be kept across a reload or Reset.
 */
#include "engine/text/Localization.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace eng {
namespace {

// The selection is a copy of the Locale, not a pointer into the list, so replacing the list cannot
// leave it dangling. The transparent comparators let a string_view be looked up without building a
// string.
struct State {
    std::map<std::string, StringTable, std::less<>> tables;
    std::vector<Locale> locales;
    Locale selected;
    bool hasSelection = false;
    bool loaded = false;
    std::set<std::string, std::less<>> warned;
};

// Built on the first call, so code that runs during static initialisation can already use it.
State& S() {
    static State state;
    return state;
}

// The whole message is the key: insert reports true only the first time, so a label asking for the
// same missing entry every frame logs one line.
void WarnOnce(const std::string& message) {
    if (S().warned.insert(message).second) Log::Warning(message);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, which a plain char holding a UTF-8 byte may
    // have, hence the unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "ja_JP.UTF-8" -> ("ja", "jp"); "zh-Hans" -> ("zh", "hans").
void SplitCulture(std::string_view name, std::string& language, std::string& rest) {
    const std::size_t dot = name.find_first_of(".@");
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    const std::size_t sep = name.find_first_of("-_");
    language = Lower(name.substr(0, sep));
    rest = sep == std::string_view::npos ? std::string() : Lower(name.substr(sep + 1));
}

// An empty text counts as missing, so an untranslated "" falls through to the next locale. The
// code must match exactly, including case. The result points into the table and lasts only as long
// as that text does.
const std::string* FindText(const StringTable& table, std::string_view entry, std::string_view code) {
    auto e = table.entries.find(entry);
    if (e == table.entries.end()) return nullptr;
    auto t = e->second.find(std::string(code));
    if (t == e->second.end() || t->second.empty()) return nullptr;
    return &t->second;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The exception texts are sentence endings ("is not valid JSON") because LoadFolder puts the file
// path in front of them. Parsing with exceptions turned off yields a discarded value instead of
// the library's own error.
StringTable LocalizationSettings::ParseTable(std::string_view json, std::string_view defaultName) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("is not valid JSON");
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object())
        throw std::runtime_error("has no \"entries\" object");
    StringTable table;
    table.name = std::string(defaultName);
    if (doc.contains("table")) {
        if (!doc["table"].is_string() || doc["table"].get<std::string>().empty())
            throw std::runtime_error("\"table\" must be a non-empty string");
        table.name = doc["table"].get<std::string>();
    }
    for (const auto& [key, texts] : doc["entries"].items()) {
        if (!texts.is_object())
            throw std::runtime_error(fmt::format("entry \"{}\" must map locale codes to texts", key));
        // Creates the entry even when it maps to no texts; a lookup then treats it like a missing
        // one.
        auto& byLocale = table.entries[key];
        for (const auto& [code, text] : texts.items()) {
            if (!text.is_string())
                throw std::runtime_error(
                    fmt::format("entry \"{}\" has a non-text value for \"{}\"", key, code));
            byLocale[code] = text.get<std::string>();
        }
    }
    return table;
}

std::vector<Locale> LocalizationSettings::ParseLocales(std::string_view json) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("is not valid JSON");
    if (!doc.is_object() || !doc.contains("locales") || !doc["locales"].is_array())
        throw std::runtime_error("has no \"locales\" list");
    std::vector<Locale> locales;
    for (const auto& item : doc["locales"]) {
        if (!item.is_object() || !item.contains("code") || !item["code"].is_string() ||
            item["code"].get<std::string>().empty())
            throw std::runtime_error("every locale needs a \"code\" text");
        Locale locale;
        locale.code = item["code"].get<std::string>();
        if (item.contains("name") && item["name"].is_string())
            locale.nativeName = item["name"].get<std::string>();
        if (item.contains("rightToLeft") && item["rightToLeft"].is_boolean())
            locale.rightToLeft = item["rightToLeft"].get<bool>();
        // Locales compare by exact code, so "en" twice is rejected while "en" and "EN" both pass.
        if (std::find(locales.begin(), locales.end(), locale) != locales.end())
            throw std::runtime_error(fmt::format("locale \"{}\" is listed twice", locale.code));
        locales.push_back(std::move(locale));
    }
    return locales;
}

// Collects problems instead of stopping, so the good files of a folder are loaded even when the
// result is false. An unreadable folder sets ec and gives no files, which also reports the missing
// locale list.
bool LocalizationSettings::LoadFolder(const std::filesystem::path& folder, std::string* error) {
    std::vector<std::string> problems;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        if (item.path().extension() == ".json") files.push_back(item.path());
    }
    if (ec)
        problems.push_back(fmt::format("{}: the folder cannot be read ({})", folder.string(), ec.message()));
    // Directory order is unspecified. Sorting makes the outcome repeatable when two files give the
    // same table name: the later path wins.
    std::sort(files.begin(), files.end());
    bool haveLocales = false;
    for (const auto& path : files) {
        try {
            const std::string text = ReadFile(path);
            if (path.stem() == "locales") {
                SetAvailableLocales(ParseLocales(text));
                // Reached only after a successful parse, so a broken locales.json is reported
                // twice: with its own reason and as missing.
                haveLocales = true;
            } else {
                AddTable(ParseTable(text, path.stem().string()));
            }
        } catch (const std::exception& e) {
            problems.push_back(fmt::format("{} {}", path.string(), e.what()));
        }
    }
    if (!haveLocales) problems.push_back(fmt::format("{}: no locales.json", folder.string()));
    for (const std::string& p : problems) Log::Error("Localization: " + p);
    if (error) {
        error->clear();
        for (const std::string& p : problems) *error += (error->empty() ? "" : "; ") + p;
    }
    // Set even after failures, so EnsureLoaded does not retry and log the same errors again. A
    // direct LoadFolder call also counts as the one load.
    S().loaded = true;
    return problems.empty();
}

void LocalizationSettings::EnsureLoaded() {
    if (S().loaded) return;
    LoadFolder(Paths::ContentPath() / "localization");
}

// A table with the same name is replaced as a whole; entries are not merged.
void LocalizationSettings::AddTable(StringTable table) {
    std::string name = table.name;
    S().tables[name] = std::move(table);
}

const StringTable* LocalizationSettings::GetTable(std::string_view name) {
    auto it = S().tables.find(name);
    return it == S().tables.end() ? nullptr : &it->second;
}

// The selection survives if its code still resolves in the new list, be it only by language: a
// selected "pt-BR" stays when the list has "pt".
void LocalizationSettings::SetAvailableLocales(std::vector<Locale> locales) {
    S().locales = std::move(locales);
    if (S().hasSelection && !GetLocale(S().selected.code)) S().hasSelection = false;
}

const std::vector<Locale>& LocalizationSettings::AvailableLocales() {
    return S().locales;
}

// The first pass compares full codes without regard to case, the second only the language part.
// "de-DE" misses the first pass, becomes "de" and finds "de"; "zh-TW" becomes "zh-hans". The
// second pass still needs a listed code equal to the language, so "pt" does not find "pt-BR". The
// pointer is valid until the list is replaced.
const Locale* LocalizationSettings::GetLocale(std::string_view code) {
    const auto& locales = S().locales;
    for (const Locale& l : locales) {
        if (Lower(l.code) == Lower(code)) return &l;
    }
    std::string language;
    std::string rest;
    SplitCulture(code, language, rest);
    if (language.empty()) return nullptr;
    // Languages whose locale code is not the plain language code.
    if (language == "zh") language = "zh-hans";
    if (language == "nb" || language == "nn") language = "no";
    if (language == "iw") language = "he";
    for (const Locale& l : locales) {
        if (Lower(l.code) == language) return &l;
    }
    return nullptr;
}

const Locale& LocalizationSettings::SelectedLocale() {
    State& s = S();
    if (s.hasSelection) return s.selected;
    // Static because the function returns a reference, which must stay valid when there is no
    // locale at all.
    static const Locale none;
    if (const Locale* fallback = GetLocale(kFallbackLocaleCode)) return *fallback;
    return s.locales.empty() ? none : s.locales.front();
}

void LocalizationSettings::SetSelectedLocale(const Locale& locale) {
    State& s = S();
    // Must be a copy: SelectedLocale may return a reference to s.selected, which the next line
    // overwrites. It is the locale in effect, so choosing "en" while "en" is already the fallback
    // raises no event.
    const Locale before = SelectedLocale();
    s.selected = locale;
    s.hasSelection = true;
    if (!(before == locale)) selectedLocaleChanged(s.selected);
}

bool LocalizationSettings::SelectLocaleForCulture(std::string_view cultureName) {
    if (const Locale* locale = GetLocale(cultureName)) {
        SetSelectedLocale(*locale);
        return true;
    }
    // Without the fallback in the list, the current selection stays as it is.
    if (const Locale* fallback = GetLocale(kFallbackLocaleCode)) SetSelectedLocale(*fallback);
    return false;
}

std::string LocalizationSettings::GetLocalizedString(std::string_view table, std::string_view entry) {
    const StringTable* t = GetTable(table);
    if (!t) {
        WarnOnce(fmt::format("Localization: there is no string table \"{}\"", table));
        return std::string(entry);
    }
    if (const std::string* text = FindText(*t, entry, SelectedLocale().code)) return *text;
    if (const std::string* text = FindText(*t, entry, kFallbackLocaleCode)) return *text;
    WarnOnce(fmt::format("Localization: table \"{}\" has no entry \"{}\"", table, entry));
    return std::string(entry);
}

// The code is used as given, without GetLocale's language matching: "pt-BR" does not find a "pt"
// text and goes on to the fallback. Misses are not logged here.
std::string LocalizationSettings::GetLocalizedString(std::string_view table, std::string_view entry,
                                                     std::string_view localeCode) {
    const StringTable* t = GetTable(table);
    if (!t) return std::string(entry);
    if (const std::string* text = FindText(*t, entry, localeCode)) return *text;
    if (const std::string* text = FindText(*t, entry, kFallbackLocaleCode)) return *text;
    return std::string(entry);
}

// Also clears the loaded flag and the warnings already given, so EnsureLoaded reads the folder
// again. Subscribers of selectedLocaleChanged stay.
void LocalizationSettings::Reset() {
    S() = State{};
}

}  // namespace eng
