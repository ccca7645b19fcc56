// Whole-program run of a delivery: the boat takes oil from the first area's slick, sails back onto the
// delivery point and the tank turns into coins.

#include "ScenarioSupport.h"

namespace {

class DeliveryTest : public scenario::ScenarioTest {
protected:
    // Up the harbour lane through the first area's slick until the tank is full and the bow meets the first
    // gate, then straight back in reverse until the sea wall stops the boat in the delivery berth.
    std::vector<std::string> Route() const {
        return {
            R"({"frame":10,"key":"w","down":true})",
            R"({"frame":380,"key":"w","down":false})",
            R"({"frame":390,"key":"s","down":true})",
            R"({"frame":900,"key":"s","down":false})",
        };
    }
    static double Static(const nlohmann::json& state, const char* name) {
        return state["statics"]["UpgradeStation"][name].get<double>();
    }
};

TEST_F(DeliveryTest, ATankOfOilDeliveredBecomesCoins) {
    const nlohmann::json collecting = RunAndDump(230, WriteScript(Route()));
    ASSERT_TRUE(collecting.contains("statics"));
    ASSERT_NE(FindObject(collecting, "Delivery Point"), nullptr) << "SampleScene has no delivery point";
    const double collected = Static(collecting, "oil");
    EXPECT_GT(collected, 0.0) << "the route misses the first oil patch";
    EXPECT_EQ(Static(collecting, "coins"), 0.0);

    const nlohmann::json delivered = RunAndDump(950, WriteScript(Route()));
    // A full tank pays its twenty coins.
    EXPECT_GE(Static(delivered, "coins"), collected);
    EXPECT_GE(Static(delivered, "coins"), Static(delivered, "maxOil"));
    EXPECT_EQ(Static(delivered, "oil"), 0.0);
    const nlohmann::json* boat = FindObject(delivered, "Boat");
    ASSERT_NE(boat, nullptr);
    const nlohmann::json* delivery = FindFields(*boat, "DeliveryScript");
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ((*delivery)["upgradeManager"], "Tank Station");
}

}  // namespace
