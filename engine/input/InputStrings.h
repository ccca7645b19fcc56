#pragma once
// Text comparison shared by the input module: action, map, layout and control names match whatever their
// case.

#include <cctype>
#include <cstddef>
#include <string_view>

namespace eng {

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace eng
