#pragma once
// Shared helpers of the pipeline tests: a fresh world per test, a captured log, and cameras drawing into
// CPU-only render textures of a chosen size (no device needed).

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rendertest {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Shader::ResetGlobals();
        eng::Log::SetQuiet(true);
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(message);
            if (level == eng::LogLevel::Error) errors.emplace_back(message);
        });
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }

    // A camera on a new object, drawing into a width × height texture.
    eng::Camera* MakeCamera(int width, int height, const std::string& name = "Main Camera") {
        auto* go = eng::GameObject::Create(name);
        auto* camera = go->AddComponent<eng::Camera>();
        camera->targetTexture = std::make_shared<eng::RenderTexture>(width, height);
        return camera;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> errors;

private:
    int logToken_ = 0;
};

}  // namespace rendertest
