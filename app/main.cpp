// The skimmer program: reads the command line, sets up the data folder, settings, log and display, registers
// the execution order and the scenes, then runs the player loop until the frame budget is spent or quitting
// is asked (window closed, SIGINT/SIGTERM), and writes the state dump on the way out.

#include "app/CommandLine.h"
#include "app/ControlChannel.h"
#include "app/ExecutionOrderTable.h"
#include "content/GameAudio.h"
#include "content/PipelineLook.h"
#include "content/Scenes.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioTrace.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/math/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Culture.h"
#include "engine/platform/Display.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "engine/text/Localization.h"
#include "engine/ui/UIRenderer.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/UpgradeStation.h"
#include "input/InputActions.h"
#include "shell/TransitionOverlay.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/VantrelPipeline.h"
#include "services/Achievements.h"
#include "services/DeploymentSettings.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* ModeName(eng::DisplayMode mode) {
    switch (mode) {
        case eng::DisplayMode::NoGpu:
            return "no GPU";
        case eng::DisplayMode::Headless:
            return "headless";
        case eng::DisplayMode::Window:
            return "window";
    }
    return "?";
}

// The network counts as reachable when a connect to the telemetry host succeeds, unless a setting fixes it.
void ConfigureReachability() {
    const std::string endpoint = eng::Settings::Get(DeploymentSettings::kTelemetryEndpoint);
    if (!endpoint.empty() && !eng::Reachability::SetTargetFromUrl(endpoint))
        eng::Log::Warning("The telemetry endpoint names no host; the network counts as unreachable");
    const std::string fixed = eng::Settings::Get(DeploymentSettings::kNetworkReachability);
    if (fixed == "reachable") {
        eng::Application::SetReachabilityOverride(1);
    } else if (fixed == "unreachable") {
        eng::Application::SetReachabilityOverride(0);
    } else if (!fixed.empty()) {
        eng::Log::Warning(
            fmt::format("{} '{}' is neither \"reachable\" nor \"unreachable\"; the real check runs",
                        DeploymentSettings::kNetworkReachability, fixed));
    }
}

// Data folder, log, settings, culture and random seed: everything that must be in place before any scene.
bool SetUpEnvironment(const CommandLine& cl) {
    if (!cl.logFile.empty() && !eng::Log::OpenFile(cl.logFile)) {
        std::fprintf(stderr, "skimmer: cannot open the log file '%s'\n", cl.logFile.c_str());
        return false;
    }
    if (!cl.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cl.dataDir, ec);
        if (ec || !std::filesystem::is_directory(cl.dataDir)) {
            std::fprintf(stderr, "skimmer: cannot use '%s' as the data folder\n", cl.dataDir.c_str());
            return false;
        }
        eng::Paths::SetPersistentDataPath(cl.dataDir);
    }
    eng::Settings::SetKnownKeys(DeploymentSettings::AllKeys());
    eng::Settings::Load();
    for (const std::string& setting : cl.settings) {
        std::string error;
        if (!eng::Settings::SetFromArgument(setting, &error)) {
            std::fprintf(stderr, "skimmer: --set: %s\n", error.c_str());
            return false;
        }
        // A mistyped name would otherwise be kept and silently never read.
        const std::string key = setting.substr(0, setting.find('='));
        if (!eng::Settings::IsKnownKey(key)) {
            std::string known;
            for (const std::string& name : eng::Settings::KnownKeys())
                known += (known.empty() ? "" : ", ") + name;
            const std::string warning = fmt::format(
                "--set: '{}' is not a setting this game reads; the known ones are: {}", key, known);
            eng::Log::Warning(warning);
        }
    }
    if (!cl.culture.empty() && !eng::Culture::SetCurrent(cl.culture)) {
        std::fprintf(stderr, "skimmer: unknown culture '%s'\n", cl.culture.c_str());
        return false;
    }
    if (cl.seed) {
        eng::Random::InitState(*cl.seed);
    } else {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        eng::Random::InitState(static_cast<int>(ticks ^ (ticks >> 32)));
    }
    if (cl.fixedDt > 0.0) eng::PlayerLoop::SetFixedFrameTime(cl.fixedDt);
    ConfigureReachability();
    return true;
}

