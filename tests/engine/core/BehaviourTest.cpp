#include "engine/core/Behaviour.h"

#include "CoreTestSupport.h"

#include <gmock/gmock.h>

using coretest::CoreTest;
using ::testing::ElementsAre;

namespace {

class Station : public eng::Behaviour {
    ENG_COMPONENT(Station)
    void DecreaseOil() { ++ticks; }
    void ResetInOil() { ++resets; }
    std::function<void()> FindMethod(std::string_view name) override {
        if (name == "DecreaseOil") return [this] { DecreaseOil(); };
        if (name == "ResetInOil") return [this] { ResetInOil(); };
        return Behaviour::FindMethod(name);
    }
    int ticks = 0;
    int resets = 0;
};

class Marker : public eng::Behaviour {
    ENG_COMPONENT(Marker)
    void Update() override { order->push_back("update"); }
    std::vector<std::string>* order = nullptr;
};

class BehaviourTest : public CoreTest {
protected:
    Station* Make() { return eng::GameObject::Create("Station")->AddComponent<Station>(); }
};

struct CatchUpCase {
    double frameTime;
    float rate;
    int frames;
    int expectedTicks;  // the first call at once, then one per rate of game time, several per frame if due
};

TEST_F(BehaviourTest, RepeatingInvokesCatchUpWithinAFrame) {
    // Scheduled at game time 0; after n frames the game time is n * frameTime and every call due by then
    // has run: floor(time / rate) + 1 of them.
    const CatchUpCase cases[] = {
        {0.02, 0.01f, 1, 3},    // 0, 0.01 and 0.02 all in the first frame
        {0.02, 0.01f, 10, 21},  // 100 calls per second of game time
        {0.02, 0.1f, 10, 3},    // 0, 0.1, 0.2
        {0.1, 0.01f, 3, 31},    // ten per frame
        {0.02, 0.03f, 3, 3},    // 0, 0.03; then 0.06 in the third frame
    };
    for (const CatchUpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " s frames, rate " << c.rate << ", " << c.frames);
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(c.frameTime);
        Station* s = Make();
        s->InvokeRepeating("DecreaseOil", 0.0f, c.rate);
        RunFrames(c.frames);
        EXPECT_EQ(s->ticks, c.expectedTicks);
    }
}

TEST_F(BehaviourTest, DelayedInvokesFireOnceAndCancelByName) {
    Station* s = Make();
    s->Invoke("ResetInOil", 0.05f);
    s->Invoke("ResetInOil", 0.05f);
    s->InvokeRepeating("DecreaseOil", 0.0f, 0.02f);
    EXPECT_TRUE(s->IsInvoking("ResetInOil"));
    RunFrames(2);  // time 0.04
    EXPECT_EQ(s->resets, 0);
    RunFrames(1);  // time 0.06
    EXPECT_EQ(s->resets, 2);
    EXPECT_FALSE(s->IsInvoking("ResetInOil"));
    const int ticks = s->ticks;
    s->CancelInvoke("DecreaseOil");
    EXPECT_FALSE(s->IsInvoking());
    RunFrames(3);
    EXPECT_EQ(s->ticks, ticks);
}

TEST_F(BehaviourTest, CancelInvokeStopsEveryInvokeOfTheBehaviourOnly) {
    Station* a = Make();
    Station* b = Make();
    a->InvokeRepeating("DecreaseOil", 0.0f, 0.02f);
    a->Invoke("ResetInOil", 0.0f);
    b->InvokeRepeating("DecreaseOil", 0.0f, 0.02f);
    a->CancelInvoke();
    RunFrames(2);
    EXPECT_EQ(a->ticks + a->resets, 0);
    EXPECT_GT(b->ticks, 0);
}

TEST_F(BehaviourTest, AnUnknownMethodLogsOneErrorAndSchedulesNothing) {
    Station* s = Make();
    s->InvokeRepeating("Missing", 0.0f, 0.01f);
    RunFrames(5);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(s->IsInvoking());
}

TEST_F(BehaviourTest, InvokesRunAfterUpdateAndDieWithTheirOwner) {
    Station* s = Make();
    std::vector<std::string> order;
    s->gameObject()->AddComponent<Marker>()->order = &order;
    s->Invoke("explicit", 0.0f, [&] { order.push_back("invoke"); });
    RunFrames(1);
    EXPECT_THAT(order, ElementsAre("update", "invoke"));
    s->InvokeRepeating("DecreaseOil", 0.0f, 0.02f);
    eng::Ref<Station> ref = s;
    eng::Object::Destroy(s->gameObject());
    RunFrames(3);  // the pending repeat must not call into the destroyed station
    EXPECT_FALSE(ref);
}

TEST_F(BehaviourTest, AThrowingInvokeIsLoggedAndKeepsRepeating) {
    Station* s = Make();
    int calls = 0;
    s->InvokeRepeating("Boom", 0.0f, 0.02f, [&] {
        ++calls;
        throw std::runtime_error("tick failed");
    });
    RunFrames(2);  // due at 0, 0.02, 0.04
    EXPECT_EQ(calls, 3);
    EXPECT_THAT(errors, ElementsAre("tick failed", "tick failed", "tick failed"));
}

}  // namespace
