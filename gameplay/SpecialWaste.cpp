#include "gameplay/SpecialWaste.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "shell/SaveManager.h"

#include <algorithm>

namespace SpecialWaste {

int RecordCollected(const eng::Ref<SaveManager>& save, eng::GameObject& object) {
    SaveManager* manager = save.get();
    if (!manager) return -1;
    const auto& list = manager->specialWaste;
    const auto it = std::find_if(list.begin(), list.end(), [&](const eng::Ref<eng::GameObject>& entry) {
        return entry.get() == &object;
    });
    if (it == list.end()) {
        eng::Log::Warning("--SpecialWaste: " + object.name + " is not in the save game's special waste",
                          &object);
        return -1;
    }
    const int index = static_cast<int>(it - list.begin());
    manager->specialWasteCollected.push_back(index);
    return index;
}

}  // namespace SpecialWaste
