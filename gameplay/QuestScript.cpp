/*
 * Pays for and records a returned quest item. OnTriggerEnter recognises the item by its tag,
 * starts returnedItem for the payment and the timed thanks, then hides the item and stores the
 * quest. Reward and record both take the area from the level manager.
 */
#include "gameplay/QuestScript.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/LevelManager.h"
#include "gameplay/BoatScript.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/SaveProgress.h"

float QuestScript::RewardForArea(int area) {
    switch (area) {
        case 3:
            return 10.0f;
        case 5:
            return 40.0f;
        case 7:
            return 160.0f;
        default:
            return 0.0f;
    }
}

void QuestScript::Start() {
    boat = eng::GameObject::FindWithTag("Player");
    if (eng::GameObject* b = boat.get()) boatScript = b->GetComponent<BoatScript>();
}

void QuestScript::GiveCoins() {
    const float reward = RewardForArea(LevelManager::CurrentAreaOf(levelManager.get()));
    UpgradeStation::coins += reward;
    // The balance has already risen by the full reward; the display gets the same amount to show
    // over time, so a missing display costs the player nothing.
    if (CoinParticles* display = coinParticles.get()) display->coinsToEmitOverTime += reward;
}

eng::Routine QuestScript::returnedItem() {
    if (eng::GameObject* ui = startUI.get()) ui->SetActive(false);
    GiveCoins();
    if (eng::GameObject* ui = returnedUI.get()) ui->SetActive(true);
    co_await eng::Seconds(5.0f);
    // The reference is looked up again because the display may have gone during the five seconds
    // of waiting.
    if (eng::GameObject* ui = returnedUI.get()) ui->SetActive(false);
}

void QuestScript::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject* item = other.gameObject();
    // A quest giver with no tag set accepts nothing.
    if (questItem.empty() || !item->CompareTag(questItem)) return;
    StartRoutine(returnedItem());
    item->SetActive(false);
    returned = true;
    if (eng::AudioSource* sound = returnedSound.get()) sound->Play();
    if (SaveProgress* save = SaveProgress::Instance.get()) {
        save->RecordQuest(LevelManager::CurrentAreaOf(levelManager.get()));
    }
}

void QuestScript::Fields(eng::FieldVisitor& v) {
    v.Field("levelManager", levelManager);
    v.Field("questItem", questItem);
    v.Field("returned", returned);
    v.Field("startUI", startUI);
    v.Field("returnedUI", returnedUI);
    v.Field("coinParticles", coinParticles);
    v.Field("boat", boat);
    v.Field("boatScript", boatScript);
    v.Field("returnedSound", returnedSound);
}
