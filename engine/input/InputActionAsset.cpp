/*
 * Builds an asset of maps, actions and bindings from JSON text and answers lookups over it.
 * FromJson parses the whole text, then ReadMap fills each map through ReadAction and ReadBinding;
 * actions come first so that bindings can be checked against them. Wrong types, missing required
 * keys and duplicate names end the load with InputActionAssetError, while a misplaced part or an
 * unknown action in a binding only logs a warning. The asset owns its maps, so the raw map
 * pointers that lookups return last no longer than the asset.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionReference.h"
#include "engine/input/InputStrings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace eng {

namespace {

using nlohmann::json;

// Callers pass where as a path into the JSON, so an empty map name reads 'Input actions asset:
// maps[0].name: must not be empty'.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw InputActionAssetError(fmt::format("Input actions asset: {}: {}", where, what));
}

// Null counts as an empty string even for a required key, so callers that need text check for
// empty afterwards.
std::string String(const json& object, const char* key, const std::string& where, bool required = false) {
    // The const operator[] of nlohmann::json must not be given a missing key, hence the contains
    // check first.
    if (!object.contains(key)) {
        if (required) Fail(where, fmt::format("missing \"{}\"", key));
        return "";
    }
    const json& v = object[key];
    if (v.is_null()) return "";
    if (!v.is_string()) Fail(where + "." + key, "expected a string");
    return v.get<std::string>();
}

bool Bool(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key) || object[key].is_null()) return false;
    if (!object[key].is_boolean()) Fail(where + "." + key, "expected true or false");
    return object[key].get<bool>();
}

const json& Array(const json& object, const char* key, const std::string& where, bool required) {
    // Static, because the function returns a reference and an absent key still needs an array to
    // refer to.
    static const json kEmpty = json::array();
    if (!object.contains(key)) {
        if (required) Fail(where, fmt::format("missing \"{}\"", key));
        return kEmpty;
    }
    const json& v = object[key];
    // Unlike in String and Bool, null is an error here rather than the default.
    if (!v.is_array()) Fail(where + "." + key, "expected an array");
    return v;
}

InputActionType ParseType(const std::string& text, const std::string& where) {
    // A missing type arrives here as empty text and means Value.
    if (text.empty() || EqualsIgnoreCase(text, "Value")) return InputActionType::Value;
    if (EqualsIgnoreCase(text, "Button")) return InputActionType::Button;
    if (EqualsIgnoreCase(text, "PassThrough")) return InputActionType::PassThrough;
    Fail(where, fmt::format("unknown action type \"{}\"", text));
}

void ReadAction(InputActionMap& map, const json& a, const std::string& where) {
    if (!a.is_object()) Fail(where, "expected an object");
    std::string name = String(a, "name", where, true);
    if (name.empty()) Fail(where + ".name", "must not be empty");
    // Looks at the actions read so far, so the second of two equal names is the one reported.
    if (map.FindAction(name)) Fail(where + ".name", fmt::format("action \"{}\" appears twice", name));
    InputAction& action =
        map.AddAction(name, String(a, "id", where), ParseType(String(a, "type", where), where + ".type"));
    action.SetProperties(String(a, "expectedControlType", where), String(a, "processors", where),
                         String(a, "interactions", where), Bool(a, "initialStateCheck", where));
}

InputBinding ReadBinding(const json& b, const std::string& where) {
    if (!b.is_object()) Fail(where, "expected an object");
    InputBinding binding;
    binding.name = String(b, "name", where);
    binding.id = String(b, "id", where);
    binding.path = String(b, "path", where);
    binding.interactions = String(b, "interactions", where);
    binding.processors = String(b, "processors", where);
    binding.groups = String(b, "groups", where);
    binding.action = String(b, "action", where);
    binding.isComposite = Bool(b, "isComposite", where);
    binding.isPartOfComposite = Bool(b, "isPartOfComposite", where);
    // InputAction takes a head as the start of a group and a part as a member of the group before
    // it, so one binding cannot be both.
    if (binding.isComposite && binding.isPartOfComposite)
        Fail(where, "a binding cannot be a composite and a part");
    return binding;
}

void ReadMap(InputActionAsset& asset, const json& m, const std::string& where) {
    if (!m.is_object()) Fail(where, "expected an object");
    const std::string name = String(m, "name", where, true);
    if (name.empty()) Fail(where + ".name", "must not be empty");
    // FindActionMap also matches ids, so a name equal to an earlier map's id is refused too.
    if (asset.FindActionMap(name)) Fail(where + ".name", fmt::format("map \"{}\" appears twice", name));
    InputActionMap& map = asset.AddActionMap(name, String(m, "id", where));
    const json& actions = Array(m, "actions", where, false);
    for (size_t i = 0; i < actions.size(); ++i)
        ReadAction(map, actions[i], fmt::format("{}.actions[{}]", where, i));
    const json& bindings = Array(m, "bindings", where, false);
    // Set by a head, kept by parts and cleared by a plain binding: in the order head, part, plain,
    // part, the last one draws the warning.
    bool inComposite = false;
    for (size_t i = 0; i < bindings.size(); ++i) {
        const std::string at = fmt::format("{}.bindings[{}]", where, i);
        InputBinding binding = ReadBinding(bindings[i], at);
        if (binding.isComposite) {
            inComposite = true;
            if (!EqualsIgnoreCase(binding.path, "1DAxis")) {
                Log::Warning(
                    fmt::format("Input actions asset: {}: composite \"{}\" is not supported; it reads 0", at,
                                binding.path));
            }
        } else if (binding.isPartOfComposite) {
            if (!inComposite)
                Log::Warning(fmt::format("Input actions asset: {}: a part with no composite before it", at));
        } else {
            inComposite = false;
        }
        if (!binding.action.empty() && !map.FindAction(binding.action)) {
            Log::Warning(fmt::format("Input actions asset: {}: no action \"{}\" in map \"{}\"", at,
                                     binding.action, name));
        }
        // Bindings that drew a warning are still handed to the map, in file order.
        map.AddBinding(std::move(binding));
    }
}

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw InputActionAssetError(fmt::format("Input actions asset: not valid JSON: {}", e.what()));
    }
    if (!root.is_object()) Fail("top level", "expected an object");
    // Held by unique_ptr while it fills, so a Fail below frees the half-built asset.
    auto asset = std::make_unique<InputActionAsset>(String(root, "name", "top level"));
    const json& maps = Array(root, "maps", "top level", true);
    for (size_t i = 0; i < maps.size(); ++i) ReadMap(*asset, maps[i], fmt::format("maps[{}]", i));
    const json& schemes = Array(root, "controlSchemes", "top level", false);
    for (size_t i = 0; i < schemes.size(); ++i) {
        const std::string where = fmt::format("controlSchemes[{}]", i);
        // A scheme may be a plain string or an object with a name; only the name is kept.
        if (schemes[i].is_string()) {
            asset->controlSchemes_.push_back(schemes[i].get<std::string>());
        } else if (schemes[i].is_object()) {
            asset->controlSchemes_.push_back(String(schemes[i], "name", where, true));
        } else {
            Fail(where, "expected an object or a string");
        }
    }
    return asset;
}

InputActionAsset::InputActionAsset(std::string name) : name_(std::move(name)) {}

InputActionAsset::~InputActionAsset() {
    // Keeps the default from pointing at a destroyed asset; a different default is left alone.
    if (InputActionReference::DefaultAsset() == this) InputActionReference::SetDefaultAsset(nullptr);
}

std::vector<InputActionMap*> InputActionAsset::actionMaps() const {
    std::vector<InputActionMap*> out;
    for (const auto& m : maps_) out.push_back(m.get());
    return out;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    // Names in all maps are tried before ids: if the first map has the id 'menu' and the second
    // the name 'menu', the second is found.
    for (const auto& m : maps_) {
        if (EqualsIgnoreCase(m->name(), nameOrId)) return m.get();
    }
    for (const auto& m : maps_) {
        if (!m->id().empty() && EqualsIgnoreCase(m->id(), nameOrId)) return m.get();
    }
    if (throwIfNotFound) {
        throw std::invalid_argument(fmt::format("Cannot find action map '{}' in '{}'", nameOrId, name_));
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    // 'Player/Jump' looks for Jump in map Player only. The first slash splits, so 'A/B/C' asks map
    // A for 'B/C'. Without a slash the first map that has the action wins.
    const size_t slash = nameOrId.find('/');
    if (slash != std::string_view::npos) {
        if (InputActionMap* map = FindActionMap(nameOrId.substr(0, slash))) {
            if (InputAction* a = map->FindAction(nameOrId.substr(slash + 1))) return a;
        }
    } else {
        for (const auto& m : maps_) {
            if (InputAction* a = m->FindAction(nameOrId)) return a;
        }
    }
    if (throwIfNotFound) {
        throw std::invalid_argument(fmt::format("Cannot find action '{}' in '{}'", nameOrId, name_));
    }
    return nullptr;
}

bool InputActionAsset::Contains(const InputAction* action) const {
    // Follows the action's back pointers instead of searching; a null action gives false.
    return action && action->actionMap() && action->actionMap()->asset() == this;
}

std::vector<InputAction*> InputActionAsset::actions() const {
    std::vector<InputAction*> out;
    for (const auto& m : maps_) {
        for (InputAction* a : m->actions()) out.push_back(a);
    }
    return out;
}

// Returns copies, so writing to the result changes no binding in the maps.
std::vector<InputBinding> InputActionAsset::bindings() const {
    std::vector<InputBinding> out;
    for (const auto& m : maps_) out.insert(out.end(), m->bindings().begin(), m->bindings().end());
    return out;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
    // One enabled map is enough; an asset without maps is not enabled.
    return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
    // Cleared first, so a result of -1 comes with a null action.
    action = nullptr;
    for (const auto& m : maps_) {
        // Asset order: walk the map's bindings and report the first match by its index in its action.
        for (size_t i = 0; i < m->bindings().size(); ++i) {
            const InputBinding& b = m->bindings()[i];
            if (!b.Matches(mask)) continue;
            InputAction* owner = m->FindAction(b.action);
            if (!owner) continue;
            // Turns the map index into the action's own index: if the action holds map indices {1,
            // 4}, a match at i = 4 returns 1.
            for (int k = 0; k < static_cast<int>(owner->bindings().size()); ++k) {
                if (owner->BindingIndexInMap(k) == static_cast<int>(i)) {
                    action = owner;
                    return k;
                }
            }
        }
    }
    return -1;
}

InputActionMap& InputActionAsset::AddActionMap(std::string name, std::string id) {
    // Each map has its own allocation, so references handed out earlier stay valid when the vector
    // grows. Duplicate names are not checked here but in ReadMap.
    maps_.push_back(std::make_unique<InputActionMap>(this, std::move(name), std::move(id)));
    return *maps_.back();
}

}  // namespace eng
