#include "engine/core/ScratchLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A borrower inside another gets a list of its own, both start empty, and a list handed back is lent
// again, storage and all, to the next borrower at that level.
TEST(ScratchListsTest, NestedLeasesGetTheirOwnListsAndReuseThemAfterwards) {
    eng::ScratchLists<int> lists;
    const int* outerStorage = nullptr;
    {
        eng::ScratchLists<int>::Lease outer(lists);
        outer.list().assign({1, 2, 3});
        outerStorage = outer.list().data();
        {
            eng::ScratchLists<int>::Lease inner(lists);
            EXPECT_TRUE(inner.list().empty());
            EXPECT_NE(&inner.list(), &outer.list());
            inner.list().assign(64, 7);
            // A third level while the outer lists grew: the first two stay where they are.
            eng::ScratchLists<int>::Lease third(lists);
            third.list().push_back(9);
        }
        EXPECT_EQ(outer.list(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(outer.list().data(), outerStorage);
    }
    EXPECT_EQ(lists.listCount(), 3u);
    eng::ScratchLists<int>::Lease again(lists);
    EXPECT_TRUE(again.list().empty());
    EXPECT_GE(again.list().capacity(), 3u);
    EXPECT_EQ(lists.listCount(), 3u);
}

}  // namespace
