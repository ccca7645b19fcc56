// Whole-program runs of the boat: held thrust drives it along its forward axis, and once released it comes to
// rest.

#include "ScenarioSupport.h"

#include <cmath>

namespace {

class BoatDriveTest : public scenario::ScenarioTest {
protected:
    // The boat's position and its BoatScript fields after `frames` frames of the script.
    bool RunBoat(int frames, const std::vector<std::string>& script, nlohmann::json& object) {
        const nlohmann::json state = RunAndDump(frames, WriteScript(script));
        const nlohmann::json* boat = FindObject(state, "Boat");
        if (!boat) {
            ADD_FAILURE() << "no Boat in the state dump";
            return false;
        }
        object = *boat;
        return true;
    }
};

TEST_F(BoatDriveTest, HeldThrustMovesTheBoatForwardAndReleaseStopsIt) {
    nlohmann::json start;
    ASSERT_TRUE(RunBoat(5, {}, start));
    nlohmann::json driving;
    ASSERT_TRUE(RunBoat(110, {R"({"frame":10,"key":"w","down":true})"}, driving));
    nlohmann::json stopped;
    ASSERT_TRUE(RunBoat(
        500, {R"({"frame":10,"key":"w","down":true})", R"({"frame":110,"key":"w","down":false})"}, stopped));

    const auto p0 = start["position"];
    const auto p1 = driving["position"];
    const auto p2 = stopped["position"];
    // The boat faces north (+Z): it moves along z and not sideways.
    EXPECT_GT(p1[2].get<double>() - p0[2].get<double>(), 2.0);
    EXPECT_NEAR(p1[0].get<double>(), p0[0].get<double>(), 0.05);
    EXPECT_NEAR(p1[1].get<double>(), p0[1].get<double>(), 1e-3);
    const nlohmann::json* drivingFields = FindFields(driving, "BoatScript");
    ASSERT_NE(drivingFields, nullptr);
    EXPECT_GT((*drivingFields)["speed"].get<double>(), 3.0);

    const nlohmann::json* stoppedFields = FindFields(stopped, "BoatScript");
    ASSERT_NE(stoppedFields, nullptr);
    EXPECT_EQ((*stoppedFields)["speed"].get<double>(), 0.0);
    EXPECT_GT(p2[2].get<double>(), p1[2].get<double>());  // it coasted on a little after release
}

}  // namespace
