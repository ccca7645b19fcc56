#pragma once
// Localisation: string tables addressed by table name and entry key, with one text per locale, and the
// locale the player sees. Tables and the locale list are plain JSON files in the content folder
// (content/localization/): "locales.json" lists the available locales in menu order, every other
// "<Table>.json" is one table. A text missing in the selected locale falls back to the fallback locale
// (English); a missing entry gives the entry key itself and is logged once. Main thread only.

#include "engine/core/Event.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Locale {
    // The locale's identifier ("en", "zh-Hans", "pt"); locales compare by it.
    std::string code;
    // The name a language button shows, in the language itself ("Deutsch").
    std::string nativeName;
    // Writes right to left (Arabic, Hebrew).
    bool rightToLeft = false;

    bool operator==(const Locale& other) const { return code == other.code; }
    bool empty() const { return code.empty(); }
};

// One table: entry key -> locale code -> text.
struct StringTable {
    std::string name;
    std::map<std::string, std::map<std::string, std::string>, std::less<>> entries;
};

class LocalizationSettings {
public:
    static constexpr const char* kFallbackLocaleCode = "en";

    // Raised after the selected locale changed (not when it is set to the one already selected).
    static inline Event<const Locale&> selectedLocaleChanged;

    // Reads "locales.json" and every other "*.json" of the folder as a table (the file's stem names it,
    // unless the file gives "table"). A bad file is logged with its reason and skipped; returns false with
    // the reasons in *error when anything was skipped or the locale list is missing.
    static bool LoadFolder(const std::filesystem::path& folder, std::string* error = nullptr);
    // The content folder's localization/ (Paths::ContentPath), once; later calls do nothing.
    static void EnsureLoaded();
    // Parses one table from JSON text; throws std::runtime_error with the reason.
    static StringTable ParseTable(std::string_view json, std::string_view defaultName);
    // Parses the locale list; throws std::runtime_error with the reason.
    static std::vector<Locale> ParseLocales(std::string_view json);

    static void AddTable(StringTable table);
    static const StringTable* GetTable(std::string_view name);
    static void SetAvailableLocales(std::vector<Locale> locales);
    // In the order of the locale file.
    static const std::vector<Locale>& AvailableLocales();
    // The available locale with this code (exact, then by language: "pt-BR" finds "pt", "zh" and "zh-CN"
    // find "zh-Hans", "nb" and "nn" find "no"); null when none fits.
    static const Locale* GetLocale(std::string_view code);

    // The selected locale (the fallback locale until one is selected, or an empty one without locales).
    static const Locale& SelectedLocale();
    static void SetSelectedLocale(const Locale& locale);
    // Selects the locale for a culture or language name ("de-DE", "ja_JP.UTF-8", "he"); one that fits no
    // available locale selects the fallback. Returns whether the name fitted.
    static bool SelectLocaleForCulture(std::string_view cultureName);

    // The entry's text in the selected locale, else in the fallback locale, else the entry key (a missing
    // table or entry is logged once).
    static std::string GetLocalizedString(std::string_view table, std::string_view entry);
    // The same for a named locale (no fallback to the selected one).
    static std::string GetLocalizedString(std::string_view table, std::string_view entry,
                                          std::string_view localeCode);

    // Forgets tables, locales and the selection (tests).
    static void Reset();
};

}  // namespace eng