std::unique_ptr<eng::Display> OpenDisplay(const CommandLine& cl) {
    if (cl.mode == eng::DisplayMode::Window && !eng::Display::DisplayServerAvailable()) {
        std::fprintf(
            stderr,
            "skimmer: no display server found (DISPLAY / WAYLAND_DISPLAY). Run with --headless to render "
            "offscreen, or --no-gpu to run the game without rendering.\n");
        return nullptr;
    }
    eng::DisplayOptions options;
    options.mode = cl.mode;
    options.width = cl.width;
    options.height = cl.height;
    std::string error;
    auto display = eng::Display::Create(options, &error);
    if (!display) {
        std::fprintf(stderr, "skimmer: cannot open the %s display: %s\n", ModeName(cl.mode), error.c_str());
        if (cl.mode == eng::DisplayMode::Window) {
            std::fprintf(stderr, "skimmer: try --headless, or --no-gpu\n");
        } else if (cl.mode == eng::DisplayMode::Headless) {
            std::fprintf(stderr, "skimmer: try --no-gpu to run without rendering\n");
        }
    }
    return display;
}

// Hooks the display into the loop: events first thing each frame, a cleared frame before the cameras draw,
// screenshots after everything drew, and the present last.
void HookDisplay(eng::Display& display, const CommandLine& cl, bool& screenshotFailed) {
    eng::PlayerLoop::AddCallback(
        eng::LoopPhase::EarlyUpdate,
        [&display] {
            if (!display.PumpEvents()) eng::PlayerLoop::RequestQuit();
        },
        -1000);
    display.AddLifecycleHandler([](eng::LifecycleEvent event) {
        switch (event) {
            case eng::LifecycleEvent::Pause:
                eng::PlayerLoop::SendApplicationPause(true);
                break;
            case eng::LifecycleEvent::Resume:
                eng::PlayerLoop::SendApplicationPause(false);
                break;
            case eng::LifecycleEvent::FocusLost:
                eng::PlayerLoop::SendApplicationFocus(false);
                break;
            case eng::LifecycleEvent::FocusGained:
                eng::PlayerLoop::SendApplicationFocus(true);
                break;
        }
    });
    if (!display.HasGpu()) return;
    eng::PlayerLoop::AddCallback(
        eng::LoopPhase::Render,
        [&display] {
            display.MakeCurrent();
            display.BindDefaultFramebuffer();
            // Done when first needed: a picture that covers the whole screen makes it unnecessary.
            display.RequestClear(0.0f, 0.0f, 0.0f, 1.0f);
        },
        -1000);
    eng::PlayerLoop::AddCallback(
        eng::LoopPhase::Render,
        [&display, &cl, &screenshotFailed] {
            for (const Screenshot& shot : cl.screenshots) {
                if (shot.frame != eng::Time::frameCount()) continue;
                if (!display.SaveScreenshot(shot.path)) screenshotFailed = true;
            }
        },
        900);
    eng::PlayerLoop::AddCallback(
        eng::LoopPhase::Render, [&display] { display.Present(); }, 1000);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(argc, argv, cl, &error)) {
        std::fprintf(stderr, "skimmer: %s\n%s", error.c_str(), CommandLineUsage());
        return kExitUsage;
    }
    if (cl.help) {
        std::fputs(CommandLineUsage(), stdout);
        return kExitOk;
    }
    if (!SetUpEnvironment(cl)) return kExitUsage;

    RegisterExecutionOrder();
    UpgradeStation::RegisterStaticFields();
    CoinParticles::RegisterStaticFields();
    TransitionOverlay::RegisterStaticFields();
    content::RegisterScenes();
    const std::string firstScene = cl.scene.empty() ? content::kFirstScene : cl.scene;
    if (!eng::SceneManager::IsSceneRegistered(firstScene)) {
        std::fprintf(stderr, "skimmer: there is no scene named '%s'\n", firstScene.c_str());
        return kExitUsage;
    }
    // The input actions are read from the default world's files before anything runs: without them no
    // control would work, so a missing or malformed file stops the program with the reason.
    try {
        InputActions::AssetText();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skimmer: %s\n", e.what());
        return kExitFailure;
    }
    if (!cl.screenshots.empty() && cl.mode == eng::DisplayMode::NoGpu) {
        std::fprintf(stderr, "skimmer: --screenshot needs a GPU; drop --no-gpu (use --headless)\n");
        return kExitUsage;
    }

    std::unique_ptr<eng::Display> display = OpenDisplay(cl);
    if (!display) return kExitFailure;
    bool screenshotFailed = false;
    HookDisplay(*display, cl, screenshotFailed);
    if (!eng::InputSystem::Install(cl.inputScript, &error)) {
        std::fprintf(stderr, "skimmer: --input-script: %s\n", error.c_str());
        return kExitUsage;
    }
    eng::Graphics::Install();
    eng::InstallAnimation();
    content::ConfigurePipelineLook(*vantrel::InstallPipeline());
    eng::UIRenderer::Install();
    // The texts' language: the --culture's, else the device's; English when neither is available.
    eng::LocalizationSettings::EnsureLoaded();
    eng::LocalizationSettings::SelectLocaleForCulture(
        cl.culture.empty() ? eng::Application::systemLanguageCode() : cl.culture);
    eng::Log::Info(fmt::format("Locale: {}", eng::LocalizationSettings::SelectedLocale().code));
    if (!cl.frameReport.empty()) eng::FrameReport::Enable(cl.frameReport);
    eng::Physics::Install();
    // Headless and no-GPU runs are tests and tools: they keep the audio state but open no sound device.
    eng::Audio::Install(cl.mode == eng::DisplayMode::Window);
    if (!cl.audioTrace.empty() &&
        !eng::AudioTrace::Enable(cl.audioTrace, content::GameMixer(), {"MusicVolume", "SFXVolume"}, &error)) {
        std::fprintf(stderr, "skimmer: --audio-trace: %s\n", error.c_str());
        return kExitUsage;
    }

    eng::net::HttpClient::Install();

    // Start-up hooks that run before the first scene.
    eng::EventBus::ClearAllSubscribers();
    Achievements::Init();

    ControlChannel control;
    if (!cl.controlIn.empty() && !control.Open(cl.controlIn, cl.controlOut, &error)) {
        std::fprintf(stderr, "skimmer: %s\n", error.c_str());
        return kExitFailure;
    }

    eng::Log::Info(fmt::format("Skimmer starting '{}' ({})", firstScene, ModeName(cl.mode)));
    eng::SceneManager::LoadScene(firstScene);
    for (int frame = 0; cl.frames < 0 || frame < cl.frames; ++frame) {
        if (eng::PlayerLoop::IsQuitRequested()) break;
        eng::PlayerLoop::RunFrame();
    }

    eng::PlayerLoop::SendApplicationQuit();
    // Preferences stay in memory while the game runs; they reach the disk once, on the way out.
    eng::PlayerPrefs::Save();
    int exitCode = kExitOk;
    if (!cl.audioTrace.empty() && !eng::AudioTrace::Disable()) {
        eng::Log::Error(fmt::format("The audio trace '{}' could not be written", cl.audioTrace));
        exitCode = kExitFailure;
    }
    if (!cl.dumpState.empty()) {
        std::string dumpError;
        if (!eng::WriteStateDump(cl.dumpState, &dumpError)) {
            eng::Log::Error(fmt::format("The state dump could not be written: {}", dumpError));
            exitCode = kExitFailure;
        }
    }
    for (const Screenshot& shot : cl.screenshots) {
        if (shot.frame >= eng::Time::frameCount()) {
            eng::Log::Error(fmt::format("No screenshot of frame {}: the run ended after {} frames",
                                        shot.frame, eng::Time::frameCount()));
            exitCode = kExitFailure;
        }
    }
    if (screenshotFailed || control.failed()) exitCode = kExitFailure;
    if (!cl.frameReport.empty()) {
        // Written here, so that a report that cannot be written fails the run; nothing writes it again.
        if (!eng::FrameReport::Write()) exitCode = kExitFailure;
        eng::FrameReport::Disable();
    }
    eng::UIRenderer::Uninstall();
    vantrel::ShutdownPipeline();
    eng::PlayerLoop::Shutdown();
    eng::net::HttpClient::Shutdown();
    display.reset();
    eng::Log::CloseFile();
    return exitCode;
}
