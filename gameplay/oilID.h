#pragma once
// The area a collectable waste object (plastic, oil object, land oil) belongs to. Waste without one counts
// as area -1 where the game allows it.

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace eng {
class GameObject;
}

class oilID : public eng::Component {
    ENG_COMPONENT(oilID)
public:
    // Area index 0-7.
    int id = 0;

    // The object's area, or -1 when it carries no oilID.
    static int AreaOf(const eng::GameObject& object);

    void Fields(eng::FieldVisitor& visitor) override;
};
