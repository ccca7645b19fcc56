/*
 * Holds the game at time scale 0 until StartGame or a shortcut releases it. A shortcut takes its
 * row from a fixed table and applies it in SkipTo: level and water, time and coins, waste, gates,
 * tools, then the boat. The same index 0-4 selects the table row and the entry in boatPositions,
 * so both must keep the same order. Scene references that are unset are skipped, so a partial
 * scene still gets the remaining steps.
 */
#include "gameplay/startGame.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"

// The table is built on the first call and shared afterwards. Gates listed in neither column keep
// the state the scene gave them; the first row, for example, hides gate 1, shows gate 2 and leaves
// 3 to 7 alone.
const std::array<startGame::Shortcut, 5>& startGame::Shortcuts() {
    static const std::array<Shortcut, 5> table = {{
        {2, 188.0f, {1}, {2}, false, {-476.1713f, -0.13978165f, 225.66518f}, 999.0f},
        {3, 343.0f, {1, 4}, {2, 3}, false, {-453.1f, -0.06999999f, 245.7f}, 999.0f},
        {4, 784.0f, {1, 4, 5}, {2, 3}, false, {-415.46f, -0.010289684f, 258.07f}, 999.0f},
        {5, 1089.0f, {1, 2, 3, 4, 5, 6}, {}, true, {-416.51f, 0.0f, 289.32f}, 99999.0f},
        {6, 1765.0f, {1, 2, 3, 4, 5, 6, 7}, {}, true, {-456.05f, 0.033571385f, 285.61f}, 99999.0f},
    }};
    return table;
}

void startGame::Awake() {
    // Until the scene says otherwise, each shortcut puts the boat where the table does.
    for (std::size_t i = 0; i < boatPositions.size(); ++i) {
        // The zero vector stands for "not set", so a scene position exactly at the origin is also
        // replaced by the table's.
        if (boatPositions[i] == eng::Vector3::zero()) boatPositions[i] = Shortcuts()[i].boatPosition;
    }
}

void startGame::Start() {
    // Scaled game time stands still from here; both StartGame and SkipTo must set the scale back
    // to 1.
    eng::Time::SetTimeScale(0.0f);
}

void startGame::StartGame() {
    if (eng::GameObject* s = startScreen.get()) s->SetActive(false);
    eng::Time::SetTimeScale(1.0f);
}

eng::GameObject* startGame::Barrier(int gate) const {
    const std::array<const eng::Ref<eng::GameObject>*, 7> gates = {&barrier1, &barrier2, &barrier3, &barrier4,
                                                                   &barrier5, &barrier6, &barrier7};
    // Gates count from 1 and the array from 0. A number out of range and an unset reference both
    // give null, so callers need just one check.
    return gate >= 1 && gate <= 7 ? gates[static_cast<std::size_t>(gate - 1)]->get() : nullptr;
}

eng::GameObject* startGame::AreaWaste(int area) const {
    const std::array<const eng::Ref<eng::GameObject>*, 7> waste = {
        &area1Waste, &area2Waste, &area3Waste, &area4Waste, &area5Waste, &area6Waste, &area7Waste};
    // Same 1-based lookup as Barrier; SkipTo asks for at most area 7, when currentLevel is 6.
    return area >= 1 && area <= 7 ? waste[static_cast<std::size_t>(area - 1)]->get() : nullptr;
}

