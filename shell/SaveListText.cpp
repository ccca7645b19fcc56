/*
 * Turns index lists and cell lists into comma-ended text and back, and holds the helpers that thin
 * out repeats and keep log messages short. Both readers cut the text with ForEachPiece. The cell
 * readers also share WalkCells, which hands a bad piece to a callback that either throws or notes
 * a message and lets the walk go on. Numbers are written and read in the current culture. The
 * readers leave repeated entries in; a caller that wants each once runs DropRepeats on the result.
 */
#include "shell/SaveListText.h"

#include "engine/platform/Culture.h"
#include "engine/platform/NumberText.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

namespace savelist {

namespace {

// Calls `onPiece` for each piece between `separator`s, empty ones included ("a,b," gives "a", "b", ""), and
// says whether the piece is the last. No list of pieces is built, so a long text costs no extra memory.
template <class OnPiece>
void ForEachPiece(std::string_view text, char separator, OnPiece&& onPiece) {
    // An empty text still gives one call, with an empty piece flagged as the last.
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            onPiece(text.substr(start), true);
            return;
        }
        onPiece(text.substr(start, at - start), false);
        // After a separator at the very end, start equals the text's size; find then reports npos
        // and substr gives a valid empty piece, so "3," ends with an empty last piece.
        start = at + 1;
    }
}

// An empty result marks a piece that is not a number, which keeps it apart from a real 0.
std::optional<int> ParseInt(std::string_view piece) {
    if (auto value = eng::NumberText::ParseInt(piece, eng::Culture::Current()))
        return static_cast<int>(*value);
    return std::nullopt;
}

// Only WrongCount comes with a real count; the other two pass 0.
enum class Problem { LastNotEmpty, WrongCount, BadNumber };

// One walk for every reader: `onProblem(problem, count, piece)` decides whether a bad piece ends the read
// (by throwing) or is skipped.
template <class OnProblem>
std::vector<eng::Vector2Int> WalkCells(std::string_view text, OnProblem&& onProblem) {
    std::vector<eng::Vector2Int> cells;
    if (text.empty()) return cells;
    ForEachPiece(text, ',', [&](std::string_view piece, bool last) {
        if (last) {
            // Each cell ends with a comma, so text after the final one is reported even when it
            // looks whole: "4;9" alone gives no cell.
            if (!piece.empty()) onProblem(Problem::LastNotEmpty, size_t{0}, piece);
            return;
        }
        const size_t semicolon = piece.find(';');
        // The count is the semicolons plus one: "4" has 1 value, "4;9" has 2 and "4;9;1" has 3.
        // The wrong-count message quotes it.
        size_t count = 1;
        if (semicolon != std::string_view::npos) {
            count = 2;
            for (size_t at = piece.find(';', semicolon + 1); at != std::string_view::npos;
                 at = piece.find(';', at + 1))
                ++count;
        }
        if (count != 2) {
            onProblem(Problem::WrongCount, count, piece);
            // Going on would be wrong when the callback does not throw: with no semicolon both
            // substr calls below give the whole piece, and "4" would become the cell 4;4.
            return;
        }
        const std::optional<int> x = ParseInt(piece.substr(0, semicolon));
        const std::optional<int> y = ParseInt(piece.substr(semicolon + 1));
        if (!x || !y) {
            onProblem(Problem::BadNumber, size_t{0}, piece);
            return;
        }
        cells.push_back({*x, *y});
    });
    return cells;
}

std::string MessageOf(Problem problem, size_t count, std::string_view text, std::string_view piece) {
    switch (problem) {
        case Problem::LastNotEmpty:
            return kLastSplitNotEmpty;
        case Problem::WrongCount:
            return WrongValueCountMessage(count, text, piece);
        case Problem::BadNumber:
            break;
    }
    return kFailedParsingCell;
}

// A text for a log line: long ones keep their start and say how long they were.
std::string Shortened(std::string_view text) {
    // A text of exactly 64 bytes is still returned whole.
    constexpr size_t kKept = 64;
    if (text.size() <= kKept) return std::string(text);
    return fmt::format("{}... ({} characters)", text.substr(0, kKept), GroupedCount(text.size()));
}

