/*
 * Turns the world into an ordered JSON tree and writes it to disk as text. BuildStateDump records
 * the clock and the scene name, then the registered statics, then walks the object trees scene by
 * scene with the persistent scene last, using DumpObject and DumpFields for the details. Field
 * values pass through DumpVisitor, which writes straight into the tree by means of a stack of open
 * containers, so each BeginList or BeginObject needs its matching End call.
 */
#include "engine/core/StateDump.h"

#include "engine/core/Internal.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

// Floats print with the shortest text that reads back as the same float (0.1f is 0.1, not 0.100000001).
Json FloatJson(float f) {
    // JSON has no notation for infinity or NaN, so these become null.
    if (!std::isfinite(f)) return nullptr;
    // The JSON number is a double, and widening the float directly would carry its rounding error
    // into the text. Parsing the shortest decimal form gives the nearest double instead.
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
}

Json Vec(std::initializer_list<float> values) {
    Json a = Json::array();
    for (float v : values) a.push_back(FloatJson(v));
    return a;
}

// The target must not be null; the visitor checks before calling. A component is shown by the path
// of its game object, so references to two components on one object read the same.
std::string RefText(const Object* target) {
    if (auto* go = dynamic_cast<const GameObject*>(target)) return go->GetPath();
    if (auto* c = dynamic_cast<const Component*>(target)) {
        return c->gameObject() ? c->gameObject()->GetPath() : c->GetName();
    }
    return target->GetName();
}

// Holds plain pointers into the JSON tree, so the root passed in must stay in place and outlive
// the visitor. The top of the stack is the container that receives the next value.
class DumpVisitor final : public FieldVisitor {
public:
    explicit DumpVisitor(Json& root) { stack_.push_back(&root); }

    void Field(std::string_view name, bool& v) override { Put(name, v); }
    void Field(std::string_view name, int& v) override { Put(name, v); }
    void Field(std::string_view name, long long& v) override { Put(name, v); }
    void Field(std::string_view name, float& v) override { Put(name, FloatJson(v)); }
    // Already a double, so it needs no trip through text, just the check for non-finite values.
    void Field(std::string_view name, double& v) override {
        Put(name, std::isfinite(v) ? Json(v) : Json(nullptr));
    }
    void Field(std::string_view name, std::string& v) override { Put(name, v); }
    void Field(std::string_view name, Vector2& v) override { Put(name, Vec({v.x, v.y})); }
    void Field(std::string_view name, Vector3& v) override { Put(name, Vec({v.x, v.y, v.z})); }
    void Field(std::string_view name, Vector4& v) override { Put(name, Vec({v.x, v.y, v.z, v.w})); }
    void Field(std::string_view name, Quaternion& v) override { Put(name, Vec({v.x, v.y, v.z, v.w})); }
    void Field(std::string_view name, Color& v) override { Put(name, Vec({v.r, v.g, v.b, v.a})); }
    void Field(std::string_view name, Color32& v) override { Put(name, Json::array({v.r, v.g, v.b, v.a})); }
    void Field(std::string_view name, Vector2Int& v) override { Put(name, Json::array({v.x, v.y})); }
    void Field(std::string_view name, Vector3Int& v) override { Put(name, Json::array({v.x, v.y, v.z})); }
    void Field(std::string_view name, RefBase& ref) override {
        const Object* target = ref.object();
        Put(name, target ? Json(RefText(target)) : Json(nullptr));
    }
    // Assets have no path, so two with the same name cannot be told apart in the dump.
    void Asset(std::string_view name, const Object* asset) override {
        Put(name, asset ? Json(asset->GetName()) : Json(nullptr));
    }
    void BeginList(std::string_view name, size_t) override { Push(name, Json::array()); }
    void EndList() override { stack_.pop_back(); }
    void BeginObject(std::string_view name) override { Push(name, Json::object()); }
    void EndObject() override { stack_.pop_back(); }

private:
    // Inside a list the name is ignored and the value appended. Inside an object a name used twice
    // keeps the last value.
    void Put(std::string_view name, Json value) {
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
        } else {
            top[std::string(name)] = std::move(value);
        }
    }
    // Stores the new container in its parent first and then keeps a pointer to the stored one.
    // That pointer stays valid because nothing is added to the parent, which could move its
    // elements, until the child is popped.
    void Push(std::string_view name, Json value) {
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            stack_.push_back(&top.back());
        } else {
            Json& slot = top[std::string(name)];
            slot = std::move(value);
            stack_.push_back(&slot);
        }
    }

    std::vector<Json*> stack_;
};

