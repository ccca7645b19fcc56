// What the boat does with the objects it touches: the trigger dispatch by tag and the record of collected
// waste in the save game.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "gameplay/BarrelScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/GameHooks.h"
#include "gameplay/Shrink.h"
#include "gameplay/landOilSlideScript.h"
#include "gameplay/oilID.h"
#include "common/VisitedLevelEvent.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr float kShrinkTime = 0.15f;
constexpr int kAreaCount = 8;

// The area of an area marker tag ("setLevel1" .. "setLevel8"), or -1.
int MarkerArea(const std::string& tag) {
    static constexpr std::string_view kPrefix = "setLevel";
    if (tag.size() != kPrefix.size() + 1 || tag.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
    const char digit = tag.back();
    if (digit < '1' || digit > '8') return -1;
    return digit - '1';
}

int IndexIn(const std::vector<eng::Ref<eng::GameObject>>& array, const eng::GameObject* go) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i].get() == go) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// ---- contact bookkeeping ----

bool BoatScript::BeginContact(eng::Collider& other) {
    for (Contact& c : contacts_) {
        if (c.collider.get() == &other) {
            ++c.count;
            return false;
        }
    }
    contacts_.push_back({eng::Ref<eng::Collider>(&other), 1});
    return true;
}

bool BoatScript::EndContact(eng::Collider& other) {
    for (auto it = contacts_.begin(); it != contacts_.end(); ++it) {
        if (it->collider.get() != &other) continue;
        if (--it->count > 0) return false;
        contacts_.erase(it);
        return true;
    }
    // A contact that began before this boat kept count (or was forgotten) still counts as leaving.
    return true;
}

void BoatScript::ForgetStaleContacts() {
    // Disabling or deactivating a collider ends its contacts without an exit.
    std::erase_if(contacts_, [](const Contact& c) {
        const eng::Collider* collider = c.collider.get();
        return !collider || !collider->enabled() || !collider->gameObject()->activeInHierarchy();
    });
}

// ---- dispatch ----

void BoatScript::OnTriggerEnter(eng::Collider& other) {
    if (!BeginContact(other)) return;
    eng::GameObject* go = other.gameObject();
    const std::string& tag = go->tag;
    if (tag == "Oil") {
        PickUpOil(other);
    } else if (tag == "landOil") {
        PickUpLandOil(other);
    } else if (tag == "Barrel") {
        OpenBarrel(other);
    } else if (tag == "Plastic") {
        HitPlastic();
    } else if (const int area = MarkerArea(tag); area >= 0) {
        EnterArea(area);
    } else if (tag == "PlasticHint") {
        CollectHint(other, 0, 1, false);
    } else if (tag == "WatercannonHint") {
        CollectHint(other, 1, 2, true);
    } else if (tag == "SnowcannonHint") {
        CollectHint(other, 3, 4, true);
    }
}

void BoatScript::OnTriggerExit(eng::Collider& other) {
    if (!EndContact(other)) return;
    if (other.CompareTag("Oil") || other.CompareTag("landOil")) inOil = false;
}

// ---- by tag ----

void BoatScript::PickUpOil(eng::Collider& other) {
    inOil = true;
    // With a full tank the object stays where it is.
    if (!CanSlurpOil()) return;
    eng::GameObject* go = other.gameObject();
    other.SetEnabled(false);
    Shrink::Away(*go, kShrinkTime);
    SlurpOil(oilID::AreaOf(*go), 1.0f);
    const eng::GameObject* story = storyObject.get();
    if (!story || !story->activeInHierarchy()) AddToCollectedWasteArray(go);
}

void BoatScript::PickUpLandOil(eng::Collider& other) {
    eng::GameObject* go = other.gameObject();
    const landOilSlideScript* patch = go->GetComponent<landOilSlideScript>();
    if (!CanSlurpOil() || !patch || !patch->canPickup) return;
    inOil = true;
    GameHooks::HideHint(hintsManager, 2);
    other.SetEnabled(false);
    Shrink::Away(*go, kShrinkTime);
    const int area = oilID::AreaOf(*go);
    SlurpOil(area, 1.0f);
    if (FullCleanChecker* checker = FullCleanChecker::instance.get()) checker->QueueCheck(area);
    AddToCollectedWasteArray(go);
}

