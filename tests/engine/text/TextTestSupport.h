#pragma once
// Shared by the text tests: the system font, loaded once.

#include "engine/text/Font.h"

#include <gtest/gtest.h>

#include <memory>

namespace texttest {

inline std::shared_ptr<eng::Font> TestFont() {
    static std::shared_ptr<eng::Font> font = eng::Font::LoadOrThrow(eng::Font::kDefaultFontPath, 32);
    return font;
}

}  // namespace texttest
