#pragma once
// Shared by the UI tests: a fresh world per test and a screen-space canvas of a fixed pixel size.

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        canvasObject = eng::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<eng::Canvas>();
        canvas->pixelSizeOverride = {800, 600};
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    // A UI object with a RectTransform under `parent` (the canvas when null).
    eng::RectTransform* MakeRect(const char* name, eng::RectTransform* parent = nullptr) {
        eng::GameObject* go =
            eng::GameObject::Create(name, parent ? parent->transform() : canvasObject->transform());
        return go->AddComponent<eng::RectTransform>();
    }

    eng::GameObject* canvasObject = nullptr;
    eng::Canvas* canvas = nullptr;
};

}  // namespace uitest
