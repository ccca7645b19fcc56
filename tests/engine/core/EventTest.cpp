/*
 * Exercises an event object that calls its handlers in the order they were added, and removes them
 * by token or by an equal object and method binding. Further tests change the handler list from
 * inside a handler and destroy an object that is still subscribed.
 */
#include "engine/core/Event.h"

#include "CoreTestSupport.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

struct Listener {
    std::vector<int>* seen;
    int id;
    // Packs handler and value into one number: id 2 receiving 5 records 205.
    void OnValue(int v) { seen->push_back(id * 100 + v); }
};

TEST(EventTest, HandlersRunInOrderAndAreRemovedByTokenOrIdentity) {
    eng::Event<int> event;
    std::vector<int> seen;
    Listener a{&seen, 1}, b{&seen, 2};
    event += eng::Bind(&a, &Listener::OnValue);
    // The += yields a token, which is what removes the lambda later, as it has no object and
    // method to match.
    const eng::EventToken lambda = event += [&](int v) { seen.push_back(v); };
    event += eng::Bind(&b, &Listener::OnValue);
    event.Raise(5);
    EXPECT_THAT(seen, ElementsAre(105, 5, 205));
    seen.clear();
    // A newly built binding matches the earlier one because object and method are the same.
    event -= eng::Bind(&a, &Listener::OnValue);
    event -= lambda;
    event -= eng::Bind(&a, &Listener::OnValue);  // absent: harmless
    event.Raise(7);
    EXPECT_THAT(seen, ElementsAre(207));
}

TEST(EventTest, UnsubscribeThenSubscribeLeavesOneHandler) {
    eng::Event<int> event;
    std::vector<int> seen;
    Listener a{&seen, 1};
    for (int i = 0; i < 3; ++i) {
        // On the first pass the event is still empty, so this removal finds nothing.
        event -= eng::Bind(&a, &Listener::OnValue);
        event += eng::Bind(&a, &Listener::OnValue);
    }
    event.Raise(1);
    EXPECT_THAT(seen, ElementsAre(101));
}

TEST(EventTest, AddingAndRemovingDuringARaiseIsSafe) {
    eng::Event<> event;
    std::vector<std::string> seen;
    eng::EventToken second = 0;
    event += [&] {
        seen.push_back("first");
        event -= second;                            // removed before its turn: skipped
        event += [&] { seen.push_back("added"); };  // waits for the next raise
    };
    second = event += [&] { seen.push_back("second"); };
    event.Raise();
    EXPECT_THAT(seen, ElementsAre("first"));
    seen.clear();
    // The first handler adds another handler in this raise too, but that one waits again, so
    // "added" appears once.
    event.Raise();
    EXPECT_THAT(seen, ElementsAre("first", "added"));
}

class Handler : public eng::Behaviour {
    ENG_COMPONENT(Handler)
    void OnPing() { ++pings; }
    int pings = 0;
};

class EventObjectTest : public coretest::CoreTest {};

TEST_F(EventObjectTest, HandlersOnDestroyedObjectsAreSkipped) {
    eng::Event<> event;
    auto* h = eng::GameObject::Create("H")->AddComponent<Handler>();
    event += eng::Bind(h, &Handler::OnPing);
    event.Raise();
    EXPECT_EQ(h->pings, 1);
    // Destroys the handler at once while the event still holds its binding. From here h dangles
    // and must not be used.
    eng::Object::DestroyImmediate(h->gameObject());
    event.Raise();  // must not touch the destroyed handler
    RunFrames(1);
}

}  // namespace
