/*
 * Checks that a reference looks its action up by path or id when asked, in the asset it was given
 * or else in the current default asset. The same reference therefore yields null, then an action,
 * then null again as the default asset is set and destroyed.
 */
#include "engine/input/InputActionReference.h"

#include "engine/input/InputActionAsset.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;

constexpr const char* kAsset = R"({"maps": [{"name": "Player", "actions": [{"name": "Thrust", "id": "t-1"},
  {"name": "Pause", "id": "p-1"}]}]})";

class InputActionReferenceTest : public inputtest::InputFixture {};

TEST_F(InputActionReferenceTest, ResolvesInItsAssetOrTheDefaultOne) {
    auto shared = InputActionAsset::FromJson(kAsset);
    auto other = InputActionAsset::FromJson(kAsset);
    const InputActionReference byName("Player/Thrust");
    const InputActionReference byId("t-1");
    const InputActionReference elsewhere("Player/Thrust", other.get());
    EXPECT_EQ(byName.action(), nullptr);  // no default asset yet
    InputActionReference::SetDefaultAsset(shared.get());
    EXPECT_EQ(byName.action(), shared->FindAction("Thrust"));
    // One reference holds a path and the other an id; they are equal because both lead to the same
    // action object.
    EXPECT_TRUE(byName.SameAction(byId));
    EXPECT_FALSE(byName.SameAction(elsewhere));  // same name, another asset's action
    EXPECT_TRUE(elsewhere.Refers(other->FindAction("Thrust")));
    EXPECT_FALSE(byName.SameAction(InputActionReference("Player/Pause")));
    // Equal text is not enough: two references that find no action do not count as the same.
    EXPECT_FALSE(InputActionReference("Player/Nope").SameAction(InputActionReference("Player/Nope")));
    EXPECT_TRUE(InputActionReference().empty());
    EXPECT_EQ(InputActionReference().action(), nullptr);
    shared.reset();  // a destroyed default asset is forgotten
    EXPECT_EQ(InputActionReference::DefaultAsset(), nullptr);
    EXPECT_EQ(byName.action(), nullptr);
}

}  // namespace
