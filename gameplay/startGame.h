#pragma once
// A developer start screen: the world waits (time scale 0) until StartGame, or until one of the shortcuts
// drops the boat into area 4 to 8 with the earlier areas cleaned, their gates set, the tools it would have by
// then and the coins it would have earned.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

#include <array>
#include <vector>

class startGame : public eng::Behaviour {
    ENG_COMPONENT(startGame)
public:
    // One shortcut's prepared world.
    struct Shortcut {
        int currentLevel;
        float coins;
        std::vector<int> gatesHidden;  // 1-7
        std::vector<int> gatesShown;
        bool magnet;  // the magnet is shown with the catchers and the cannon
        eng::Vector3 boatPosition;
        float progressValue;  // testOilCollected of every area up to the current one
    };
    // The shortcuts to areas 4 to 8, in that order.
    static const std::array<Shortcut, 5>& Shortcuts();

    startGame() = default;
    startGame(const startGame& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<eng::GameObject> startScreen;
    eng::Ref<eng::GameObject> area1Waste;
    eng::Ref<eng::GameObject> area2Waste;
    eng::Ref<eng::GameObject> area3Waste;
    eng::Ref<eng::GameObject> area4Waste;
    eng::Ref<eng::GameObject> area5Waste;
    eng::Ref<eng::GameObject> area6Waste;
    eng::Ref<eng::GameObject> area7Waste;
    eng::Ref<eng::GameObject> plasticCatchers;
    eng::Ref<eng::GameObject> waterCannon;
    eng::Ref<eng::GameObject> magnet;
    eng::Ref<eng::GameObject> boat;
    eng::Ref<eng::GameObject> levelManager;
    eng::Ref<eng::GameObject> barrier1;
    eng::Ref<eng::GameObject> barrier2;
    eng::Ref<eng::GameObject> barrier3;
    eng::Ref<eng::GameObject> barrier4;
    eng::Ref<eng::GameObject> barrier5;
    eng::Ref<eng::GameObject> barrier6;
    eng::Ref<eng::GameObject> barrier7;
    eng::Ref<eng::GameObject> spacebarKey;
    eng::Ref<eng::GameObject> YButton;
    // Where each shortcut puts the boat (areas 4 to 8); the world this scene sits in sets them.
    std::array<eng::Vector3, 5> boatPositions{};

    void Awake() override;
    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

    void StartGame();
    void SkipToArea4() { SkipTo(0); }
    void SkipToArea5() { SkipTo(1); }
    void SkipToArea6() { SkipTo(2); }
    void SkipToArea7() { SkipTo(3); }
    void SkipToArea8() { SkipTo(4); }

    eng::GameObject* Barrier(int gate) const;    // 1-7
    eng::GameObject* AreaWaste(int area) const;  // 1-7

protected:
    std::function<void()> FindMethod(std::string_view name) override;

private:
    void SkipTo(int shortcut);
};
