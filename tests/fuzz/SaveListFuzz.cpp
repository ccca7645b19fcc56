// The save game's list readers on any text: the index reader never fails; the strict cell reader either
// raises one of its two errors or agrees with the skipping one; what is read writes back and reads the same.

#include "shell/SaveListText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::vector<int> values = savelist::ParseIntListString(text);
    if (savelist::ParseIntListString(savelist::IntListString(values)) != values) std::abort();
    const size_t before = values.size();
    if (savelist::DropRepeats(values) + values.size() != before) std::abort();

    std::vector<std::string> problems;
    std::vector<eng::Vector2Int> skipping = savelist::ParseCellListStringSkippingBad(text, &problems);
    savelist::RepeatedMessages messages;
    std::vector<std::string> shown;
    if (savelist::ParseCellListStringSkippingBad(text, messages, shown) != skipping) std::abort();
    if (messages.total() != problems.size() || shown.size() > savelist::RepeatedMessages::kShown)
        std::abort();
    try {
        const std::vector<eng::Vector2Int> strict = savelist::ParseCellListString(text);
        if (!problems.empty() || strict != skipping) std::abort();
    } catch (const CellListFormatError&) {
        if (problems.empty()) std::abort();
    } catch (const CellListIndexError&) {
        if (problems.empty()) std::abort();
    }
    if (savelist::ParseCellListString(savelist::CellListString(skipping)) != skipping) std::abort();
    savelist::DropRepeats(skipping);
    return 0;
}
