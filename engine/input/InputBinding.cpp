/*
 * Tests a binding against a mask field by field, ignoring case; a field the mask leaves empty puts
 * no limit on the match.
 */
#include "engine/input/InputBinding.h"

#include "engine/input/InputStrings.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace eng {

namespace {

// True when the two ';' lists have a name in common: "A;B" and "b;C" share B.
bool SharesGroup(std::string_view groups, std::string_view maskGroups) {
    auto each = [](std::string_view list, auto&& fn) {
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find(';', start), list.size());
            // Empty pieces, as in "A;;B", are skipped and so never match each other.
            if (end > start && fn(list.substr(start, end - start))) return true;
            start = end + 1;
        }
        return false;
    };
    return each(maskGroups, [&](std::string_view m) {
        return each(groups, [&](std::string_view g) { return EqualsIgnoreCase(g, m); });
    });
}

}  // namespace

// A mask with all these fields empty matches every binding.
bool InputBinding::Matches(const InputBinding& mask) const {
    if (!mask.effectivePath().empty() && !EqualsIgnoreCase(mask.effectivePath(), effectivePath()))
        return false;
    if (!mask.groups.empty() && !SharesGroup(groups, mask.groups)) return false;
    if (!mask.id.empty() && !EqualsIgnoreCase(mask.id, id)) return false;
    if (!mask.name.empty() && !EqualsIgnoreCase(mask.name, name)) return false;
    if (!mask.action.empty() && !EqualsIgnoreCase(mask.action, action)) return false;
    return true;
}

}  // namespace eng
