/*
 * Builds a whole menu scene in code, so the tests need no asset files. Screen templates are put
 * together from animated texts and buttons, the fixture's SetUp makes one per screen along with
 * the objects around them, and Make hands all of it to a new screen manager. Open then clones a
 * template straight into the manager's slot for that screen, which is why Make has to be called
 * first. What the menus do is observed from outside, through log lines and recorded events.
 */
#pragma once
// A small menu scene for the screen manager and button menu tests: the shared input actions, an event system,
// the store, and "MenuUIGroup" (a canvas with the screen manager) whose eight screen templates have the
// child layout the manager addresses, with buttons stacked 20 units apart whose animators know the menu
// states ("Create" and "SliderAnimation" last 0.3 s; "Select" 0.4 s).

#include "TestFolder.h"

#include "common/ChangeMusicVolumeEvent.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EventBus.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "input/InputGameTestSupport.h"
#include "input/QMInputManager.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "shell/ButtonMenuScript.h"
#include "shell/CustomSaveSystem.h"
#include "shell/UIManager.h"
#include "shell/buttonSelectScript.h"

#include <memory>
#include <string>
#include <vector>

namespace menutest {

// Create and SliderAnimation name StillButton as the state that follows, so a button comes to rest
// by itself; Select and the closing states name none. Each call builds a new controller, so a
// change to one object's states does not reach another. Tests compare the state names as text, so
// renaming one here breaks them.
inline std::shared_ptr<eng::AnimatorController> ButtonStates() {
    auto c = std::make_shared<eng::AnimatorController>("TestButton");
    c->AddState("StillButton", 1.0f, {}, true);
    c->AddState("Create", 0.3f, "StillButton");
    c->AddState("SliderAnimation", 0.3f, "StillButton");
    c->AddState("Hover", 1.0f, {}, true);
    c->AddState("HoverAndSelect", 0.5f);
    c->AddState("Select", 0.4f);
    c->AddState("SliderAnimationCleanUp", 0.4f);
    c->AddState("NewGameConfirmationTextReverse", 0.5f);
    c->AddState("IntroVideoFadeOut", 1.0f);
    c->defaultState = "StillButton";
    return c;
}

// Adds a rectangle only when there is none, so it can be called again on the same object, as
// AddButton does on a button that Animated has already given one.
inline eng::RectTransform* Rect(eng::GameObject* go) {
    auto* rt = go->GetComponent<eng::RectTransform>();
    return rt ? rt : go->AddComponent<eng::RectTransform>();
}

// The parent must not be null, because its transform is used at once.
inline eng::GameObject* Animated(const std::string& name, eng::GameObject* parent) {
    eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
    Rect(go);
    go->AddComponent<eng::CanvasGroup>();
    go->AddComponent<eng::Animator>()->runtimeAnimatorController = ButtonStates();
    return go;
}

// Button k: animator object (inactive until started) / selectable with its keeper / face / label, and its
// clean boat as child 1.
inline void AddButton(ButtonMenuScript* menu, eng::GameObject* parent, int k, bool slider,
                      const std::shared_ptr<eng::AudioClip>& clip) {
    eng::GameObject* button = Animated("Button " + std::to_string(k), parent);
    eng::RectTransform* rt = Rect(button);
    // Button 0 sits at 200, button 12 at -40 and button 25 at -300. With a height of 16 and a step
    // of 20 there is a gap of 4, so neighbours do not overlap and a point hits one button at most.
    rt->anchoredPosition = {0.0f, 200.0f - 20.0f * static_cast<float>(k)};
    rt->sizeDelta = {100.0f, 16.0f};
    button->SetActive(false);
    eng::GameObject* select = eng::GameObject::Create("Select", button->transform());
    eng::RectTransform* selectRect = Rect(select);
    // Anchors at the corners and no extra size stretch the selectable over the whole 100 by 16
    // button.
    selectRect->SetAnchors({0, 0}, {1, 1}, {0.5f, 0.5f});
    selectRect->sizeDelta = {0.0f, 0.0f};
    select->AddComponent<eng::Image>();
    if (slider)
        select->AddComponent<eng::Slider>();
    else
        select->AddComponent<eng::Button>();
    auto* keeper = select->AddComponent<buttonSelectScript>();
    keeper->buttonMenuScript = menu;
    // The same k is the slot in buttonAnimators below; the two must agree, or a press would be
    // reported for one button and animate another.
    keeper->buttonID = k;
    auto* sound = select->AddComponent<eng::AudioSource>();
    sound->clip = clip;
    // Otherwise the sound could start when the screen is made, not when the selection changes.
    sound->playOnAwake = false;
    keeper->switchSound = sound;
    // The nesting is part of the layout: selectable, face and label are each the first child of
    // the one above, and tests walk down with GetChild(0).
    eng::GameObject* face = eng::GameObject::Create("Text", select->transform());
    Rect(face);
    eng::GameObject* label = eng::GameObject::Create("Label", face->transform());
    label->AddComponent<eng::TextLabel>()->text = "Area";
    eng::GameObject* boat = eng::GameObject::Create("CleanBoat", button->transform());
    Rect(boat);
    boat->SetActive(false);
    // Both lists grow together and only when they are too short, so buttons may be added in any
    // order: k = 3 on empty lists gives size 4, with slots 0 to 2 empty until their buttons come.
    if (static_cast<int>(menu->buttonAnimators.size()) <= k) {
        menu->buttonAnimators.resize(static_cast<std::size_t>(k) + 1);
        menu->cleanBoats.resize(static_cast<std::size_t>(k) + 1);
    }
    menu->buttonAnimators[static_cast<std::size_t>(k)] = button->GetComponent<eng::Animator>();
    menu->cleanBoats[static_cast<std::size_t>(k)] = boat;
}

// A screen template with the layout the screen manager addresses.
inline eng::GameObject* MakeTemplate(UIManager::Screen screen, const std::shared_ptr<eng::AudioClip>& clip) {
    // Indexed by the screen's enum value, so the order must follow UIManager::Screen. The counts
    // include every button: the 13 of the options are 0 to 12, with the two sliders as 0 and 1.
    static constexpr int kButtons[UIManager::kScreenCount] = {6, 2, 9, 13, 4, 26, 2, 4};
    const char* name = UIManager::kMenuNames[screen];
    // The template is only a model; Open and the manager work on copies of it.
    eng::GameObject* root = eng::GameObject::CreateTemplate(name);
    eng::RectTransform* rt = Rect(root);
    rt->sizeDelta = {200.0f, 500.0f};
    auto* menu = root->AddComponent<ButtonMenuScript>();
    menu->menuName = name;
    menu->delay = 0.01f;
    auto* slurp = root->AddComponent<eng::AudioSource>();
    slurp->clip = clip;
    slurp->playOnAwake = false;
    menu->buttonSlurp = slurp;
    const int count = kButtons[screen];
    if (screen == UIManager::kOptions) {
        // 0-4: texts whose first child fades; 5: rows; 6: the two sliders.
        for (int i = 0; i < 5; ++i)
            Animated("Text", eng::GameObject::Create("Heading " + std::to_string(i), root->transform()));
        // Child indexes come from the order of creation, so the rows must be made after the five
        // headings and before the volume group, although they are filled last.
        eng::GameObject* rows = eng::GameObject::Create("Rows", root->transform());
        Rect(rows);
        eng::GameObject* volume = eng::GameObject::Create("Volume", root->transform());
        Rect(volume);
        // The sliders share the numbering with the other buttons, which therefore start at 2 in
        // the rows.
        AddButton(menu, volume, 0, true, clip);
        AddButton(menu, volume, 1, true, clip);
        for (int k = 2; k < count; ++k) AddButton(menu, rows, k, false, clip);
        return root;
    }
    // Texts first where the manager addresses them: the confirmation's child 0, the intro's children 0-2,
    // the end screen's children 0-1.
    const int texts = screen == UIManager::kNewGameConfirmation ? 1
                      : screen == UIManager::kIntroScreen       ? 3
                      : screen == UIManager::kEndScreen         ? 2
                                                                : 0;
    // The texts come before the buttons to take the lowest child indexes; on the intro screen they
    // are children 0 to 2 and the buttons are children 3 and 4.
    for (int i = 0; i < texts; ++i) Animated("Text " + std::to_string(i), root);
    for (int k = 0; k < count; ++k) AddButton(menu, root, k, false, clip);
    return root;
}

// Records the music volume requests.
struct MusicRequests {
    std::vector<ChangeMusicVolumeEvent> seen;
    void On(const ChangeMusicVolumeEvent& e) { seen.push_back(e); }
};

// SetUp builds the scene without a screen manager; a test calls Make when it wants one, and can
// adjust the parts before that. The pointers refer to objects that live in the engine's scene, and
// the fixture deletes none of them.
class MenuFixture : public inputtest::GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        eng::Animator::Install();
        // A folder of its own keeps saved values of one test away from the next; the path is set
        // before the save system is created.
        eng::Paths::SetPersistentDataPath(testsupport::OwnTestFolder());
        // These are static and would still hold the last button and hover state of an earlier
        // test.
        buttonSelectScript::lastButtonID = 0;
        buttonSelectScript::mouseHover = false;
        eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
        qm = eng::GameObject::Create("QMInputManager")->AddComponent<Quillmarch::Input::QMInputManager>();
        eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
        store = eng::GameObject::Create("SaveManager")->AddComponent<CustomSaveSystem>();
        clip = eng::AudioClip::Create("Blip", 4410, 1, 44100);

