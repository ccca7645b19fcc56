/*
 * Checks that an index out of range in the math types is reported to the installed handler and
 * then clamped to the nearest valid element. The fixture installs Record, which collects the
 * messages in a list shared by the whole file, and removes it afterwards. The death test stands
 * outside the fixture because it needs the behaviour without a handler.
 */
#include "engine/math/MathCheck.h"

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/VectorInt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// At file level because Record is a free function with no object to write to. It has to be cleared
// before each check.
std::vector<std::string> reports;
void Record(const char* message) {
    // Stores a copy of the text, so the message pointer is not needed after the call.
    reports.emplace_back(message);
}

class MathCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        eng::SetMathCheckHandler(&Record);
    }
    // The handler is global state; leaving it set would change how later tests in the same program
    // behave.
    void TearDown() override { eng::SetMathCheckHandler(nullptr); }
};

TEST_F(MathCheckTest, AnIndexOutOfRangeIsReportedAndClampedInEveryType) {
    struct Case {
        const char* what;
        // Returning float lets the integer and byte types share one table. The lambdas refer to
        // the locals below, so they must be called within this test.
        std::function<float()> read;  // reads an index out of range
        float clamped;                // the value of the nearest valid index
        const char* message;
    };
    const eng::Vector2 v2{1, 2};
    const eng::Vector3 v3{1, 2, 3};
    const eng::Vector4 v4{1, 2, 3, 4};
    const eng::Quaternion q{1, 2, 3, 4};
    const eng::Color c{0.1f, 0.2f, 0.3f, 0.4f};
    const eng::Color32 c32{10, 20, 30, 40};
    const eng::Vector2Int i2{5, 6};
    const eng::Vector3Int i3{5, 6, 7};
    eng::Matrix4x4 m = eng::Matrix4x4::identity();
    // Identity has 1 at both its first and last element; with 9 in the last, the clamp of index 16
    // to 15 can be told from a clamp to 0.
    m(3, 3) = 9.0f;
    const Case cases[] = {
        {"Vector2 above", [&] { return v2[2]; }, 2, "vector index out of range"},
        {"Vector2 below", [&] { return v2[-1]; }, 1, "vector index out of range"},
        {"Vector3", [&] { return v3[3]; }, 3, "Vector3 index out of range"},
        {"Vector4", [&] { return v4[-5]; }, 1, "Vector4 index out of range"},
        {"Quaternion", [&] { return q[4]; }, 4, "Quaternion index out of range"},
        {"Color", [&] { return c[7]; }, 0.4f, "Color index out of range"},
        {"Color32", [&] { return static_cast<float>(c32[4]); }, 40, "Color32 index out of range"},
        {"Vector2Int", [&] { return static_cast<float>(i2[2]); }, 6, "Vector2Int index out of range"},
        {"Vector3Int", [&] { return static_cast<float>(i3[-1]); }, 5, "Vector3Int index out of range"},
        {"Matrix4x4", [&] { return m[16]; }, 9, "matrix index out of range"},
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_FLOAT_EQ(c.read(), c.clamped) << c.what;
        // Comparing the whole list also fails when one access reports twice.
        EXPECT_EQ(reports, std::vector<std::string>{c.message}) << c.what;
    }
}

TEST_F(MathCheckTest, AnIndexInRangeIsNotReported) {
    eng::Vector3 v{1, 2, 3};
    // The index operator returns a reference here, so the write must reach z and not a copy.
    v[2] = 8.0f;
    EXPECT_EQ(v.z, 8.0f);
    EXPECT_EQ(eng::CheckedIndex(0, 1, "never"), 0);
    EXPECT_TRUE(reports.empty());
}

#ifndef NDEBUG
TEST(MathCheckDeathTest, WithoutAHandlerADebugBuildAbortsWithTheMessage) {
    eng::SetMathCheckHandler(nullptr);
    const eng::Vector3 v{1, 2, 3};
    // The statement runs in a child process, whose abort does not end the test run, and the text
    // is matched against its error output. The cast discards the unused value.
    EXPECT_DEATH(static_cast<void>(v[3]), "Assertion failed: Vector3 index out of range");
}
#endif

}  // namespace