// A small open-addressing set of 64-bit keys, for finding repeats in lists of millions of entries.
class SeenSet {
public:
    // The capacity is a power of two, as the mask needs, and at least twice the expected keys: 8
    // give 16 slots, 9 give 32. The table does not grow, so inserting no more than expected keeps
    // half the slots free and lets every probe end.
    explicit SeenSet(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.assign(capacity, kEmpty);
        used_.assign(capacity, 0);
        mask_ = capacity - 1;
    }
    // True when the key is new.
    bool Insert(uint64_t key) {
        size_t i = static_cast<size_t>(Mix(key)) & mask_;
        while (used_[i]) {
            if (slots_[i] == key) return false;
            // Steps to the next slot and wraps at the end: with mask 15, slot 0 follows slot 15.
            i = (i + 1) & mask_;
        }
        used_[i] = 1;
        slots_[i] = key;
        return true;
    }

private:
    // Spreads every bit of the key over the slot bits (cells differ in either half).
    static uint64_t Mix(uint64_t h) {
        // The mask keeps only low bits, where a cell's y sits; without mixing, cells that differ
        // only in x would all start at one slot.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

    static constexpr uint64_t kEmpty = 0;
    std::vector<uint64_t> slots_;
    // Tells a free slot from a stored key 0, which is a real key (the value 0, or the cell 0;0).
    std::vector<uint8_t> used_;
    size_t mask_ = 0;
};

// Packs the list in place: kept is never ahead of i, so no unread entry is overwritten. 3,5,3,7
// becomes 3,5,7 and the result is 1.
template <class T, class KeyOf>
size_t DropRepeatsBy(std::vector<T>& list, KeyOf keyOf) {
    if (list.size() < 2) return 0;
    SeenSet seen(list.size());
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (seen.Insert(keyOf(list[i]))) list[kept++] = list[i];
    }
    const size_t dropped = list.size() - kept;
    list.resize(kept);
    return dropped;
}

}  // namespace

std::string WrongValueCountMessage(size_t count, std::string_view text, std::string_view piece) {
    return fmt::format(
        "Expected 2 values on Vector2Int parse. Was {} instead. Full string: '{}', Current split: '{}'.",
        count, text, piece);
}

std::string IntListString(const std::vector<int>& values) {
    std::string text;
    text.reserve(values.size() * 4);
    const eng::Culture& culture = eng::Culture::Current();
    for (int v : values) {
        eng::NumberText::AppendInt(text, v, culture);
        text += ',';
    }
    return text;
}

std::string CellListString(const std::vector<eng::Vector2Int>& cells) {
    std::string text;
    text.reserve(cells.size() * 10);
    const eng::Culture& culture = eng::Culture::Current();
    for (const eng::Vector2Int& c : cells) {
        eng::NumberText::AppendInt(text, c.x, culture);
        text += ';';
        eng::NumberText::AppendInt(text, c.y, culture);
        text += ',';
    }
    return text;
}

// The last piece is treated like the others, so "3,x,7" gives 3 and 7 even without a closing
// comma.
std::vector<int> ParseIntListString(std::string_view text) {
    std::vector<int> values;
    if (text.empty()) return values;
    ForEachPiece(text, ',', [&](std::string_view piece, bool) {
        if (std::optional<int> v = ParseInt(piece)) values.push_back(*v);
    });
    return values;
}

std::vector<eng::Vector2Int> ParseCellListString(std::string_view text) {
    // Both branches throw, so a caller gets the whole list or none of it.
    return WalkCells(text, [text](Problem problem, size_t count, std::string_view piece) {
        if (problem == Problem::WrongCount)
            throw CellListIndexError(WrongValueCountMessage(count, text, piece));
        throw CellListFormatError(MessageOf(problem, count, text, piece));
    });
}

std::vector<eng::Vector2Int> ParseCellListStringSkippingBad(std::string_view text,
                                                            std::vector<std::string>* problems) {
    return WalkCells(text, [text, problems](Problem problem, size_t count, std::string_view piece) {
        if (problems) problems->push_back(MessageOf(problem, count, text, piece));
    });
}

std::vector<eng::Vector2Int> ParseCellListStringSkippingBad(std::string_view text, RepeatedMessages& messages,
                                                            std::vector<std::string>& shown) {
    return WalkCells(text, [&](Problem problem, size_t count, std::string_view piece) {
        // Take comes first, so from the fourth bad piece on no message text is built.
        if (messages.Take()) shown.push_back(MessageOf(problem, count, Shortened(text), Shortened(piece)));
    });
}

bool RepeatedMessages::Take() {
    return ++total_ <= kShown;
}

std::string RepeatedMessages::MoreText() const {
    if (hidden() == 0) return {};
    return fmt::format("\u2026 and {} more", GroupedCount(hidden()));
}

size_t DropRepeats(std::vector<int>& values) {
    return DropRepeatsBy(values, [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); });
}

// x fills the upper half of the key and y the lower. The cast to uint32_t stops a negative y from
// spreading its sign bits over x.
size_t DropRepeats(std::vector<eng::Vector2Int>& cells) {
    return DropRepeatsBy(cells, [](const eng::Vector2Int& c) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(c.x)) << 32) | static_cast<uint32_t>(c.y);
    });
}

std::string GroupedCount(size_t count) {
    std::string digits = std::to_string(count);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1312000 gets one
        // before index 1 (6 left) and index 4 (3 left). The test on i keeps 312 from starting with
        // one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace savelist
