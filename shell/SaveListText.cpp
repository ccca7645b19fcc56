#include "shell/SaveListText.h"

#include "engine/platform/Culture.h"
#include "engine/platform/NumberText.h"

#include <fmt/format.h>

#include <optional>

namespace savelist {

namespace {

// Splits on `separator`, keeping empty pieces (so "a,b," gives "a", "b", "").
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<int> ParseInt(std::string_view piece) {
    if (auto value = eng::NumberText::ParseInt(piece, eng::Culture::Current()))
        return static_cast<int>(*value);
    return std::nullopt;
}

// One walk for both readers: `onProblem` decides whether a bad piece ends the read (by throwing) or is
// skipped.
template <class OnProblem>
std::vector<eng::Vector2Int> WalkCells(std::string_view text, OnProblem&& onProblem) {
    std::vector<eng::Vector2Int> cells;
    if (text.empty()) return cells;
    const std::vector<std::string_view> pieces = Split(text, ',');
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        if (i + 1 == pieces.size()) {
            if (!piece.empty()) onProblem(CellListFormatError(kLastSplitNotEmpty));
            break;
        }
        const std::vector<std::string_view> parts = Split(piece, ';');
        if (parts.size() != 2) {
            onProblem(CellListIndexError(WrongValueCountMessage(parts.size(), text, piece)));
            continue;
        }
        const std::optional<int> x = ParseInt(parts[0]);
        const std::optional<int> y = ParseInt(parts[1]);
        if (!x || !y) {
            onProblem(CellListFormatError(kFailedParsingCell));
            continue;
        }
        cells.push_back({*x, *y});
    }
    return cells;
}

}  // namespace

std::string WrongValueCountMessage(size_t count, std::string_view text, std::string_view piece) {
    return fmt::format(
        "Expected 2 values on Vector2Int parse. Was {} instead. Full string: '{}', Current split: '{}'.",
        count, text, piece);
}

std::string IntListString(const std::vector<int>& values) {
    std::string text;
    for (int v : values) {
        text += eng::NumberText::FormatInt(v, eng::Culture::Current());
        text += ',';
    }
    return text;
}

std::string CellListString(const std::vector<eng::Vector2Int>& cells) {
    std::string text;
    const eng::Culture& culture = eng::Culture::Current();
    for (const eng::Vector2Int& c : cells) {
        text += eng::NumberText::FormatInt(c.x, culture);
        text += ';';
        text += eng::NumberText::FormatInt(c.y, culture);
        text += ',';
    }
    return text;
}

std::vector<int> ParseIntListString(std::string_view text) {
    std::vector<int> values;
    if (text.empty()) return values;
    for (std::string_view piece : Split(text, ',')) {
        if (std::optional<int> v = ParseInt(piece)) values.push_back(*v);
    }
    return values;
}

std::vector<eng::Vector2Int> ParseCellListString(std::string_view text) {
    return WalkCells(text, [](const auto& error) { throw error; });
}

std::vector<eng::Vector2Int> ParseCellListStringSkippingBad(std::string_view text,
                                                            std::vector<std::string>* problems) {
    return WalkCells(text, [problems](const std::exception& error) {
        if (problems) problems->emplace_back(error.what());
    });
}

}  // namespace savelist
