#include "gameplay/FullCleanChecker.h"

#include "OilGridTestSupport.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class FullCleanCheckerTest : public oiltest::WorldTest {};

TEST_F(FullCleanCheckerTest, AllEightAreasExistBeforeAnyInventory) {
    FullCleanChecker checker;
    for (int area = 0; area < 8; ++area) {
        EXPECT_FALSE(checker.area(area).checkQueued);
        EXPECT_TRUE(checker.area(area).gridOil.empty());
    }
    EXPECT_EQ(checker.checkTime(), std::numeric_limits<float>::max());
    checker.QueueCheck(7);  // never meets a missing entry
    EXPECT_TRUE(checker.area(7).checkQueued);
}

TEST_F(FullCleanCheckerTest, ReportsShareOneTimeThatEachNewReportPostpones) {
    auto* checker = eng::GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();
    EXPECT_EQ(FullCleanChecker::instance.get(), checker);
    eng::PlayerLoop::RunFrame();
    checker->QueueCheck(2);
    const float first = checker->checkTime();
    EXPECT_FLOAT_EQ(first, eng::Time::time() + 0.5f);
    for (int frame = 0; frame < 10; ++frame) eng::PlayerLoop::RunFrame();
    checker->QueueCheck(5);
    EXPECT_GT(checker->checkTime(), first);
    EXPECT_FLOAT_EQ(checker->checkTime(), eng::Time::time() + 0.5f);
    EXPECT_TRUE(checker->area(2).checkQueued);
    EXPECT_TRUE(checker->area(5).checkQueued);
}

TEST_F(FullCleanCheckerTest, IndicesOutsideTheAreasAreIgnored) {
    FullCleanChecker checker;
    for (int index : {-1, 8, 100}) checker.QueueCheck(index);
    EXPECT_EQ(checker.checkTime(), std::numeric_limits<float>::max());
    for (int area = 0; area < 8; ++area) EXPECT_FALSE(checker.area(area).checkQueued);
}

}  // namespace
