/*
 * Creates the shared input actions, keeps the key names and labels shown to the player up to date,
 * and runs one interactive rebinding at a time. Name changes are requested through
 * updateCurrentSelected and carried out by the next Update. StartRebinding disables the chosen
 * action and starts an operation whose callbacks end in FinishRebinding, which enables the action
 * again. Choose ties a button number to its action, text object and label for all of these steps.
 */
#include "input/InputManager.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputActionReference.h"
#include "engine/input/InputControlPath.h"

#include <fmt/format.h>

#include <string_view>

InputManager::UiHooks InputManager::uiHooks;
bool InputManager::usedKeyboardLast = false;
InputActions* InputManager::inputActions = nullptr;
std::string InputManager::translatedUpgrading;
std::string InputManager::translatedSpraying;
std::string InputManager::translatedMagnet;
bool InputManager::isRebinding = false;

namespace {

constexpr const char* kSeparator = ":        ";  // a colon and eight spaces

std::string EnglishLabel(const std::string& entry) {
    if (entry == "upgrading") return "Upgrading";
    if (entry == "spraying") return "Spraying";
    if (entry == "magnet") return "Magnet";
    // Unknown entries come back unchanged, so a label without a translation here still shows
    // something.
    return entry;
}

std::string Localize(const std::string& entry) {
    if (InputManager::uiHooks.localize) return InputManager::uiHooks.localize("Options", entry);
    return EnglishLabel(entry);
}

// Each manager that wakes calls this, while the statics exist once, so only the first call
// registers them.
void RegisterStaticsOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    eng::RegisterStatics("InputManager", [](eng::FieldVisitor& v) {
        v.Field("usedKeyboardLast", InputManager::usedKeyboardLast);
        v.Value("inputActions", std::string(InputManager::inputActions ? "Input Actions" : ""));
        v.Field("translatedUpgrading", InputManager::translatedUpgrading);
        v.Field("translatedSpraying", InputManager::translatedSpraying);
        v.Field("translatedMagnet", InputManager::translatedMagnet);
        v.Field("isRebinding", InputManager::isRebinding);
    });
}

}  // namespace

// The rebinding operation and its button number are left at their defaults, because the callbacks
// of a running operation capture the source object, not the copy.
InputManager::InputManager(const InputManager& other)
    : Behaviour(other),
      buttonText(other.buttonText),
      useKeyText(other.useKeyText),
      useKeyController(other.useKeyController),
      currentControllerABXYUpgradeSelected(other.currentControllerABXYUpgradeSelected),
      currentControllerABXYCannonSelected(other.currentControllerABXYCannonSelected),
      currentControllerABXYMagnetSelected(other.currentControllerABXYMagnetSelected),
      updateCurrentSelected(other.updateCurrentSelected) {}

void InputManager::Awake() {
    RegisterStaticsOnce();
    if (inputActions) return;  // a later scene's manager keeps the shared actions and their overrides
    eng::Log::Info("CREATING");
    inputActions = new InputActions();  // lives for the rest of the run
    inputActions->Enable();
    eng::InputActionReference::SetDefaultAsset(inputActions->asset());
}

// Only requests the refresh; the names and labels are filled in by the first Update.
void InputManager::Start() {
    updateCurrentSelected = true;
}

void InputManager::Update() {
    if (updateCurrentSelected) RefreshNamesAndLabels();
}

// The callbacks of a waiting operation capture this component, and the chosen action stays
// disabled while it waits, so the wait must end here.
void InputManager::OnDisable() {
    CancelRebinding();
}

void InputManager::OnDestroy() {
    CancelRebinding();
}

void InputManager::Fields(eng::FieldVisitor& v) {
    v.Field("buttonText", buttonText);
    std::string rebinding;
    if (rebindingOperation && rebindingOperation->action()) rebinding = rebindingOperation->action()->name();
    v.Value("rebindingOperation", rebinding);
    v.Field("useKeyText", useKeyText);
    v.Field("useKeyController", useKeyController);
    v.Field("currentControllerABXYUpgradeSelected", currentControllerABXYUpgradeSelected);
    v.Field("currentControllerABXYCannonSelected", currentControllerABXYCannonSelected);
    v.Field("currentControllerABXYMagnetSelected", currentControllerABXYMagnetSelected);
    v.Field("updateCurrentSelected", updateCurrentSelected);
}

