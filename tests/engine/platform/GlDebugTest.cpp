/*
 * Raises one GL error on purpose in a headless 4x4 context and checks that it is counted once and
 * logged once at Error level. The display must exist before any GL call, and the log is quiet
 * while a listener gathers the lines.
 */
#include "engine/platform/GlDebug.h"

#include "engine/core/Log.h"
#include "engine/platform/Display.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GlDebugTest, GlErrorsAreLoggedAsErrorsAndCounted) {
    std::string error;
    auto display =
        eng::Display::Create(eng::DisplayOptions{eng::DisplayMode::Headless, 4, 4, "GlDebugTest"}, &error);
    ASSERT_TRUE(display) << "no headless OpenGL context: " << error;

    std::vector<std::string> errors;
    const int token = eng::Log::AddListener([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    eng::Log::SetQuiet(true);
    // The check uses the difference, so errors counted earlier in the process don't matter.
    const int before = eng::GlDebug::ErrorCount();
    display->Clear(0, 0, 0, 1);  // a clean frame logs nothing
    EXPECT_EQ(eng::GlDebug::ErrorCount(), before);
    glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
    eng::Log::SetQuiet(false);
    eng::Log::RemoveListener(token);

    EXPECT_EQ(eng::GlDebug::ErrorCount(), before + 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GL"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("INVALID_ENUM"), std::string::npos) << errors[0];
    // Empties the GL error state, so the deliberate error isn't left pending.
    while (glGetError() != GL_NO_ERROR) {
    }
}
