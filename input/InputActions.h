#pragma once
// The game's input actions: the action map "Player" with its seven button actions, built from the asset file
// content/input/InputActions.json (read once, at start-up). One shared instance lives in
// InputManager::inputActions; gameplay and menus read it through
// InputManager::inputActions->Player().Thrust() and the other action accessors.

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class InputDevice;
}

class InputActions {
public:
    using CallbackContext = eng::InputAction::CallbackContext;

    // One handler per action of "Player", in the map's action order.
    class IPlayerActions {
    public:
        virtual ~IPlayerActions() = default;
        virtual void OnThrust(const CallbackContext& context) = 0;
        virtual void OnRotate(const CallbackContext& context) = 0;
        virtual void OnUpgrade(const CallbackContext& context) = 0;
        virtual void OnSpray(const CallbackContext& context) = 0;
        virtual void OnMagnet(const CallbackContext& context) = 0;
        virtual void OnPause(const CallbackContext& context) = 0;
        virtual void OnDismissKey(const CallbackContext& context) = 0;
    };

    // A view of the "Player" map of one InputActions.
    struct PlayerActions {
        InputActions* m_Wrapper;

        explicit PlayerActions(InputActions& wrapper) : m_Wrapper(&wrapper) {}

        eng::InputAction& Thrust() const { return *m_Wrapper->m_Player_Thrust; }
        eng::InputAction& Rotate() const { return *m_Wrapper->m_Player_Rotate; }
        eng::InputAction& Upgrade() const { return *m_Wrapper->m_Player_Upgrade; }
        eng::InputAction& Spray() const { return *m_Wrapper->m_Player_Spray; }
        eng::InputAction& Magnet() const { return *m_Wrapper->m_Player_Magnet; }
        eng::InputAction& Pause() const { return *m_Wrapper->m_Player_Pause; }
        eng::InputAction& DismissKey() const { return *m_Wrapper->m_Player_DismissKey; }

        eng::InputActionMap& Get() const { return *m_Wrapper->m_Player; }
        operator eng::InputActionMap&() const { return Get(); }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }

        // Ignored for null or an instance already added; otherwise its seven handlers hear their actions'
        // started, performed and canceled notifications.
        void AddCallbacks(IPlayerActions* instance) const;
        void UnregisterCallbacks(IPlayerActions* instance) const;
        void RemoveCallbacks(IPlayerActions* instance) const;
        // Only this instance (or none, for null) remains registered.
        void SetCallbacks(IPlayerActions* instance) const;
    };

    // The asset file of the default world: the map "Player" with all 41 bindings in asset order.
    static std::filesystem::path AssetPath();
    // The text of the file at `path`, checked by building the actions from it. A missing or unreadable file,
    // or one the actions cannot be built from, throws eng::InputActionAssetError naming the file and the
    // fault.
    static std::string ReadAsset(const std::filesystem::path& path);
    // ReadAsset(AssetPath()), read on the first call and kept; a failed read is tried again on the next call.
    static const std::string& AssetText();

    // Builds the actions from the asset file (AssetText). Throws what AssetText throws.
    InputActions() : InputActions(AssetText()) {}
    // Builds the actions from the asset text. A missing map or action throws std::invalid_argument; a
    // malformed text throws eng::InputActionAssetError.
    explicit InputActions(std::string_view assetJson);
    ~InputActions();
    InputActions(const InputActions&) = delete;
    InputActions& operator=(const InputActions&) = delete;

    eng::InputActionAsset* asset() const { return asset_.get(); }
    PlayerActions Player() { return PlayerActions(*this); }
    // Destroys the asset; the actions are gone afterwards.
    void Dispose();

    // Pass-through to the asset.
    const std::optional<eng::InputBinding>& bindingMask() const { return asset_->bindingMask(); }
    void setBindingMask(std::optional<eng::InputBinding> mask) { asset_->setBindingMask(std::move(mask)); }
    const std::optional<std::vector<eng::InputDevice*>>& devices() const { return asset_->devices(); }
    void setDevices(std::optional<std::vector<eng::InputDevice*>> devices) {
        asset_->setDevices(std::move(devices));
    }
    const std::vector<std::string>& controlSchemes() const { return asset_->controlSchemes(); }
    bool Contains(const eng::InputAction* action) const { return asset_->Contains(action); }
    // The actions, for enumeration.
    std::vector<eng::InputAction*> actions() const { return asset_->actions(); }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    std::vector<eng::InputBinding> bindings() const { return asset_->bindings(); }
    eng::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
        return asset_->FindAction(actionNameOrId, throwIfNotFound);
    }
    int FindBinding(const eng::InputBinding& bindingMask, eng::InputAction*& action) const {
        return asset_->FindBinding(bindingMask, action);
    }

private:
    std::unique_ptr<eng::InputActionAsset> asset_;
    eng::InputActionMap* m_Player = nullptr;
    std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
    eng::InputAction* m_Player_Thrust = nullptr;
    eng::InputAction* m_Player_Rotate = nullptr;
    eng::InputAction* m_Player_Upgrade = nullptr;
    eng::InputAction* m_Player_Spray = nullptr;
    eng::InputAction* m_Player_Magnet = nullptr;
    eng::InputAction* m_Player_Pause = nullptr;
    eng::InputAction* m_Player_DismissKey = nullptr;
};
