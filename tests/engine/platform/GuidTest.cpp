/*
 * Checks a thousand generated GUIDs for text form and repeats.
 */
#include "engine/platform/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(GuidTest, TextIsLowerCaseVersion4AndUnique) {
    // The literal 4 is the version; [89ab] means top variant bits 10.
    const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string guid = eng::NewGuidText();
        ASSERT_EQ(guid.size(), 36u);
        ASSERT_TRUE(std::regex_match(guid, shape)) << guid;
        // The set drops duplicates, so one repeat leaves 999.
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}
