/*
 * Checks the naming of keys in both directions: from a key to its path name and its label, and
 * from a path name back to the key. Key::None is the answer for a name that is not found, so
 * callers need no separate error result.
 */
#include "engine/input/Key.h"

#include <gtest/gtest.h>

namespace {

using eng::Key;

TEST(KeyTest, EveryKeyHasAUniquePathNameThatReadsBack) {
    // Reading back also proves the names unique: if two keys shared a name, the lookup could
    // return just one of them and the other would fail here.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const auto key = static_cast<Key>(k);
        const std::string name(eng::KeyPathName(key));
        ASSERT_FALSE(name.empty()) << k;
        EXPECT_EQ(eng::KeyFromPathName(name), key) << name;
        EXPECT_FALSE(eng::KeyDisplayName(key).empty()) << name;
    }
}

TEST(KeyTest, NamesAsBindingPathsSpellThem) {
    struct Case {
        const char* path;
        Key key;
        const char* display;
    };
    const Case cases[] = {
        {"e", Key::E, "E"},
        {"space", Key::Space, "Space"},
        {"escape", Key::Escape, "Escape"},
        {"backspace", Key::Backspace, "Backspace"},
        {"enter", Key::Enter, "Enter"},
        {"upArrow", Key::UpArrow, "Up Arrow"},
        {"downArrow", Key::DownArrow, "Down Arrow"},
        {"leftShift", Key::LeftShift, "Left Shift"},
        {"1", Key::Digit1, "1"},
        {"0", Key::Digit0, "0"},
        {"f12", Key::F12, "F12"},
        {"numpad5", Key::Numpad5, "Numpad 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::KeyFromPathName(c.path), c.key) << c.path;
        EXPECT_EQ(eng::KeyPathName(c.key), c.path);
        EXPECT_EQ(eng::KeyDisplayName(c.key), c.display);
    }
}

TEST(KeyTest, LookupIgnoresCaseAndRejectsUnknownNames) {
    EXPECT_EQ(eng::KeyFromPathName("UPARROW"), Key::UpArrow);
    EXPECT_EQ(eng::KeyFromPathName("W"), Key::W);
    EXPECT_EQ(eng::KeyFromPathName(""), Key::None);
    EXPECT_EQ(eng::KeyFromPathName("ww"), Key::None);
    EXPECT_EQ(eng::KeyPathName(Key::None), "");
    // Count lies one past the last key, so the name lookup has to check its range and answer with
    // an empty name.
    EXPECT_EQ(eng::KeyPathName(Key::Count), "");
}

}  // namespace
