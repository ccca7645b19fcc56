/*
 * Builds the game's menus in a scene of their own and checks the structure of each screen, its
 * texts and, for two screens, the pixels drawn. SetUp loads the scene, whose builder fills the
 * shared `world`, and takes from it `ui`, the manager that the tests drive. A test calls Make,
 * which starts a screen's routine on that manager, runs the loop for a while and hands back the
 * instance. Where a test loops over screens, it destroys each one and runs a frame before making
 * the next. TearDown resets the player loop, the animator and the log, which are global and would
 * otherwise leak into other tests.
 */
#include "content/MenuWorld.h"

#include "TestFolder.h"

#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/HudWorld.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/ImageFile.h"
#include "engine/platform/Display.h"
#include "engine/platform/Paths.h"
#include "engine/text/Localization.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRenderer.h"
#include "shell/ButtonMenuScript.h"
#include "shell/UIManager.h"
#include "shell/buttonSelectScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// The menus on their own: the menu root with its templates and an event system, no game around them.
class MenuWorldTest : public ::testing::Test {
protected:
    // The order matters: the loop is reset first, then the frame time, data path and animator are
    // set, and only then is the scene loaded, because loading runs the builder below. The closing
    // frame lets the new components run once before a test touches them.
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Paths::SetPersistentDataPath(testsupport::OwnTestFolder());
        eng::Log::SetQuiet(true);
        eng::Animator::Install();
        // The builder captures the fixture and writes its result into `world`, so `world.root` may
        // be read only after the scene has loaded.
        eng::SceneManager::RegisterScene("MenuTest", [this](eng::Scene& scene) {
            scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
            // The boat, areas and HUD are passed as empty structs and the last two arguments as
            // null, so the menus have to be buildable without a game behind them.
            world = content::BuildMenus(scene, content::BoatWorld{}, content::AreasWorld{},
                                        content::HudWorld{}, nullptr, nullptr);
        });
        ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("MenuTest"));
        ui = world.root->GetComponent<UIManager>();
        ASSERT_NE(ui, nullptr);
        Frame();
    }
    void TearDown() override {
        eng::Animator::Uninstall();
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::Log::SetQuiet(false);
    }
    // With the fixed frame time of 0.02, 50 frames are one second of game time, however fast the
    // test itself runs.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    // Follows child indices downwards from `go`: {3, 0} is the first child of the fourth child. An
    // index past the last child gives null instead of failing, and an empty path gives `go`
    // itself.
    static eng::GameObject* Child(eng::GameObject* go, std::initializer_list<int> path) {
        for (int i : path) {
            if (!go || i >= go->transform()->childCount()) return nullptr;
            go = go->transform()->GetChild(i)->gameObject();
        }
        return go;
    }
    // Makes a screen through its sequence and lets every button appear.
    eng::GameObject* Make(UIManager::Screen screen) {
        switch (screen) {
            case UIManager::kStartMenu:
                ui->StartRoutine(ui->MakeStartMenuDelayed(true));
                break;
            case UIManager::kNewGameConfirmation:
                ui->StartRoutine(ui->MakeNewGameConfirmationDelayed());
                break;
            case UIManager::kSelectLevel:
                ui->StartRoutine(ui->MakeSelectLevelDelayed());
                break;
            case UIManager::kOptions:
                ui->StartRoutine(ui->MakeOptionsDelayed());
                break;
            case UIManager::kPause:
                ui->StartRoutine(ui->MakePauseDelayed());
                break;
            case UIManager::kLanguage:
                ui->StartRoutine(ui->MakeLanguageDelayed());
                break;
            case UIManager::kIntroScreen:
                ui->StartRoutine(ui->MakeIntroScreenDelayed());
                break;
            case UIManager::kEndScreen:
                ui->StartRoutine(ui->MakeEndScreenDelayed());
                break;
            default:
                break;
        }
        // 200 frames at 0.02 s are 4 s of game time, which has to be enough for the routine to
        // make the screen and for its last button to appear. A longer sequence needs a larger
        // number here, or the tests see hidden buttons.
        Frame(200);
        return ui->Instance(screen).get();
    }

    content::MenuWorld world;
    UIManager* ui = nullptr;
};

