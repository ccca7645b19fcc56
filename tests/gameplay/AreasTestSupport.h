/*
 * Builds a small world on demand and lets tests step it: SetUp only prepares the base world and
 * starts counting unlock checks, and the scene appears when a test calls Build. Build fills the
 * object pointers that Tool, SetProgress and Gate dereference, so those calls need it first. A
 * test then sets progress for an area, runs frames by count or until a condition holds, and looks
 * at the gates, tools or unlockEvents. Areas are 0-based indices shared by the progress, gate,
 * waste and tank lists, while the object names count from 1.
 */
#pragma once
// A small area scene for the gate, tool, camera and full-clean tests: a boat, a level manager with eight
// gates, waste groups and tank meshes, and the camera rig (mount with the camera first and the rig second).

#include "OilGridTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "gameplay/BarrierScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/LevelManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace areastest {

class AreasTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The event is static and the handler captures this fixture, so the token is kept for
        // TearDown; a handler left behind would write to a destroyed counter.
        unlockToken_ = LevelManager::OnCheckUnlockEvent += [this] { ++unlockEvents; };
    }
    void TearDown() override {
        LevelManager::OnCheckUnlockEvent -= unlockToken_;
        WorldTest::TearDown();
    }

    // Builds the scene; gate i stands at z = 16 + 32 i. Nothing has started yet.
    void Build() {
        boatObject = eng::GameObject::Create("Boat");
        boatObject->tag = "Player";
        boat = boatObject->AddComponent<BoatScript>();
        // One progress value per area; SetProgress indexes this list without a bounds check, so
        // areas run from 0 to 7.
        boat->testOilCollected.assign(8, 0.0f);

        eng::GameObject* managerObject = eng::GameObject::Create("LevelManager");
        levels = managerObject->AddComponent<LevelManager>();
        levels->boat = boatObject;
        for (int i = 0; i < 8; ++i) {
            eng::GameObject* gate = eng::GameObject::Create("Barrier" + std::to_string(i + 1));
            gate->transform()->SetPosition({0.0f, 0.0f, 16.0f + 32.0f * static_cast<float>(i)});
            gate->AddComponent<BarrierScript>();
            levels->barriers.emplace_back(gate);
            eng::GameObject* waste = eng::GameObject::Create("WasteArea" + std::to_string(i + 1));
            // Waste groups 0 to 2 start shown and 3 to 7 hidden.
            waste->SetActive(i <= 2);
            levels->wasteAreas.emplace_back(waste);
            eng::GameObject* tank = eng::GameObject::Create("TankOil" + std::to_string(i + 1));
            tank->transform()->SetLocalPosition({1.0f, 0.931f, 2.0f});
            tank->transform()->SetLocalScale({1.0f, 0.1f, 1.0f});
            levels->recycleCenterOils.emplace_back(tank);
        }
        // The tools become children of the boat and start inactive, so a tool found active later
        // was switched on during the test.
        catchers = Tool("Catchers");
        cannon = Tool("WaterCannon");
        magnetTool = Tool("Magnet");
        levels->catchers = catchers;
        levels->waterCannon = cannon;
        levels->magnet = magnetTool;

        mountObject = eng::GameObject::Create("CameraMount");
        mountObject->transform()->SetEulerAngles({30.0f, 0.0f, 0.0f});
        eng::GameObject::Create("Main Camera", mountObject->transform());
        eng::GameObject* rigObject = eng::GameObject::Create("CameraRig", mountObject->transform());
        rig = rigObject->AddComponent<CameraController>();
        rig->boat = boatObject->transform();
        rig->mount = mountObject->transform();
        rig->levelManager = managerObject;
        // The rig and the level manager refer to each other, so this link has to wait until both
        // exist.
        levels->cameraController = rig;
    }

    eng::GameObject* Tool(const char* name) {
        eng::GameObject* go = eng::GameObject::Create(name, boatObject->transform());
        go->SetActive(false);
        return go;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    // Runs frames until `done` holds (at most `limit` frames); returns the frames run.
    int RunUntil(const std::function<bool()>& done, int limit = 2000) {
        // The condition is tested before each frame, so 0 means it already held. A result equal to
        // the limit can be a timeout or a success on the last frame; check the condition again to
        // tell them apart.
        int n = 0;
        while (!done() && n < limit) {
            eng::PlayerLoop::RunFrame();
            ++n;
        }
        return n;
    }

    void SetProgress(int area, float value) {
        boat->testOilCollected[static_cast<std::size_t>(area)] = value;
    }
    BarrierScript* Gate(int area) {
        return levels->barriers[static_cast<std::size_t>(area)]->GetComponent<BarrierScript>();
    }

    eng::GameObject* boatObject = nullptr;
    BoatScript* boat = nullptr;
    LevelManager* levels = nullptr;
    eng::GameObject* catchers = nullptr;
    eng::GameObject* cannon = nullptr;
    eng::GameObject* magnetTool = nullptr;
    eng::GameObject* mountObject = nullptr;
    CameraController* rig = nullptr;
    int unlockEvents = 0;

private:
    eng::EventToken unlockToken_{};
};

}  // namespace areastest
