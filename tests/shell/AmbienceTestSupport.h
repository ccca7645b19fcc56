/*
 * Test fixture that resets the player loop before and after each test, and builds simple scene
 * objects through static helpers. Error-level log lines are gathered in a list but not checked
 * here, so a test that must run without errors has to assert that the list is empty.
 */
#pragma once
// Shared helpers of the ambience and screen-effect tests: a fresh world per test at 0.02 s frames, a unit
// cube mesh, a lit-looking material and the main camera.

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ambiencetest {

class AmbienceTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        // Installed after the reset, so that the reset can't undo it.
        eng::InstallAnimation();
        eng::Audio::Install(false);
        eng::Log::SetQuiet(true);
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view m) {
            if (level == eng::LogLevel::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override {
        // The loop is reset while the listener is still attached, so errors logged during the
        // reset are gathered too. The frame time and quiet flag are global and would otherwise
        // carry over into later tests.
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    static std::shared_ptr<eng::Mesh> Cube() {
        auto mesh = std::make_shared<eng::Mesh>();
        const std::vector<eng::Vector3> v = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                             {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                             {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
        // Four triangles cover the faces at z = -0.5 and z = 0.5. The eight corners span one unit
        // on each axis, so a block's local scale is also its size.
        const std::vector<int> t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
        mesh->SetVertices(v);
        mesh->SetTriangles(t, 0);
        return mesh;
    }
    static std::shared_ptr<eng::Material> Lit(const std::string& name) {
        // The shader pointer is null; the material has only its name to tell it apart.
        auto m = std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>());
        m->name = name;
        return m;
    }
    // A cube of the given size at `at`, with one material.
    static eng::MeshRenderer* Block(const std::string& name, const eng::Vector3& at,
                                    const eng::Vector3& size = {1, 1, 1}) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale(size);
        // Each block gets its own mesh and material, so changing one block's leaves the others
        // alone.
        go->AddComponent<eng::MeshFilter>()->sharedMesh = Cube();
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(Lit(name));
        return r;
    }
    static eng::Camera* MainCamera(const eng::Vector3& at) {
        auto* go = eng::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition(at);
        auto* camera = go->AddComponent<eng::Camera>();
        camera->orthographic = true;
        return camera;
    }

    std::vector<std::string> errors;

private:
    int logToken_ = 0;
};

}  // namespace ambiencetest
