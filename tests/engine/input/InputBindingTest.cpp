/*
 * Pins two rules of InputBinding: which path takes effect once an override is present, and how one
 * binding filters another when it is used as a mask. The mask rows all run against one binding, so
 * a failing row points straight at the mask field it sets.
 */
#include "engine/input/InputBinding.h"

#include <gtest/gtest.h>

namespace {

using eng::InputBinding;

TEST(InputBindingTest, EffectivePathIsTheOverrideWhenSet) {
    InputBinding b;
    b.path = "<Keyboard>/e";
    EXPECT_EQ(b.effectivePath(), "<Keyboard>/e");
    EXPECT_FALSE(b.hasOverrides());
    b.overridePath = "<Keyboard>/q";
    EXPECT_EQ(b.effectivePath(), "<Keyboard>/q");
    EXPECT_TRUE(b.hasOverrides());
}

TEST(InputBindingTest, MasksMatchOnTheFieldsTheySet) {
    InputBinding b;
    b.path = "<Gamepad>/buttonSouth";
    b.groups = "Gamepad;Touch";
    b.action = "Upgrade";
    b.id = "id-1";
    struct Case {
        InputBinding mask;
        bool matches;
    };
    auto mask = [](const char* path, const char* groups, const char* action) {
        InputBinding m;
        m.path = path;
        m.groups = groups;
        m.action = action;
        return m;
    };
    // An empty mask field asks for nothing, so the empty mask matches. Paths and actions compare
    // without regard to case. Groups are semicolon lists where one shared entry is enough:
    // "Keyboard;Gamepad" matches "Gamepad;Touch" through Gamepad.
    const Case cases[] = {
        {mask("", "", ""), true},
        {mask("<gamepad>/buttonsouth", "", ""), true},
        {mask("<Gamepad>/buttonNorth", "", ""), false},
        {mask("", "Touch", ""), true},
        {mask("", "Keyboard;Gamepad", ""), true},
        {mask("", "Keyboard", ""), false},
        {mask("", "", "upgrade"), true},
        {mask("", "", "Spray"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.Matches(c.mask), c.matches)
            << c.mask.path << "|" << c.mask.groups << "|" << c.mask.action;
    }
}

}  // namespace
