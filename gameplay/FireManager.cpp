#include "gameplay/FireManager.h"

#include "gameplay/SpecialWaste.h"
#include "gameplay/SaveProgress.h"

void FireManager::Update() {
    if (!AllFiresOut()) return;
    if (eng::GameObject* h = helicopter.get()) h->SetActive(true);
    // Switching the group off makes this happen once.
    gameObject()->SetActive(false);
    SpecialWaste::RecordCollected(saveManagerScript, *gameObject());
}

bool FireManager::AllFiresOut() const {
    for (const auto& fire : fires) {
        // The fire's own flag: a fire under a group that is not awake yet still burns.
        if (const eng::GameObject* f = fire.get(); f && f->activeSelf()) return false;
    }
    return true;
}

void FireManager::Fields(eng::FieldVisitor& v) {
    v.Field("fires", fires);
    v.Field("helicopter", helicopter);
    v.Field("saveManagerScript", saveManagerScript);
}
