#pragma once
// Mask: clips everything drawn below its object to its rectangle (the screen-aligned bounds of the
// rectangle's corners; nested masks intersect). The object's own graphic is drawn only when
// showMaskGraphic is set. Pointer hits outside the mask do not reach what it clips.

#include "engine/core/Behaviour.h"

namespace eng {

class Mask : public Behaviour {
    ENG_COMPONENT(Mask)

    bool showMaskGraphic = true;

    void Fields(FieldVisitor& v) override;
};

}  // namespace eng