// Every template has the buttons of its menu and the children the screen manager and the menus address.
TEST_F(MenuWorldTest, EveryScreenHasItsButtonsAndTheLayoutTheMenusAddress) {
    // Indexed by the value of UIManager::Screen, so the numbers must stay in the order of that
    // enum. The language menu's 26 are one for each of the 25 locales and one more.
    static constexpr int kButtons[UIManager::kScreenCount] = {6, 2, 9, 13, 4, 26, 2, 4};
    ASSERT_EQ(world.templates.size(), static_cast<std::size_t>(UIManager::kScreenCount));
    for (int s = 0; s < UIManager::kScreenCount; ++s) {
        const auto screen = static_cast<UIManager::Screen>(s);
        SCOPED_TRACE(UIManager::kMenuNames[s]);
        eng::GameObject* made = Make(screen);
        ASSERT_NE(made, nullptr);
        auto* menu = made->GetComponent<ButtonMenuScript>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->menuName, UIManager::kMenuNames[s]);
        ASSERT_EQ(menu->buttonCount(), kButtons[s]);
        EXPECT_EQ(menu->uiManager.get(), ui);
        for (int k = 0; k < menu->buttonCount(); ++k) {
            // Slot 2 of the options menu counts towards the 13 buttons but is no real button, so
            // none of the checks below apply to it.
            if (screen == UIManager::kOptions && k == 2) continue;  // the resting place
            SCOPED_TRACE(k);
            ASSERT_NE(menu->ButtonObject(k), nullptr);
            EXPECT_TRUE(menu->ButtonObject(k)->activeSelf()) << "never appeared";
            ASSERT_NE(menu->ButtonLabel(k), nullptr);
            EXPECT_FALSE(menu->ButtonLabel(k)->text.empty());
            // The selectable part sits on the button's first child, not on the button object
            // itself.
            eng::GameObject* select = Child(menu->ButtonObject(k), {0});
            ASSERT_NE(select->GetComponent<eng::Selectable>(), nullptr);
            auto* keeper = select->GetComponent<buttonSelectScript>();
            ASSERT_NE(keeper, nullptr);
            // The script must carry the button's own index and point back to this very menu, not
            // to the template it was copied from.
            EXPECT_EQ(keeper->buttonID, k);
            EXPECT_EQ(keeper->buttonMenuScript.get(), menu);
            // Either state passes, so the test does not depend on which button happens to be
            // highlighted.
            EXPECT_TRUE(menu->ButtonInState(k, "StillButton") || menu->ButtonInState(k, "Hover"));
        }
        // These paths fix the order of children. Equal first children imply equal parents, so the
        // start menu's button 0 must be child 0, the intro's button 0 child 3 and the end screen's
        // button 2 child 2.
        switch (screen) {
            case UIManager::kStartMenu:
                EXPECT_EQ(Child(made, {0, 0}), Child(menu->ButtonObject(0), {0}));
                break;
            case UIManager::kIntroScreen:
                EXPECT_EQ(Child(made, {3, 0}), Child(menu->ButtonObject(0), {0}));
                for (int c : {1, 2}) EXPECT_NE(Child(made, {c})->GetComponent<eng::Animator>(), nullptr) << c;
                break;
            case UIManager::kEndScreen:
                EXPECT_EQ(Child(made, {2, 0}), Child(menu->ButtonObject(2), {0}));
                break;
            case UIManager::kNewGameConfirmation:
                EXPECT_NE(Child(made, {0})->GetComponent<eng::Animator>(), nullptr);
                break;
            case UIManager::kOptions:
                for (int c = 0; c < 5; ++c)
                    EXPECT_NE(Child(made, {c, 0})->GetComponent<eng::Animator>(), nullptr) << c;
                for (int c : {0, 1})
                    EXPECT_NE(Child(made, {6, c})->GetComponentInChildren<eng::Slider>(true), nullptr) << c;
                for (const char* name : {"SprayingText", "SprayingTextReal", "MagnetText"})
                    EXPECT_NE(eng::GameObject::Find(name), nullptr) << name;
                break;
            default:
                break;
        }
        eng::Object::Destroy(made);
        Frame();
    }
}

// The menus' texts exist in every locale, and the language buttons name the locales in their order.
TEST_F(MenuWorldTest, EveryMenuTextHasEveryLocaleAndTheLanguageButtonsFollowTheLocaleList) {
    const eng::StringTable* table = eng::LocalizationSettings::GetTable("Menu");
    ASSERT_NE(table, nullptr);
    const auto& locales = eng::LocalizationSettings::AvailableLocales();
    ASSERT_EQ(locales.size(), 25u);
    for (const auto& [entry, texts] : table->entries) {
        for (const auto& locale : locales)
            EXPECT_TRUE(texts.count(locale.code) && !texts.at(locale.code).empty())
                << entry << " " << locale.code;
    }
    eng::GameObject* language = Make(UIManager::kLanguage);
    auto* menu = language->GetComponent<ButtonMenuScript>();
    // Button k stands for locale k, so reordering the locale list without the buttons would make a
    // label name the wrong language.
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(menu->ButtonLabel(k)->text, locales[static_cast<std::size_t>(k)].nativeName);
}

// The intro screen (which nothing in the game opens yet) and the end screen as pictures.
TEST_F(MenuWorldTest, TheIntroAndEndScreensDraw) {
    std::string error;
    std::unique_ptr<eng::Display> display =
        eng::Display::Create({eng::DisplayMode::Headless, 1280, 720, "MenuWorldTest"}, &error);
    ASSERT_NE(display, nullptr) << "no headless GL device: " << error;
    ASSERT_TRUE(eng::GraphicsDevice::Available());
    for (auto [screen, file] : {std::pair{UIManager::kIntroScreen, "menu-intro.png"},
                                std::pair{UIManager::kEndScreen, "menu-end.png"}}) {
        SCOPED_TRACE(file);
        eng::GameObject* made = Make(screen);
        ASSERT_NE(made, nullptr);
        display->MakeCurrent();
        display->BindDefaultFramebuffer();
        // The clear colour is what makes the pixel test below meaningful: 0.2 and 0.6 come to
        // about 51 red and 153 blue, both over the limits of 40 and 60, so a panel that was not
        // drawn fails.
        display->Clear(0.2f, 0.4f, 0.6f, 1.0f);
        eng::UIRenderer::RenderAll();
        const fs::path shot = fs::path(SKIMMER_TEST_TMP) / file;
        fs::create_directories(shot.parent_path());
        ASSERT_TRUE(display->SaveScreenshot(shot.string()));
        eng::Image32 image;
        ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
        // The panel's dark inside, left of the centre for the intro, right of it for the end screen.
        const int x = screen == UIManager::kIntroScreen ? 260 : 430;
        // Turns row 500 into its mirrored row, 720 - 1 - 500 = 219, as the rows are counted from
        // the other end. For the intro the index is 219 * 1280 + 260 = 280580.
        const eng::Color32 t = image.texels[static_cast<std::size_t>((720 - 1 - 500) * 1280 + x)];
        EXPECT_LT(t.r, 40);
        EXPECT_LT(t.b, 60);
        eng::Object::Destroy(made);
        Frame();
    }
    // Done while `display` is still alive, since it is destroyed only when the test returns.
    eng::UIRenderer::Uninstall();
}

}  // namespace
