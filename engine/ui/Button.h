#pragma once
// Button: a selectable that raises onClick when it is clicked (press and release on it with the same
// pointer) or submitted (the selection's submit press).

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    ENG_COMPONENT(Button)

    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;

    Button() = default;
    Button(const Button& other) : Selectable(other) {}
};

}  // namespace eng