// An index outside the action's bindings gives an empty name instead of an error, so callers can
// ask for slot 1 on an action that has only one binding.
std::string InputManager::ReadableName(const eng::InputAction& action, int index) {
    const eng::InputBindingList list = action.bindings();
    if (index < 0 || index >= static_cast<int>(list.size())) return "";
    return eng::InputControlPath::ToHumanReadableString(
        list[index].effectivePath(), eng::InputControlPath::HumanReadableStringOptions::OmitDevice);
}

void InputManager::SetText(const eng::Ref<eng::GameObject>& object, const std::string& text) {
    if (object && uiHooks.setText) uiHooks.setText(*object, text);
}

// Fixed slots are used here whatever device was used last: 1 for the gamepad names, 0 for the HUD
// key. The labels are refreshed even when there are no actions yet.
void InputManager::RefreshNamesAndLabels() {
    if (inputActions) {
        // 1. Gamepad names of the three tool actions.
        auto player = inputActions->Player();
        currentControllerABXYUpgradeSelected = ReadableName(player.Upgrade(), 1);
        currentControllerABXYCannonSelected = ReadableName(player.Spray(), 1);
        currentControllerABXYMagnetSelected = ReadableName(player.Magnet(), 1);
        // 2. The HUD shows a one-letter key and hides longer names.
        const std::string key = ReadableName(player.Upgrade(), 0);
        // "E" has size 1 and is shown as it is, "Space" has size 5 and becomes "..."; an empty
        // name stays empty.
        SetText(useKeyText, key.size() < 2 ? key : "...");
    }
    // 3. Labels in the current language.
    translatedUpgrading = Localize("upgrading");
    translatedSpraying = Localize("spraying");
    translatedMagnet = Localize("magnet");
    // 4. Done until the next request.
    updateCurrentSelected = false;
}

// On false the choice is left untouched, and its pointers may be uninitialised, so callers must
// test the result first. The label points at the static string, so it gives the text of the latest
// refresh.
bool InputManager::Choose(int button, Choice& choice) {
    if (!inputActions) return false;
    auto player = inputActions->Player();
    switch (button) {
        case kUpgradeButton:
            // The object named SprayingText carries the Upgrade text; the one for Spray is
            // SprayingTextReal.
            choice = {&player.Upgrade(), "SprayingText", &translatedUpgrading};
            return true;
        case kSprayButton:
            choice = {&player.Spray(), "SprayingTextReal", &translatedSpraying};
            return true;
        case kMagnetButton:
            choice = {&player.Magnet(), "MagnetText", &translatedMagnet};
            return true;
        default:
            return false;
    }
}

void InputManager::SetInputKeyTexts() {
    for (int button : {kUpgradeButton, kSprayButton, kMagnetButton}) {
        Choice choice;
        // These three numbers are valid, so Choose fails only when there are no actions, and then
        // it fails for the others too.
        if (!Choose(button, choice)) return;
        eng::GameObject* text = eng::GameObject::Find(choice.textObject);
        if (!text) continue;
        SetText(eng::Ref<eng::GameObject>(text), InputKeyText(button));
    }
}

// With usedKeyboardLast set and Upgrade on E, the English result is "Upgrading", the separator,
// then "E".
std::string InputManager::InputKeyText(int button) {
    Choice choice;
    if (!Choose(button, choice)) return {};
    return *choice.label + kSeparator + ReadableName(*choice.action, SelectedBindingIndex());
}

