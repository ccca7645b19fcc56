#pragma once
// Recording special waste (fire groups, snow fields, metal) as collected in the save game: the object's
// index in the save manager's special-waste array is appended to its collected list.

#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}
class SaveManager;

namespace SpecialWaste {

// Appends the index of `object` in save->specialWaste to save->specialWasteCollected. An object the array
// does not list is logged and not recorded; without a save manager nothing happens. Returns the index, or -1.
int RecordCollected(const eng::Ref<SaveManager>& save, eng::GameObject& object);

}  // namespace SpecialWaste
