/*
 * Checks the stored text form of index and cell lists, and the readers that turn it back into
 * values. The writers put a comma after each value, so a complete cell list splits into pieces of
 * which the last is empty. The strict cell reader throws at a bad piece, while the two skipping
 * overloads keep the good cells and report the rest, one with plain messages and one through a
 * RepeatedMessages counter. Dropping repeats and grouping digits are tested apart, on plain
 * values.
 */
#include "shell/SaveListText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Vector2Int;

TEST(SaveListTextTest, IndexListsEndEveryValueWithAComma) {
    EXPECT_EQ(savelist::IntListString({3, 5, 7}), "3,5,7,");
    EXPECT_EQ(savelist::IntListString({-1, 0}), "-1,0,");
    EXPECT_EQ(savelist::IntListString({}), "");
}

TEST(SaveListTextTest, CellListsWriteXSemicolonYComma) {
    EXPECT_EQ(savelist::CellListString({{4, 9}, {5, 9}}), "4;9,5;9,");
    EXPECT_EQ(savelist::CellListString({{-3, 12}}), "-3;12,");
    EXPECT_EQ(savelist::CellListString({}), "");
}

TEST(SaveListTextTest, IndexListReaderDropsWhatDoesNotRead) {
    // The last piece is read even without its comma, as +6 shows, unlike in a cell list. 1.5 is
    // dropped rather than cut to 1, and 99999999999 is dropped because a 32-bit int cannot hold
    // it.
    struct Case {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        {"", {}},
        {"3,5,7,", {3, 5, 7}},
        {"3,x,,7,", {3, 7}},
        {" 4 ,-2,+6", {4, -2, 6}},
        {"1.5,99999999999,12,", {12}},
    };
    for (const Case& c : cases) EXPECT_EQ(savelist::ParseIntListString(c.text), c.expected) << c.text;
}

TEST(SaveListTextTest, CellListsReadBack) {
    // (4, 9) stands here twice on purpose: reading keeps repeats and order, and DropRepeats is a
    // separate step.
    const std::vector<Vector2Int> cells = {{4, 9}, {5, 9}, {-1, 0}, {4, 9}};
    EXPECT_EQ(savelist::ParseCellListString(savelist::CellListString(cells)), cells);
    EXPECT_TRUE(savelist::ParseCellListString("").empty());
}

TEST(SaveListTextTest, MalformedCellListsRaiseTheirMessages) {
    // An empty piece still yields one empty value when split at the semicolon, hence "Was 1
    // instead" for the gap between two commas.
    struct Case {
        const char* text;
        bool indexError;
        std::string message;
    } cases[] = {
        {"4;9,5;9", false, "Last split of save string is not empty as expected."},
        {"4;9;1,", true,
         "Expected 2 values on Vector2Int parse. Was 3 instead. Full string: '4;9;1,', Current split: "
         "'4;9;1'."},
        {"4;a,", false, "Failed parsing Vector2Int!"},
        {"4;9,,5;9,", true,
         "Expected 2 values on Vector2Int parse. Was 1 instead. Full string: '4;9,,5;9,', Current split: "
         "''."},
    };
    for (const Case& c : cases) {
        try {
            savelist::ParseCellListString(c.text);
            // Reached only if the reader returned normally; without it a reader that accepts bad
            // text would pass.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const CellListIndexError& e) {
            EXPECT_TRUE(c.indexError) << c.text;
            EXPECT_EQ(e.what(), c.message);
        } catch (const CellListFormatError& e) {
            EXPECT_FALSE(c.indexError) << c.text;
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(SaveListTextTest, TheSkippingReaderKeepsTheGoodCellsAroundABadPiece) {
    std::vector<std::string> problems;
    // Pieces in order: 4;9 kept, x;1 not a number, an empty one, 5;9 kept, 7;7;7 too long, 6;2
    // kept. The final 3;3 has no comma after it, so it is reported and not kept.
    const auto cells = savelist::ParseCellListStringSkippingBad("4;9,x;1,,5;9,7;7;7,6;2,3;3", &problems);
    EXPECT_EQ(cells, (std::vector<Vector2Int>{{4, 9}, {5, 9}, {6, 2}}));
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0], "Failed parsing Vector2Int!");
    EXPECT_NE(problems[1].find("Was 1 instead"), std::string::npos);
    EXPECT_NE(problems[2].find("Was 3 instead"), std::string::npos);
    EXPECT_EQ(problems[3], "Last split of save string is not empty as expected.");
}

// The logging walk keeps every good cell but the messages of only the first three bad pieces, each cut
// short when the list is long, and counts the rest.
TEST(SaveListTextTest, TheLoggingReaderShowsAFewShortMessagesAndCountsTheRest) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "1;2;3,";  // every piece has three values
    text += "7;8,";
    savelist::RepeatedMessages messages;
    std::vector<std::string> shown;
    const auto cells = savelist::ParseCellListStringSkippingBad(text, messages, shown);
    EXPECT_EQ(cells, (std::vector<Vector2Int>{{7, 8}}));
    ASSERT_EQ(shown.size(), savelist::RepeatedMessages::kShown);
    EXPECT_EQ(messages.total(), 1000u);
    // 1000 bad pieces less the three shown.
    EXPECT_EQ(messages.hidden(), 997u);
    EXPECT_EQ(messages.MoreText(), "\u2026 and 997 more");
    for (const std::string& m : shown) {
        EXPECT_NE(m.find("Was 3 instead"), std::string::npos) << m;
        // The length quoted is that of the full text: 1000 pieces of 6 characters plus the 4 of
        // "7;8,".
        EXPECT_NE(m.find("(6,004 characters)"), std::string::npos) << m;
        EXPECT_LT(m.size(), 300u);
    }
    savelist::RepeatedMessages none;
    EXPECT_EQ(none.MoreText(), "");
}

TEST(SaveListTextTest, RepeatsAreDroppedKeepingTheFirstOfEachInPlace) {
    std::vector<int> values = {3, 5, 3, -1, 5, 7, -1, 0};
    EXPECT_EQ(savelist::DropRepeats(values), 3u);
    EXPECT_EQ(values, (std::vector<int>{3, 5, -1, 7, 0}));

    // Swapped coordinates and changed signs make different cells, so only the second (1, 2) and
    // the second (-1, 2) go.
    std::vector<Vector2Int> cells = {{1, 2}, {2, 1}, {1, 2}, {-1, 2}, {1, -2}, {-1, 2}};
    EXPECT_EQ(savelist::DropRepeats(cells), 2u);
    EXPECT_EQ(cells, (std::vector<Vector2Int>{{1, 2}, {2, 1}, {-1, 2}, {1, -2}}));

    std::vector<Vector2Int> many(200000, Vector2Int{4, 9});
    EXPECT_EQ(savelist::DropRepeats(many), 199999u);
    EXPECT_EQ(many.size(), 1u);
}

TEST(SaveListTextTest, CountsAreGroupedByThousands) {
    EXPECT_EQ(savelist::GroupedCount(0), "0");
    EXPECT_EQ(savelist::GroupedCount(999), "999");
    EXPECT_EQ(savelist::GroupedCount(1000), "1,000");
    EXPECT_EQ(savelist::GroupedCount(1312000), "1,312,000");
}

}  // namespace