void InputManager::StartRebinding(int button) {
    Choice choice;
    if (!Choose(button, choice)) {
        eng::Log::Error(fmt::format("StartRebinding: no rebindable action number {}", button));
        return;
    }
    if (rebindingOperation && rebindingOperation->waiting()) {
        // The press that picks a control can also submit the selected menu button again: that must not
        // restart the wait. Another button means the player changed their mind.
        if (button == rebindingButton_) return;
        // Must come before the steps below: cancelling writes the old name to buttonText and
        // clears isRebinding, which would otherwise hit the new option's text and state.
        CancelRebinding();
    }
    // 1. A rebinding waits.
    isRebinding = true;
    // 2. The chosen action's option text; nothing stays selected in the UI.
    buttonText = eng::GameObject::Find(choice.textObject);
    if (uiHooks.clearSelection) uiHooks.clearSelection();
    // 3. The action is off while it waits, and its text says so.
    choice.action->Disable();
    SetText(buttonText, *choice.label + kSeparator + "...");
    // 4. Wait for a control; Escape or Back, or ten seconds without one, give up.
    rebindingButton_ = button;
    // Rebinds a single slot, 0 after keyboard use and otherwise 1, so the binding for the other
    // device is kept.
    rebindingOperation = choice.action->PerformInteractiveRebinding(SelectedBindingIndex());
    rebindingOperation->OnMatchWaitForAnother(0.1)
        .WithTimeout(kRebindTimeoutSeconds)
        .WithCancelingThrough("<Keyboard>/escape")
        .WithCancelingThrough("<Gamepad>/select")
        .OnComplete([this, button](eng::RebindingOperation&) { OnRebindComplete(button); })
        .OnCancel([this, button](eng::RebindingOperation&) { OnRebindCanceled(button); });
    try {
        rebindingOperation->Start();
    } catch (const std::exception& e) {
        eng::Log::Error(fmt::format("StartRebinding: {}", e.what()));
        // Without this a failed start would leave the action disabled and isRebinding set.
        FinishRebinding(*choice.action);
        return;
    }
    // 5. Names and labels refresh on the next frame (still showing the old binding).
    updateCurrentSelected = true;
}

void InputManager::OnRebindComplete(int button) {
    Choice choice;
    if (!Choose(button, choice)) return;
    // 1. A new gamepad button for Upgrade: the old glyph no longer applies.
    if (button == kUpgradeButton && !usedKeyboardLast && useKeyController) useKeyController->SetActive(false);
    // 2. The option text shows the new control.
    SetText(buttonText, *choice.label + kSeparator + ReadableName(*choice.action, SelectedBindingIndex()));
    // 3. The operation goes, the action works again.
    FinishRebinding(*choice.action);
}

void InputManager::OnRebindCanceled(int button) {
    Choice choice;
    if (!Choose(button, choice)) return;
    // The binding has not changed, so this replaces the "..." with the previous control's name.
    SetText(buttonText, *choice.label + kSeparator + ReadableName(*choice.action, SelectedBindingIndex()));
    FinishRebinding(*choice.action);
}

// Shared end of a completed, cancelled or failed rebinding. It is harmless without an operation,
// and the action is enabled only once the operation is gone.
void InputManager::FinishRebinding(eng::InputAction& action) {
    if (rebindingOperation) {
        rebindingOperation->Dispose();
        rebindingOperation.reset();
    }
    // No button has the number -1, so the next StartRebinding cannot be mistaken for a repeated
    // press.
    rebindingButton_ = -1;
    action.Enable();
    isRebinding = false;
}

void InputManager::CancelRebinding() {
    if (rebindingOperation) rebindingOperation->Cancel();  // runs OnRebindCanceled while it waits
    // Tested again because OnRebindCanceled ends in FinishRebinding, which has then already reset
    // this pointer.
    if (rebindingOperation) {
        // Already finished or never started: nothing left to give back but the handle.
        rebindingOperation->Dispose();
        rebindingOperation.reset();
    }
}

// Unlike useKeyText, this follows the device used last and does not shorten long names.
std::string InputManager::GetUseKey() const {
    if (!inputActions) return "";
    return ReadableName(inputActions->Player().Upgrade(), SelectedBindingIndex());
}

void InputManager::LogBindings(eng::InputAction& action) {
    std::string text = fmt::format(
        "=== BINDINGS for {}/{} ===", action.actionMap() ? action.actionMap()->name() : "", action.name());
    const eng::InputBindingList list = action.bindings();
    for (size_t i = 0; i < list.size(); ++i) {
        const eng::InputBinding& b = list[i];
        text += '\n';
        // The value after "effective" is the binding's display string, not the effective path that
        // ReadableName starts from.
        text += fmt::format("[{0}] path='{1}'  override='{2}'  effective='{3}'  ", i, b.path, b.overridePath,
                            action.GetBindingDisplayString(static_cast<int>(i)));
        text += fmt::format("groups='{0}'  isComposite={1}  isPartOfComposite={2}", b.groups,
                            eng::BoolText(b.isComposite), eng::BoolText(b.isPartOfComposite));
    }
    eng::Log::Info(text);
}
