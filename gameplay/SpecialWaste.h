#pragma once
// Recording special waste (fire groups, snow fields, metal) as finished in the save game, with a warning for
// an object the save game does not list (it would come back after a reload).

#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}
class SaveProgress;

namespace SpecialWaste {

// Records `object` through `save`; without a save game nothing happens. Returns whether it was recorded.
bool RecordCollected(const eng::Ref<SaveProgress>& save, eng::GameObject& object);

}  // namespace SpecialWaste
