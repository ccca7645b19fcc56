/*
 * Loads the text of the input asset, builds the player's actions from it and connects handler
 * objects to their notifications. The constructor parses the text and keeps raw pointers into the
 * asset it owns, so those pointers live exactly as long as the asset. Registration pairs actions
 * with handlers by position, and the wrapper's list of registered instances decides whether an add
 * or a remove does anything.
 */
#include "input/InputActions.h"

#include "engine/platform/Paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

std::filesystem::path InputActions::AssetPath() {
    return eng::Paths::ContentPath() / "input" / "InputActions.json";
}

std::string InputActions::ReadAsset(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw eng::InputActionAssetError(
            fmt::format("The input actions file '{}' is missing or cannot be read.", path.string()));
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw eng::InputActionAssetError(
            fmt::format("Cannot read the input actions file '{}'.", path.string()));
    try {
        // This has to be the constructor that takes the text: the default one calls AssetText,
        // whose static may be in the middle of its initialisation by this very call.
        InputActions probe(text.str());  // the map and every action the game binds must be there
    } catch (const std::exception& e) {
        throw eng::InputActionAssetError(
            fmt::format("The input actions file '{}' cannot be used: {}", path.string(), e.what()));
    }
    return text.str();
}

const std::string& InputActions::AssetText() {
    static const std::string text = ReadAsset(AssetPath());
    return text;
}

namespace {

// The handlers of one instance, in the map's action order.
using Handler = void (InputActions::IPlayerActions::*)(const InputActions::CallbackContext&);
// Matched by index with ActionsOf, so both lists must change together: entry 0 pairs OnThrust with
// Thrust, entry 6 OnDismissKey with DismissKey. A handler added here alone would leave a null
// action at the end of that array.
constexpr Handler kHandlers[] = {
    &InputActions::IPlayerActions::OnThrust,     &InputActions::IPlayerActions::OnRotate,
    &InputActions::IPlayerActions::OnUpgrade,    &InputActions::IPlayerActions::OnSpray,
    &InputActions::IPlayerActions::OnMagnet,     &InputActions::IPlayerActions::OnPause,
    &InputActions::IPlayerActions::OnDismissKey,
};

// The map's actions, in the order of kHandlers.
std::array<eng::InputAction*, std::size(kHandlers)> ActionsOf(const InputActions::PlayerActions& player) {
    return {&player.Thrust(), &player.Rotate(), &player.Upgrade(),   &player.Spray(),
            &player.Magnet(), &player.Pause(),  &player.DismissKey()};
}

}  // namespace

InputActions::InputActions(std::string_view assetJson) {
    asset_ = eng::InputActionAsset::FromJson(assetJson);
    // The true makes a missing name throw, so after construction none of these pointers is null
    // and the PlayerActions accessors can dereference them unchecked.
    m_Player = asset_->FindActionMap("Player", true);
    m_Player_Thrust = m_Player->FindAction("Thrust", true);
    m_Player_Rotate = m_Player->FindAction("Rotate", true);
    m_Player_Upgrade = m_Player->FindAction("Upgrade", true);
    m_Player_Spray = m_Player->FindAction("Spray", true);
    m_Player_Magnet = m_Player->FindAction("Magnet", true);
    m_Player_Pause = m_Player->FindAction("Pause", true);
    m_Player_DismissKey = m_Player->FindAction("DismissKey", true);
}

InputActions::~InputActions() = default;

void InputActions::Dispose() {
    // The map and action pointers lead into the asset, so they are cleared with it. The accessors
    // and pass-through methods must not be used after this, as they dereference these members
    // without a check.
    asset_.reset();
    m_Player = nullptr;
    m_Player_Thrust = m_Player_Rotate = m_Player_Upgrade = m_Player_Spray = nullptr;
    m_Player_Magnet = m_Player_Pause = m_Player_DismissKey = nullptr;
    m_PlayerActionsCallbackInterfaces.clear();
}

void InputActions::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
    list.push_back(instance);
    const auto actions = ActionsOf(*this);
    for (size_t i = 0; i < actions.size(); ++i) {
        const Handler handler = kHandlers[i];
        // Captures the raw instance pointer, so an instance has to be removed before it is
        // destroyed.
        auto call = [instance, handler](const CallbackContext& context) { (instance->*handler)(context); };
        // The instance doubles as the owner key, by which UnregisterCallbacks later finds these
        // entries.
        actions[i]->started.Add(call, instance);
        actions[i]->performed.Add(call, instance);
        actions[i]->canceled.Add(call, instance);
    }
}

// Detaches the handlers but leaves the instance in the wrapper's list, so AddCallbacks would still
// take it for registered; RemoveCallbacks does both.
void InputActions::PlayerActions::UnregisterCallbacks(IPlayerActions* instance) const {
    if (!instance) return;
    for (eng::InputAction* a : ActionsOf(*this)) {
        a->started.RemoveOwner(instance);
        a->performed.RemoveOwner(instance);
        a->canceled.RemoveOwner(instance);
    }
}

void InputActions::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    auto it = std::find(list.begin(), list.end(), instance);
    if (it == list.end()) return;
    list.erase(it);
    UnregisterCallbacks(instance);
}

void InputActions::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    const auto registered = list;
    for (IPlayerActions* item : registered) UnregisterCallbacks(item);
    // Cleared before adding: if the new instance was registered before, AddCallbacks would find it
    // in the list and return, although the loop has just detached its handlers.
    list.clear();
    AddCallbacks(instance);
}
