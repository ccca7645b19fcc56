#pragma once
// The component that owns the game's shared input actions (created by the first InputManager, kept for the
// whole run), the readable key names that menus and the HUD show, and the interactive rebinding of the
// Upgrade, Spray and Magnet actions from the options menu.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/RebindingOperation.h"
#include "input/InputActions.h"

#include <functional>
#include <memory>
#include <string>

class InputManager : public eng::Behaviour {
    ENG_COMPONENT(InputManager)

public:
    // How texts, localised labels and the UI selection are reached. The UI layer sets these; without them,
    // texts are not shown, labels fall back to English and the selection is left alone.
    struct UiHooks {
        // Shows `text` on the object's text element; false when it has none.
        std::function<bool(eng::GameObject& object, const std::string& text)> setText;
        // The entry of a localised string table, looked up at once.
        std::function<std::string(const std::string& table, const std::string& entry)> localize;
        // Nothing selected in the UI.
        std::function<void()> clearSelection;
    };
    static UiHooks uiHooks;

    // Text and labels of a rebinding, by StartRebinding's button number.
    static constexpr int kUpgradeButton = 0;
    static constexpr int kSprayButton = 1;
    static constexpr int kMagnetButton = 2;
    // A rebinding that sees no control for this long gives up (seconds of input time).
    static constexpr double kRebindTimeoutSeconds = 10.0;

    // ---- instance fields, in declared order
    eng::Ref<eng::GameObject> buttonText;  // the option text of the binding being rebound
    std::shared_ptr<eng::RebindingOperation> rebindingOperation;
    eng::Ref<eng::GameObject> useKeyText;        // HUD text with the keyboard key of Upgrade
    eng::Ref<eng::GameObject> useKeyController;  // HUD object with the gamepad glyph of the use key
    std::string currentControllerABXYUpgradeSelected;
    std::string currentControllerABXYCannonSelected;
    std::string currentControllerABXYMagnetSelected;
    bool updateCurrentSelected = false;

    // ---- static fields, in declared order
    static bool usedKeyboardLast;       // texts and rebinding use binding 0 (keyboard) when set, else 1
    static InputActions* inputActions;  // the shared actions; null until the first InputManager wakes
    static std::string translatedUpgrading;
    static std::string translatedSpraying;
    static std::string translatedMagnet;
    static bool isRebinding;  // a rebinding waits for a control

    InputManager() = default;
    // A copy shares the static actions but no running rebinding.
    InputManager(const InputManager& other);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Starts rebinding Upgrade (0), Spray (1) or Magnet (2). While one waits, the same button again is
    // ignored and another button cancels it first.
    void StartRebinding(int button);
    // Stops a waiting rebinding: the binding stays as it was, the action works again.
    void CancelRebinding();
    // Readable name of the Upgrade binding chosen by usedKeyboardLast.
    std::string GetUseKey() const;
    // Writes the three binding texts of the options menu ("SprayingText", "SprayingTextReal", "MagnetText");
    // missing texts are skipped.
    static void SetInputKeyTexts();
    // The text SetInputKeyTexts writes for Upgrade (0), Spray (1) or Magnet (2); empty without actions.
    static std::string InputKeyText(int button);
    // Logs every binding of an action as one message.
    static void LogBindings(eng::InputAction& action);

    // The player's name for binding `index` of an action: its effective path without the device ("E",
    // "Space", "Button South").
    static std::string ReadableName(const eng::InputAction& action, int index);
    // Binding index that texts and rebinding use: 0 with usedKeyboardLast, else 1.
    static int SelectedBindingIndex() { return usedKeyboardLast ? 0 : 1; }

private:
    struct Choice {
        eng::InputAction* action;
        const char* textObject;
        const std::string* label;
    };
    static bool Choose(int button, Choice& choice);
    static void SetText(const eng::Ref<eng::GameObject>& object, const std::string& text);
    void RefreshNamesAndLabels();
    void OnRebindComplete(int button);
    void OnRebindCanceled(int button);
    void FinishRebinding(eng::InputAction& action);

    int rebindingButton_ = -1;
};
