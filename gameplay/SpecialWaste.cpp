/*
 * Hands a collected object to the save game. A false result means either no save, which passes
 * silently, or a refused object, which logs a warning.
 */
#include "gameplay/SpecialWaste.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "gameplay/SaveProgress.h"

namespace SpecialWaste {

bool RecordCollected(const eng::Ref<SaveProgress>& save, eng::GameObject& object) {
    SaveProgress* progress = save.get();
    if (!progress) return false;
    if (progress->RecordSpecialWaste(&object)) return true;
    eng::Log::Warning("--SpecialWaste: " + object.name + " is not in the save game's special waste", &object);
    return false;
}

}  // namespace SpecialWaste