void BoatScript::OpenBarrel(eng::Collider& other) {
    eng::GameObject* go = other.gameObject();
    if (eng::AudioSource* sound = animalUnlock.get()) {
        sound->SetPitch(1.0f);
        if (!sound->isPlaying()) sound->Play();
    }
    Shrink::Away(*go, kShrinkTime);
    if (BarrelScript* barrel = go->GetComponent<BarrelScript>()) barrel->Unlock();
    barrels += 1.0f;
    if (eng::BoxCollider* box = go->GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
    // The boat comes to rest within a second and may drive again after two.
    SetCanDrive(false);
    StartRoutine(DecreaseSpeedTimer(1.0f));
    StartRoutine(CanDriveTimer());
}

void BoatScript::HitPlastic() {
    // Paying for plastic and recording it is the delivery's part; the boat only makes the sound.
    if (eng::AudioSource* sound = bottle.get()) {
        sound->SetPitch(eng::Random::Range(0.5f, 1.5f));
        if (!sound->isPlaying()) sound->Play();
    }
}

void BoatScript::EnterArea(int area) {
    LevelManager* levels = levelManagerScript.get();
    if (levels) {
        levels->SetCurrentLevel(area);
        if (area >= 0 && area < LevelManager::kAreaCount)
            currentNeeded = static_cast<float>(levels->neededOil[static_cast<std::size_t>(area)]);
    }
    // The first area's marker is crossed at the start of every game, so only the later ones count as a visit.
    if (area > 0) VisitedLevelEvent::Trigger(area);
    ClearSkippedLevel();
}

void BoatScript::CollectHint(eng::Collider& other, int hidePanel, int showPanel, bool cannonPrompt) {
    GameHooks::HideHint(hintsManager, hidePanel);
    GameHooks::ShowHint(hintsManager, showPanel);
    eng::GameObject* trigger = other.gameObject();
    trigger->SetActive(false);
    if (SaveProgress* save = saveManagerScript.get()) save->RecordHintTrigger(trigger);
    if (!cannonPrompt) return;
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    const bool mobile = !qm || qm->IsMobilePlatform();
    const bool touch = qm && qm->HasMobileTouchControlsActive();
    if (mobile && touch) return;
    const bool gamepadConnected = qm && qm->IsPhysicalGamepadConnected();
    const bool gamepadPrompt = (mobile && gamepadConnected) || !InputManager::usedKeyboardLast;
    if (LevelManager* levels = levelManagerScript.get()) {
        eng::GameObject* prompt =
            gamepadPrompt ? levels->controllerButtonSpray.get() : levels->cannonSpacebar.get();
        if (prompt) prompt->SetActive(true);
    }
}

// ---- the save game's record ----

BoatScript::WastePosition BoatScript::LocateWaste(SaveProgress& save, const eng::GameObject* go,
                                                  int currentArea) {
    // Waste taken across an area line is still found, so a load hides it again.
    std::array<int, kAreaCount + 2> order{};
    std::size_t n = 0;
    order[n++] = currentArea;
    const int ownArea = go ? oilID::AreaOf(*go) : -1;
    if (ownArea >= 0 && ownArea < kAreaCount) order[n++] = ownArea;
    for (int a = 0; a < kAreaCount; ++a) order[n++] = a;
    for (std::size_t i = 0; i < n; ++i) {
        const int index = IndexIn(save.WasteOfArea(order[i]), go);
        if (index >= 0) return {order[i], index};
    }
    return {currentArea, -1};
}

void BoatScript::AddToCollectedWasteArray(eng::GameObject* go) {
    SaveProgress* save = saveManagerScript.get();
    if (!save || !go) return;
    const WastePosition found = LocateWaste(*save, go, CurrentArea());
    if (found.index < 0) {
        eng::Log::Warning(fmt::format("Collected waste \"{}\" is in no area's waste list.", go->name),
                          gameObject());
    }
    save->RecordWaste(found.area, found.index);
}
