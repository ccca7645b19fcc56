/*
 * Verifies that each event's static Trigger fills the type's shared record and hands it to the
 * subscribers. Handlers turn what they receive into strings in one list, whose order and text are
 * then compared with the expected sequence. The bus's subscriptions are shared state, so the
 * fixture clears them around each test.
 */
#include "common/EventRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EventRecordsTest : public ::testing::Test {
protected:
    // Clearing beforehand drops handlers left by other code; clearing afterwards matters because
    // the handlers capture a local list by reference, which must not be used once the test body
    // has ended.
    void SetUp() override { eng::EventBus::ClearAllSubscribers(); }
    void TearDown() override { eng::EventBus::ClearAllSubscribers(); }
};

TEST_F(EventRecordsTest, TriggersFillTheSharedRecordAndPublishIt) {
    std::vector<std::string> seen;
    eng::EventBus::Subscribe<VisitedLevelEvent>(
        [&](const VisitedLevelEvent& e) { seen.push_back("visited " + std::to_string(e.LevelIndex)); });
    eng::EventBus::Subscribe<ChangeMusicVolumeEvent>([&](const ChangeMusicVolumeEvent& e) {
        // The cast gives -20 without decimals, while std::to_string prints a float with six, hence
        // "1.000000" in the expected text.
        seen.push_back("volume " + std::to_string(static_cast<int>(e.Volume)) + " " +
                       std::to_string(e.TransitionDuration) + " " + (e.Force ? "forced" : "normal"));
        // The handler gets the shared record itself, not a copy, so a reference kept past the call
        // would show the next trigger's values.
        EXPECT_EQ(&e, &ChangeMusicVolumeEvent::e);
    });
    eng::EventBus::Subscribe<LockVolumeEvent>(
        [&](const LockVolumeEvent& e) { seen.push_back(e.Lock ? "locked" : "unlocked"); });
    eng::EventBus::Subscribe<ResetGameEvent>([&](const ResetGameEvent&) { seen.push_back("reset"); });
    eng::EventBus::Subscribe<StartCutsceneEvent>(
        [&](const StartCutsceneEvent&) { seen.push_back("cutscene"); });
    eng::EventBus::Subscribe<StartBossEvent>([&](const StartBossEvent&) { seen.push_back("boss"); });
    eng::EventBus::Subscribe<EndBossEvent>([&](const EndBossEvent&) { seen.push_back("boss down"); });
    eng::EventBus::Subscribe<LoadedSaveEvent>([&](const LoadedSaveEvent& e) {
        seen.push_back(std::string("loaded ") + (e.Manager ? "store" : "none") + " " +
                       std::to_string(e.Level));
    });

    VisitedLevelEvent::Trigger(3);
    // With one argument the defaults apply: a duration of 1 and no force.
    ChangeMusicVolumeEvent::Trigger(-20.0f);
    ChangeMusicVolumeEvent::Trigger(-5.0f, 0.5f, true);
    LockVolumeEvent::Trigger(true);
    ResetGameEvent::Trigger();
    StartCutsceneEvent::Trigger();
    StartBossEvent::Trigger();
    EndBossEvent::Trigger();
    // A null manager is allowed and is reported with level 0.
    LoadedSaveEvent::Trigger(nullptr);

    const std::vector<std::string> expected = {"visited 3",
                                               "volume -20 1.000000 normal",
                                               "volume -5 0.500000 forced",
                                               "locked",
                                               "reset",
                                               "cutscene",
                                               "boss",
                                               "boss down",
                                               "loaded none 0"};
    // Nothing pumps the bus in between, so this also requires delivery before the triggers return.
    EXPECT_EQ(seen, expected);
    // The record keeps its last value after publishing.
    EXPECT_EQ(VisitedLevelEvent::e.LevelIndex, 3);
}

}  // namespace
