#include "engine/ui/EventSystem.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Records every pointer event an object receives, in order.
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
    ENG_COMPONENT(Recorder)
    std::vector<std::string> events;
    void OnPointerEnter(PointerEventData& d) override { events.push_back("enter" + Id(d)); }
    void OnPointerExit(PointerEventData& d) override { events.push_back("exit" + Id(d)); }
    void OnPointerDown(PointerEventData& d) override { events.push_back("down" + Id(d)); }
    void OnPointerUp(PointerEventData& d) override { events.push_back("up" + Id(d)); }
    void OnPointerClick(PointerEventData& d) override { events.push_back("click" + Id(d)); }

private:
    static std::string Id(const PointerEventData& d) { return std::to_string(d.pointerId); }
};

class EventSystemTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // A button of 100 x 50 pixels centred at (x, y) on the 800 x 600 canvas.
    Button* MakeButton(const char* name, float x, float y) {
        RectTransform* rt = MakeRect(name);
        rt->anchoredPosition = {x - 400.0f, y - 300.0f};
        rt->sizeDelta = {100.0f, 50.0f};
        rt->gameObject()->AddComponent<Image>();
        auto* button = rt->gameObject()->AddComponent<Button>();
        clicks[name] = 0;
        button->onClick += [this, name] { ++clicks[name]; };
        return button;
    }
    void Touch(int id, PointerEvent::Type type, float x, float y) {
        PointerEvent e;
        e.type = type;
        e.pointerId = id;
        e.isTouch = true;
        e.x = x;
        e.y = y;
        system->ProcessPointerEvent(e);
    }
    void Mouse(PointerEvent::Type type, float x, float y) {
        PointerEvent e;
        e.type = type;
        e.pointerId = PointerEvent::kMousePointerId;
        e.x = x;
        e.y = y;
        system->ProcessPointerEvent(e);
    }

    EventSystem* system = nullptr;
    std::map<std::string, int> clicks;
};

// Two fingers at once: each press belongs to the button it started on. A finger that slides off its button
// and lifts elsewhere releases its own button without a click; the other finger's tap clicks its button.
TEST_F(EventSystemTest, EachTouchIsCapturedByTheControlItPressed) {
    Button* a = MakeButton("A", 200, 300);
    Button* b = MakeButton("B", 600, 300);
    auto* recA = a->gameObject()->AddComponent<Recorder>();
    auto* recB = b->gameObject()->AddComponent<Recorder>();

    Touch(0, PointerEvent::Type::Down, 200, 300);
    Touch(1, PointerEvent::Type::Down, 600, 300);
    EXPECT_TRUE(a->isPointerDown());
    EXPECT_TRUE(b->isPointerDown());
    Touch(0, PointerEvent::Type::Move, 610, 310);  // finger 0 slides over B
    EXPECT_TRUE(a->isPointerDown());
    EXPECT_EQ(system->pointerData(0)->pointerPress.get(), a->gameObject());
    Touch(0, PointerEvent::Type::Up, 610, 310);
    EXPECT_EQ(clicks["A"], 0);
    EXPECT_EQ(clicks["B"], 0);
    EXPECT_FALSE(a->isPointerDown());
    EXPECT_TRUE(b->isPointerDown());  // still held by finger 1
    Touch(1, PointerEvent::Type::Up, 600, 300);
    EXPECT_EQ(clicks["B"], 1);
    EXPECT_EQ(recA->events, (std::vector<std::string>{"enter0", "down0", "exit0", "up0"}));
    EXPECT_EQ(recB->events,
              (std::vector<std::string>{"enter1", "down1", "enter0", "exit0", "up1", "click1", "exit1"}));
    // Lifted fingers are forgotten; ids are never -1.
    EXPECT_EQ(system->pointerData(0), nullptr);
}

