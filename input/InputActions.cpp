#include "input/InputActions.h"

#include <algorithm>
#include <array>
#include <iterator>

const char* const InputActions::kAssetJson = R"json({
    "name": "Input Actions",
    "maps": [
        {
            "name": "Player",
            "id": "b49fe4dd-0d26-41ef-b411-6bb4f69ceaf6",
            "actions": [
                {
                    "name": "Thrust",
                    "type": "Button",
                    "id": "566bf9d7-c55a-45f8-91a6-e55e9b9b1325",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Rotate",
                    "type": "Button",
                    "id": "5d96cf7f-265b-4da9-8f0c-26ef4243ed52",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Upgrade",
                    "type": "Button",
                    "id": "5e6a0a2e-dd70-434d-81d7-7cffb7decc0c",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Spray",
                    "type": "Button",
                    "id": "b37523a5-3b4a-4ee2-8463-513755ac0ecd",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Magnet",
                    "type": "Button",
                    "id": "9823beb1-e6ba-4ad7-8de4-5321ad915a36",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Pause",
                    "type": "Button",
                    "id": "683447c1-0cc8-4f11-9d4e-abbd1fcfb980",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "DismissKey",
                    "type": "Button",
                    "id": "aed09b82-4ca8-4fc2-bfb6-37dd5bae2d26",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "KeyboardWASD",
                    "id": "1ff13534-2e82-4ce1-958d-003d9a0b2361",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "00d9f4ad-53a2-42b6-b3f5-f28807f0cbd4",
                    "path": "<Keyboard>/s",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "d330a549-4d14-4f1a-8cc3-46363c234038",
                    "path": "<Keyboard>/w",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "KeyboardArrows",
                    "id": "d1784030-35c9-48c4-a68d-c8f46a423cf9",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "af5d8bb0-9f2e-4ea4-b658-90e0f94855d0",
                    "path": "<Keyboard>/downArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "699f071a-5fd8-4665-a9df-dec6baecde5b",
                    "path": "<Keyboard>/upArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Controller",
                    "id": "fdfb462f-d6fa-48db-b82d-5644ef7d9967",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "0e46c215-b5fa-4b0c-9b18-bd763f20134c",
                    "path": "<Gamepad>/leftShoulder",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "422acab5-9248-4974-bf41-6c30f1f0742a",
                    "path": "<Gamepad>/rightShoulder",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Controller1",
                    "id": "3a7cfb36-6088-455f-8763-54b65ed08d6b",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "26ad41ef-88c2-49d9-b7c9-90fad57dcafd",
                    "path": "<Gamepad>/leftTrigger",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "0e0bc896-afbe-49a6-adbb-8cb8ef65ed78",
                    "path": "<Gamepad>/rightTrigger",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Controller3",
                    "id": "da0aea0e-aa72-470b-9d63-d2a5d1764460",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "d1773781-5438-45b5-87bd-a21c604af42a",
                    "path": "<Gamepad>/dpad/down",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "84d0c3f0-b2e7-4ae0-aee4-5145f585675f",
                    "path": "<Gamepad>/dpad/up",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Thrust",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "",
                    "id": "aa5bf365-1867-4db7-9c80-f9be67fd4c1e",
                    "path": "<Keyboard>/e",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Upgrade",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "70faf36f-b78e-4a4f-aa39-4aba6a42ed19",
                    "path": "<Gamepad>/buttonSouth",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Upgrade",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "KeyboardWASD",
                    "id": "0f4bf777-e103-4fe1-8a1a-b21554c6c4b3",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "2e012631-9a72-480d-908a-3e291dd257d5",
                    "path": "<Keyboard>/a",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "cc31d7b9-0ff1-41f0-bed5-ce26af1ac6da",
                    "path": "<Keyboard>/d",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "KeyboardArrows",
                    "id": "4a66b263-ab84-44cc-b768-f221a91b4e9d",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "535f2002-b9f7-489e-8689-c846b6b81ec6",
                    "path": "<Keyboard>/leftArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "857ce06b-f9a2-4be1-b55c-ca5db3c7b88e",
                    "path": "<Keyboard>/rightArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Controller",
                    "id": "d6442260-559d-4e79-82c8-9680e98c5884",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "3cc89b41-f339-4684-8473-b8248ac03649",
                    "path": "<Gamepad>/rightStick/left",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "5f4e4581-5c00-43d2-968c-20053f91ed95",
                    "path": "<Gamepad>/rightStick/right",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Controller1",
                    "id": "d2e06b36-b9ea-43d4-86f4-f14cc599fac7",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "8d1eac03-0bab-4534-b2a5-7e606d09cf94",
                    "path": "<Gamepad>/leftStick/left",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "ed20eb98-ea70-4f2d-a560-9be3c444a62e",
                    "path": "<Gamepad>/leftStick/right",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Controller3",
                    "id": "40ba6f09-be38-4cbb-9339-45bae4114d10",
                    "path": "1DAxis",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "negative",
                    "id": "c8fd442e-c563-49d2-931f-0231deef4351",
                    "path": "<Gamepad>/dpad/left",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "positive",
                    "id": "bbb458d3-9fd5-43eb-8286-ecec43432c6b",
                    "path": "<Gamepad>/dpad/right",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Rotate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "",
                    "id": "f6bd8eca-9f37-4cd6-83e9-4334742de49b",
                    "path": "<Keyboard>/space",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Spray",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "3d0d125a-162d-45c6-a293-d03e9e6024cd",
                    "path": "<Keyboard>/f",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Magnet",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "59227301-507a-4f34-b2e2-5394dbda118b",
                    "path": "<Keyboard>/escape",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Pause",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "0c67a2cb-603c-4616-b7a2-2873705bdd12",
                    "path": "<Keyboard>/p",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Pause",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "2875a2d0-38cc-4e1e-898e-0b0d13f8bb73",
                    "path": "<Gamepad>/start",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Pause",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "9d411e83-fb7e-4a2f-a616-0abb7e3b9a59",
                    "path": "<Keyboard>/backspace",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "DismissKey",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "2f2a4442-2f86-4cec-a965-c425b110d30a",
                    "path": "<Gamepad>/buttonEast",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "DismissKey",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "bdef9f4b-0ecb-476f-9f61-d62f48f8f164",
                    "path": "<Gamepad>/buttonNorth",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Spray",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "e655f6aa-8e18-460e-92e8-3592e220532f",
                    "path": "<Gamepad>/buttonWest",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Magnet",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        }
    ],
    "controlSchemes": []
})json";

namespace {

// The handlers of one instance, in the map's action order.
using Handler = void (InputActions::IPlayerActions::*)(const InputActions::CallbackContext&);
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
        auto call = [instance, handler](const CallbackContext& context) { (instance->*handler)(context); };
        actions[i]->started.Add(call, instance);
        actions[i]->performed.Add(call, instance);
        actions[i]->canceled.Add(call, instance);
    }
}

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
    list.clear();
    AddCallbacks(instance);
}
