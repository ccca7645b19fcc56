#pragma once
// The text forms of the save game's lists: index lists ("3,5,7,": each value followed by a comma) and grid
// cell lists ("4;9,5;9,": x, ';', y, ',' per cell), with their readers. The index reader is lenient; the
// cell reader is strict and raises one of three errors, and a skipping variant reports the same messages
// while keeping every good cell.

#include "engine/math/VectorInt.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// "Last split of save string is not empty as expected." or "Failed parsing Vector2Int!".
class CellListFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A piece of a cell list that does not split into exactly two values.
class CellListIndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

namespace savelist {

inline constexpr const char* kLastSplitNotEmpty = "Last split of save string is not empty as expected.";
inline constexpr const char* kFailedParsingCell = "Failed parsing Vector2Int!";
// "Expected 2 values on Vector2Int parse. Was {count} instead. Full string: '{text}', Current split:
// '{piece}'."
std::string WrongValueCountMessage(size_t count, std::string_view text, std::string_view piece);

// Each value's decimal text followed by ","; the empty list gives the empty text.
std::string IntListString(const std::vector<int>& values);
// Each cell as "{x};{y},".
std::string CellListString(const std::vector<eng::Vector2Int>& cells);

// Splits on ',' and keeps, in order, the pieces that read as 32-bit integers in the current culture (white
// space and a sign allowed); every other piece, the empty one after the last comma among them, is dropped.
std::vector<int> ParseIntListString(std::string_view text);

// The strict reader: the empty text is the empty list; otherwise the last piece after ',' must be empty and
// every other piece must be two 32-bit integers separated by ';'. Throws CellListFormatError or
// CellListIndexError with the messages above at the first bad piece.
std::vector<eng::Vector2Int> ParseCellListString(std::string_view text);

// The same walk, but a bad piece is skipped instead of ending the read: its message is appended to
// `problems` (when given) and the cells around it are kept.
std::vector<eng::Vector2Int> ParseCellListStringSkippingBad(std::string_view text,
                                                            std::vector<std::string>* problems);

// A run of like messages as the log gets them: the first kShown in full, then only a count, so that no list,
// however long or broken, can flood the log.
class RepeatedMessages {
public:
    static constexpr size_t kShown = 3;

    // Whether the next message is one to show; when it is not, it is only counted. Callers build the
    // message only when this says yes.
    bool Take();
    size_t total() const { return total_; }
    size_t hidden() const { return total_ > kShown ? total_ - kShown : 0; }
    // "… and 1,312,000 more", or the empty text when nothing was hidden.
    std::string MoreText() const;

private:
    size_t total_ = 0;
};

// The skipping walk for the log: the messages of the first few bad pieces go to `shown`, the rest are only
// counted in `messages`. In these messages a long list text or piece is cut short ("..." and its length), so
// a message stays small whatever the save holds.
std::vector<eng::Vector2Int> ParseCellListStringSkippingBad(std::string_view text, RepeatedMessages& messages,
                                                            std::vector<std::string>& shown);

// Drops every value or cell already seen earlier in the list, keeping the first of each in its place, and
// returns how many were dropped.
size_t DropRepeats(std::vector<int>& values);
size_t DropRepeats(std::vector<eng::Vector2Int>& cells);

// 1312000 -> "1,312,000".
std::string GroupedCount(size_t count);

}  // namespace savelist