// The mouse hovers without pressing; hover and selection are readable; a press outside deselects.
TEST_F(EventSystemTest, MouseHoverAndSelectionAreExposed) {
    Button* a = MakeButton("A", 200, 300);
    Mouse(PointerEvent::Type::Move, 210, 290);
    EXPECT_EQ(system->hoveredGameObject(), a->gameObject());
    EXPECT_TRUE(system->IsPointerOverGameObject());
    EXPECT_TRUE(a->isPointerInside());
    Mouse(PointerEvent::Type::Down, 210, 290);
    Mouse(PointerEvent::Type::Up, 210, 290);
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_EQ(system->currentSelectedGameObject(), a->gameObject());
    EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Selected);
    Mouse(PointerEvent::Type::Move, 700, 50);
    EXPECT_FALSE(system->IsPointerOverGameObject());
    EXPECT_FALSE(a->isPointerInside());
    Mouse(PointerEvent::Type::Down, 700, 50);
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    // A group that does not block raycasts lets the pointer through; a non-interactable one keeps the
    // button from clicking.
    auto* group = a->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(EventSystem::Raycast({200, 300}), nullptr);
    group->blocksRaycasts = true;
    group->interactable = false;
    Mouse(PointerEvent::Type::Up, 700, 50);
    Mouse(PointerEvent::Type::Down, 200, 300);
    Mouse(PointerEvent::Type::Up, 200, 300);
    EXPECT_EQ(clicks["A"], 1);
}

// A control selected while its object is inactive shows as selected once it is activated.
TEST_F(EventSystemTest, AControlSelectedWhileInactiveIsSelectedWhenItAppears) {
    Button* a = MakeButton("A", 200, 300);
    a->gameObject()->SetActive(false);
    system->SetSelectedGameObject(a->gameObject());
    EXPECT_FALSE(a->hasSelection());
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(a->hasSelection());
    EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Selected);
}

// Navigation in a 2 x 2 grid goes to the neighbour that lies that way; explicit links win; a
// non-interactable neighbour is passed over; submit presses the selection.
TEST_F(EventSystemTest, NavigationMovesTheSelectionByDirection) {
    Button* tl = MakeButton("TL", 200, 450);
    Button* tr = MakeButton("TR", 600, 450);
    Button* bl = MakeButton("BL", 200, 150);
    Button* br = MakeButton("BR", 600, 150);
    system->firstSelectedGameObject = tl->gameObject();
    system->Move(MoveDirection::Down);  // nothing selected: the first selectable is taken
    EXPECT_EQ(system->currentSelectedGameObject(), tl->gameObject());
    const struct {
        MoveDirection dir;
        Button* expected;
    } steps[] = {{MoveDirection::Right, tr}, {MoveDirection::Down, br}, {MoveDirection::Left, bl},
                 {MoveDirection::Up, tl},    {MoveDirection::Up, tl},   {MoveDirection::Left, tl}};
    for (const auto& step : steps) {
        system->Move(step.dir);
        EXPECT_EQ(system->currentSelectedGameObject(), step.expected->gameObject());
    }
    tr->interactable = false;
    system->Move(MoveDirection::Right);  // TR is off: BR is the only one to the right
    EXPECT_EQ(system->currentSelectedGameObject(), br->gameObject());
    br->navigation.mode = Navigation::Mode::Explicit;
    br->navigation.selectOnDown = tl;
    system->Move(MoveDirection::Down);
    EXPECT_EQ(system->currentSelectedGameObject(), tl->gameObject());
    system->Submit();
    EXPECT_EQ(clicks["TL"], 1);
}

// A slider follows a drag along its track; navigation steps its value.
TEST_F(EventSystemTest, ASliderFollowsADragAndNavigation) {
    RectTransform* rt = MakeRect("Slider");
    rt->sizeDelta = {200.0f, 20.0f};  // x 300..500
    rt->gameObject()->AddComponent<Image>();
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    RectTransform* fill = MakeRect("Fill", rt);
    slider->fillRect = fill;
    std::vector<float> changes;
    slider->onValueChanged += [&](float v) { changes.push_back(v); };
    Touch(3, PointerEvent::Type::Down, 350, 300);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    Touch(3, PointerEvent::Type::Move, 450, 305);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    Touch(3, PointerEvent::Type::Move, 900, 305);  // beyond the track
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    Touch(3, PointerEvent::Type::Up, 900, 305);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(fill->anchorMax, Vector2(1.0f, 1.0f));
    system->Move(MoveDirection::Left);
    EXPECT_NEAR(slider->value(), 0.9f, 1e-6f);
    EXPECT_NEAR(fill->anchorMax.x, 0.9f, 1e-6f);
}

}  // namespace