void startGame::SkipTo(int shortcut) {
    // The index is not range-checked; the SkipToArea methods pass the constants 0 to 4.
    const Shortcut& s = Shortcuts()[static_cast<std::size_t>(shortcut)];
    // 1. The start prompts go.
    for (eng::GameObject* prompt : {spacebarKey.get(), YButton.get()}) {
        // Zero scale hides a prompt but leaves its object active.
        if (prompt) prompt->transform()->SetLocalScale(eng::Vector3::zero());
    }
    // 2. The area, and the water of every area up to it clean at once.
    LevelManager* levels = levelManager.get() ? levelManager->GetComponent<LevelManager>() : nullptr;
    if (levels) {
        levels->currentLevel = s.currentLevel;
        // Water areas count from 0 here, while waste areas below count from 1: with currentLevel 2
        // this cleans water 0, 1 and 2, and the later loop removes waste 1, 2 and 3.
        for (int area = 0; area <= s.currentLevel; ++area) levels->ChangeWaterToCleanInstantly(area);
    }
    // 3. Into the game.
    if (eng::GameObject* screen = startScreen.get()) screen->SetActive(false);
    eng::Time::SetTimeScale(1.0f);
    // Replaces the current total and does not add to it.
    UpgradeStation::coins = s.coins;
    // 4. The waste of the areas passed is gone.
    for (int area = 1; area <= s.currentLevel + 1; ++area) {
        if (eng::GameObject* waste = AreaWaste(area)) waste->SetActive(false);
    }
    // 5. The gates, then the tools.
    for (int gate : s.gatesHidden) {
        // Hiding runs before showing, so a gate listed in both columns would end up shown.
        if (eng::GameObject* g = Barrier(gate)) g->SetActive(false);
    }
    for (int gate : s.gatesShown) {
        if (eng::GameObject* g = Barrier(gate)) g->SetActive(true);
    }
    for (eng::GameObject* tool : {plasticCatchers.get(), waterCannon.get()}) {
        if (tool) tool->SetActive(true);
    }
    // Just the last two rows, the shortcuts to areas 7 and 8, set this flag.
    if (s.magnet && magnet.get()) magnet->SetActive(true);
    // 6. The boat, with every area up to the current one counted as delivered.
    if (eng::GameObject* b = boat.get()) {
        // Uses boatPositions and not the table row, so positions set by the scene win over the
        // defaults filled in by Awake.
        b->transform()->SetPosition(boatPositions[static_cast<std::size_t>(shortcut)]);
        // Clears the speed the boat had, which would otherwise carry it away from the new spot.
        if (auto* body = b->GetComponent<eng::Rigidbody>()) body->velocity = eng::Vector3::zero();
        if (auto* script = b->GetComponent<BoatScript>()) {
            // Index 0 is included, and the size test keeps the writes inside testOilCollected. For
            // currentLevel 2, entries 0, 1 and 2 become 999.
            for (int area = 0;
                 area <= s.currentLevel && area < static_cast<int>(script->testOilCollected.size()); ++area)
                script->testOilCollected[static_cast<std::size_t>(area)] = s.progressValue;
        }
    }
}

std::function<void()> startGame::FindMethod(std::string_view name) {
    // These strings are the names callers use, so renaming a method must not change them; an
    // unknown name goes on to the base class.
    if (name == "StartGame") return [this] { StartGame(); };
    if (name == "SkipToArea4") return [this] { SkipToArea4(); };
    if (name == "SkipToArea5") return [this] { SkipToArea5(); };
    if (name == "SkipToArea6") return [this] { SkipToArea6(); };
    if (name == "SkipToArea7") return [this] { SkipToArea7(); };
    if (name == "SkipToArea8") return [this] { SkipToArea8(); };
    return Behaviour::FindMethod(name);
}

void startGame::Fields(eng::FieldVisitor& v) {
    v.Field("startScreen", startScreen);
    v.Field("area1Waste", area1Waste);
    v.Field("area2Waste", area2Waste);
    v.Field("area3Waste", area3Waste);
    v.Field("area4Waste", area4Waste);
    v.Field("area5Waste", area5Waste);
    v.Field("area6Waste", area6Waste);
    v.Field("area7Waste", area7Waste);
    v.Field("plasticCatchers", plasticCatchers);
    v.Field("waterCannon", waterCannon);
    v.Field("magnet", magnet);
    v.Field("boat", boat);
    v.Field("levelManager", levelManager);
    v.Field("barrier1", barrier1);
    v.Field("barrier2", barrier2);
    v.Field("barrier3", barrier3);
    v.Field("barrier4", barrier4);
    v.Field("barrier5", barrier5);
    v.Field("barrier6", barrier6);
    v.Field("barrier7", barrier7);
    v.Field("spacebarKey", spacebarKey);
    v.Field("YButton", YButton);
    v.Field("boatPositions", boatPositions);
}
