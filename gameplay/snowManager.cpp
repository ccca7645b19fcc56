/*
 * Polls a patch counter that waterBallScript raises, and finishes the field once the count passes
 * the limit for the current area. Finishing disables this component, which ends the polling.
 */
#include "gameplay/snowManager.h"

#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "gameplay/SpecialWaste.h"
#include "gameplay/SaveProgress.h"

void snowManager::Start() {
    if (eng::GameObject* go = eng::GameObject::Find("LevelManager"))
        levelManager = go->GetComponent<LevelManager>();
}

void snowManager::Update() {
    const LevelManager* levels = levelManager.get();
    // Without a LevelManager the area is unknown, so the field cannot finish.
    if (!levels) return;
    // The comparison is strict: the 34th patch finishes the field in area 6, the 73rd in area 7.
    if (levels->currentLevel == 6 && snowActivatedCount > kPatchesBeyondInArea6) FinishField();
    // A field finished above is switched off and does not finish twice.
    if (enabled() && levels->currentLevel == 7 && snowActivatedCount > kPatchesBeyondInArea7) FinishField();
}

void snowManager::FinishField() {
    SpecialWaste::RecordCollected(saveManagerScript, *gameObject());
    if (eng::GameObject* h = helicopter.get()) h->SetActive(true);
    // Update relies on this flag to avoid recording the field a second time in the same frame.
    SetEnabled(false);
    GameHooks::HideHint(hintsManager, kSnowCannonHint);
}

void snowManager::Fields(eng::FieldVisitor& v) {
    v.Field("helicopter", helicopter);
    v.Field("snowActivatedCount", snowActivatedCount);
    v.Field("hintsManager", hintsManager);
    v.Field("saveManagerScript", saveManagerScript);
    v.Field("levelManager", levelManager);
}
