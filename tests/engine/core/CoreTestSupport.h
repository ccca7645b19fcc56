#pragma once
// Shared helpers of the engine-core tests: a fresh world per test, a fixed frame time, a captured log and a
// behaviour that records its callbacks.

#include "engine/core/Behaviour.h"
#include "engine/core/ExecutionOrder.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coretest {

// Every recorded callback as "<label>.<Callback>".
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::ExecutionOrder::Clear();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        Calls().clear();
        eng::Log::SetQuiet(true);
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level == eng::LogLevel::Error) errors.emplace_back(message);
        });
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::ExecutionOrder::Clear();
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    std::vector<std::string> errors;

private:
    int logToken_ = 0;
};

// Records every lifecycle and per-frame callback under its label.
class Recorder : public eng::Behaviour {
    ENG_COMPONENT(Recorder)
    explicit Recorder(std::string l = "R") : label(std::move(l)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }

    void Fields(eng::FieldVisitor& v) override { v.Field("label", label); }

    void Note(const char* what) { Calls().push_back(label + "." + what); }

    std::string label;
};

// A second type, so the execution-order table can tell them apart.
class LateRecorder : public Recorder {
    ENG_COMPONENT(LateRecorder)
    using Recorder::Recorder;
};

inline std::vector<std::string> Only(const std::string& callback) {
    std::vector<std::string> out;
    for (auto& c : Calls()) {
        if (c.size() > callback.size() &&
            c.compare(c.size() - callback.size(), callback.size(), callback) == 0 &&
            c[c.size() - callback.size() - 1] == '.') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace coretest
