#pragma once
// The device culture: how this player's numbers are written (decimal and group separators, signs, the texts
// of NaN and the infinities), with its name ("de-DE") and region ("DE"). Number text is formatted and parsed
// through it (see NumberText.h), never through the C library's locale.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Culture {
    std::string name;    // language tag, e.g. "en-US", "pt-BR"
    std::string region;  // two-letter region code of the name, e.g. "US"; empty when the name has none
    std::string decimalSeparator;
    std::string groupSeparator;
    std::string negativeSign;
    std::string positiveSign;
    // Every culture of the table uses the same plain ASCII words for these, so a save file holding them reads
    // the same on any device.
    std::string nanSymbol;
    std::string positiveInfinitySymbol;
    std::string negativeInfinitySymbol;

    // The culture numbers go through. Taken from the environment on first use unless SetCurrent ran before.
    static const Culture& Current();
    // Selects a culture of the table by name (see Find). Returns false and keeps the current one when the
    // name is unknown. Used for --culture NAME.
    static bool SetCurrent(std::string_view name);
    // Installs any culture, e.g. one a test builds with unusual separators.
    static void SetCurrent(const Culture& culture);
    // Forgets SetCurrent: the next Current() reads the environment again.
    static void ResetToEnvironment();

    // The culture the environment names: the first non-empty of LC_ALL, LC_NUMERIC and LANG ("de_DE.UTF-8",
    // "pt_BR", "C"), looked up with Find; "C", "POSIX", nothing set or an unknown name give Default().
    static Culture FromEnvironment();
    // Looks a name up in the table. Accepts "de-DE", "de_DE", "de_DE.UTF-8@euro", any letter case, script
    // tags
    // ("zh-Hans", "zh-Hant-TW") and bare languages ("de" -> "de-DE"). A known language with a region the
    // table lacks ("de-LU") gets that language's number symbols under the asked name and region. Returns
    // false when the language is not known.
    static bool Find(std::string_view name, Culture& out);
    // "en-US": '.' and ',', "-" and "+", "NaN", "Infinity", "-Infinity".
    static const Culture& Default();
    // Every culture of the table, one per language the game ships and the usual regional variants.
    static const std::vector<Culture>& Known();
};

}  // namespace eng
