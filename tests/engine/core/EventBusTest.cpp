/*
 * Exercises an event bus that sends an event to the listeners subscribed for its type, the newest
 * first. Listeners are lambdas, removed by token, or an object with a member function, removed by
 * naming the same pair again. The bus is static and outlives a test while the listeners refer to
 * its locals, so the fixture clears the bus before and after.
 */
#include "engine/core/EventBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

struct Ping {
    int value = 0;
};
struct Pong {};

struct Music {
    // Borrowed from the test body; it must outlive the subscription.
    std::vector<std::string>* log;
    void OnPing(const Ping& p) { log->push_back("music " + std::to_string(p.value)); }
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { eng::EventBus::ClearAllSubscribers(); }
    void TearDown() override { eng::EventBus::ClearAllSubscribers(); }
};

TEST_F(EventBusTest, RaiseCallsTheLastRegisteredFirst) {
    std::vector<std::string> log;
    Music music{&log};
    eng::EventBus::Subscribe<Ping>([&](const Ping& p) { log.push_back("first " + std::to_string(p.value)); });
    eng::EventBus::Subscribe(&music, &Music::OnPing);
    eng::EventBus::Subscribe<Ping>([&](const Ping&) { log.push_back("third"); });
    // Listens for another type, so raising a Ping must not reach it.
    eng::EventBus::Subscribe<Pong>([&](const Pong&) { log.push_back("pong"); });
    eng::EventBus::Raise(Ping{4});
    EXPECT_THAT(log, ElementsAre("third", "music 4", "first 4"));
}

TEST_F(EventBusTest, UnsubscribeByTokenOrMemberAndClearAll) {
    std::vector<std::string> log;
    Music music{&log};
    const auto token = eng::EventBus::Subscribe<Ping>([&](const Ping&) { log.push_back("lambda"); });
    eng::EventBus::Subscribe(&music, &Music::OnPing);
    eng::EventBus::Unsubscribe<Ping>(token);
    eng::EventBus::Raise(Ping{1});
    eng::EventBus::Unsubscribe(&music, &Music::OnPing);
    eng::EventBus::Raise(Ping{2});
    EXPECT_THAT(log, ElementsAre("music 1"));
    eng::EventBus::Subscribe(&music, &Music::OnPing);
    eng::EventBus::Subscribe<Pong>([&](const Pong&) { log.push_back("pong"); });
    eng::EventBus::ClearAllSubscribers();
    eng::EventBus::Raise(Ping{3});
    eng::EventBus::Raise(Pong{});
    // Still the single entry from the first raise; the raises after clearing added nothing.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(eng::EventBus::ListenerCount<Ping>(), 0u);
}

TEST_F(EventBusTest, ListenersMayUnsubscribeDuringARaise) {
    std::vector<std::string> log;
    // Declared ahead of the lambdas so that the second one can capture it by reference.
    eng::EventToken first = 0;
    first = eng::EventBus::Subscribe<Ping>([&](const Ping&) { log.push_back("first"); });
    eng::EventBus::Subscribe<Ping>([&](const Ping&) {
        log.push_back("second");
        // The newest listener runs first, so the older one is still waiting for its turn when it
        // is removed.
        eng::EventBus::Unsubscribe<Ping>(first);  // not called any more in this raise
    });
    eng::EventBus::Raise(Ping{});
    EXPECT_THAT(log, ElementsAre("second"));
}

}  // namespace