        root = eng::GameObject::Create("MenuUIGroup");
        root->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::ScreenSpaceOverlay;
        // Pushed in enum order, so templates[screen] finds the template of a screen.
        for (int s = 0; s < UIManager::kScreenCount; ++s)
            templates.push_back(MakeTemplate(static_cast<UIManager::Screen>(s), clip));
        renderImage = eng::GameObject::Create("Render Image", root->transform());
        renderImage->AddComponent<eng::RawImage>();
        background = eng::GameObject::Create("Menu Background", root->transform());
        background->SetActive(false);
        hint = eng::GameObject::Create("MovementHint", root->transform());
        animals = Animated("Animal Progress", root);
        camera = eng::GameObject::Create("Camera")->AddComponent<vantrel::VantrelAdditionalCameraData>();
        mixer = eng::AudioMixer::CreateDefault();
        musicToken = eng::EventBus::Subscribe(&music, &MusicRequests::On);
    }
    void TearDown() override {
        // The bus holds a pointer to the music member, so this has to happen before the fixture is
        // destroyed.
        eng::EventBus::Unsubscribe<ChangeMusicVolumeEvent>(musicToken);
        eng::Animator::Uninstall();
        // The request is global; after a test of a quit button it would still be set for the next
        // one.
        eng::Application::ResetQuitRequest();
        GameInputFixture::TearDown();
    }

    // The screen manager, wired; `start` runs its first frame.
    UIManager* Make(bool start = true) {
        ui = root->AddComponent<UIManager>();
        ui->startMenuPrefab = templates[UIManager::kStartMenu];
        ui->newGameConfirmationPrefab = templates[UIManager::kNewGameConfirmation];
        ui->selectLevelPrefab = templates[UIManager::kSelectLevel];
        ui->optionsPrefab = templates[UIManager::kOptions];
        ui->pausePrefab = templates[UIManager::kPause];
        ui->languagePrefab = templates[UIManager::kLanguage];
        ui->introScreenPrefab = templates[UIManager::kIntroScreen];
        ui->endScreenPrefab = templates[UIManager::kEndScreen];
        ui->saveSystem = store;
        ui->renderImage = renderImage;
        ui->menuBackground = background;
        ui->movementHint = hint;
        ui->animalProgress = animals;
        ui->cameraData = camera;
        ui->mainMixer = mixer;
        // Filled once, so a second call hands over the same objects and tests can compare them by
        // identity.
        if (levels.empty())
            for (int i = 0; i < 4; ++i) levels.push_back(std::make_shared<vantrel::ShadowSettings>());
        ui->shadowSettingLevels = levels;
        if (start) Frame();
        return ui;
    }

    // Makes a screen at once (no sequence) and lets its buttons settle.
    eng::GameObject* Open(UIManager::Screen screen, int settleFrames = 40) {
        eng::GameObject* made = eng::Object::Instantiate(templates[screen], root->transform());
        ui->Instance(screen) = made;
        Frame(settleFrames);
        return made;
    }
    ButtonMenuScript* MenuOf(eng::GameObject* screen) const {
        return screen->GetComponent<ButtonMenuScript>();
    }
    // The object must carry a menu, because the result of MenuOf is used without a check.
    eng::Animator* ButtonAnimator(eng::GameObject* screen, int k) const {
        return MenuOf(screen)->ButtonAnimator(k);
    }
    // How often "-- Selected button k and menuName NAME" was logged.
    int Presses(int k, const std::string& menuName) const {
        return LogCount("-- Selected button " + std::to_string(k) + " and menuName " + menuName);
    }
    int AllPresses() const {
        int n = 0;
        // rfind at position 0 accepts only lines that begin with the text; each match adds 1,
        // whatever the button or menu.
        for (const auto& l : log) n += l.rfind("-- Selected button ", 0) == 0;
        return n;
    }

    Quillmarch::Input::QMInputManager* qm = nullptr;
    CustomSaveSystem* store = nullptr;
    std::shared_ptr<eng::AudioClip> clip;
    eng::GameObject* root = nullptr;
    // One template per screen, indexed by the enum value; the live copies are in the manager's
    // slots.
    std::vector<eng::GameObject*> templates;
    eng::GameObject* renderImage = nullptr;
    eng::GameObject* background = nullptr;
    eng::GameObject* hint = nullptr;
    eng::GameObject* animals = nullptr;
    vantrel::VantrelAdditionalCameraData* camera = nullptr;
    std::shared_ptr<eng::AudioMixer> mixer;
    // Empty until the first Make.
    std::vector<std::shared_ptr<vantrel::ShadowSettings>> levels;
    // Null until Make is called, so helpers that go through it cannot be used earlier.
    UIManager* ui = nullptr;
    MusicRequests music;
    eng::EventToken musicToken = 0;
};

}  // namespace menutest