// Without components the "components" key is left out altogether, so a reader can tell a shortened
// entry from an object that has none.
Json DumpObject(GameObject& go, bool withComponents = true) {
    Transform* t = go.transform();
    const Vector3 p = t->position();
    const Vector3 e = t->eulerAngles();
    const Vector3 s = t->localScale();
    Json o = Json::object();
    o["path"] = go.GetPath();
    o["name"] = go.name;
    o["tag"] = go.tag;
    o["active"] = go.activeSelf();
    o["position"] = Vec({p.x, p.y, p.z});
    o["euler"] = Vec({e.x, e.y, e.z});
    o["scale"] = Vec({s.x, s.y, s.z});
    if (!withComponents) return o;
    Json components = Json::array();
    for (Component* c : go.GetAllComponents()) {
        // The Transform is already covered by position, euler and scale above.
        if (c == t) continue;
        Json entry = Json::object();
        entry["type"] = c->TypeName();
        entry["enabled"] = c->IsEnabled();
        entry["fields"] = DumpFields(*c);
        components.push_back(std::move(entry));
    }
    o["components"] = std::move(components);
    return o;
}

}  // namespace

Json DumpFields(Component& component) {
    Json fields = Json::object();
    DumpVisitor visitor(fields);
    component.Fields(visitor);
    return fields;
}

Json BuildStateDump() {
    // An empty function selects the other overload, which then lists each object in full.
    return BuildStateDump({});
}

Json BuildStateDump(const std::function<DumpDetail(const std::string& path)>& detail) {
    WorldState& w = World();
    Json dump = Json::object();
    dump["frame"] = Time::frameCount();
    dump["time"] = FloatJson(Time::time());
    dump["scene"] = w.activeScene ? w.activeScene->name() : std::string();
    Json statics = Json::object();
    ForEachStatics([&](const std::string& className, const std::function<void(FieldVisitor&)>& fields) {
        Json values = Json::object();
        DumpVisitor visitor(values);
        fields(visitor);
        statics[className] = std::move(values);
    });
    dump["statics"] = std::move(statics);
    Json objects = Json::array();
    std::vector<Scene*> scenes;
    for (auto& s : w.scenes) {
        // The persistent scene is held back and appended after the loop, so its objects come last
        // wherever it stands in the world's list.
        if (s.get() != w.persistentScene) scenes.push_back(s.get());
    }
    scenes.push_back(w.persistentScene);
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            root->VisitTree([&](GameObject& go) {
                const DumpDetail d = detail ? detail(go.GetPath()) : DumpDetail::Full;
                if (d != DumpDetail::None) objects.push_back(DumpObject(go, d == DumpDetail::Full));
                // Returning true goes on to the children even when this object was left out, so
                // DumpDetail::None hides one object and not its subtree.
                return true;
            });
        }
    }
    dump["objects"] = std::move(objects);
    return dump;
}

// The target is replaced by the final rename alone, so a failed write leaves an earlier dump as it
// was. The error pointer may be null.
bool WriteStateDump(const std::filesystem::path& path, std::string* error) {
    const std::string text = BuildStateDump().dump(2) + "\n";
    std::filesystem::path temp = path;
    // Placed beside the target, so the rename stays within one directory.
    temp += ".tmp";
    {
        // The enclosing block closes the stream before the rename, which some platforms refuse for
        // an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = fmt::format("cannot write '{}'", temp.string());
            return false;
        }
        out << text;
        // Pushes out buffered bytes now, so that a full disk shows in the stream state checked
        // next.
        out.flush();
        if (!out) {
            if (error) *error = fmt::format("writing '{}' failed", temp.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = fmt::format("cannot replace '{}': {}", path.string(), ec.message());
        // Reuses ec, so the message has to be formatted before this call.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace eng
