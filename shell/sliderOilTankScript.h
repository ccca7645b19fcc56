#pragma once
// sliderOilTankScript: the oil-tank gauge. Its image's fill follows the slider the game writes: fill =
// 1.5 - slider value, so a value of 0.5 shows a full gauge and 1.5 an empty one.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
class Slider;
}  // namespace eng

class sliderOilTankScript : public eng::Behaviour {
    ENG_COMPONENT(sliderOilTankScript)

    eng::Ref<eng::Image> oilTank;
    eng::Ref<eng::Slider> slider;

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};
