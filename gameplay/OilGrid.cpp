/*
 * Fills a rectangle with copies of a template once, in Start, and then turns the whole set.
 * SetSize only stores the counts, so it must run before Start to have an effect.
 */
#include "gameplay/OilGrid.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Renderer.h"

#include <cmath>
#include <memory>

void OilGrid::SetSize(eng::Vector2 size) {
    xAmount = size.x;
    yAmount = size.y;
}

void OilGrid::Start() {
    const eng::GameObject* prefab = circlePrefab.get();
    if (!prefab) return;
    // An infinite count would keep the loops below from ever ending.
    if (!std::isfinite(xAmount) || !std::isfinite(yAmount) || !std::isfinite(spacing)) {
        eng::Log::Error("OilGrid: the grid's size or spacing is not a number", gameObject());
        return;
    }
    const eng::Vector3 origin = transform()->position();
    // One coloured copy of the template's material serves every dot.
    std::shared_ptr<eng::Material> material;
    // Comparing as float rounds a fraction up: 2.5 gives indices 0, 1 and 2. Zero or less gives no
    // dots.
    for (int a = 0; static_cast<float>(a) < xAmount; ++a) {
        for (int c = 0; static_cast<float>(c) < yAmount; ++c) {
            eng::GameObject* dot = eng::Object::Instantiate(prefab, transform(), true);
            dot->transform()->SetPosition({origin.x + static_cast<float>(a) * spacing, kDotHeight,
                                           origin.z + static_cast<float>(c) * spacing});
            if (auto* renderer = dot->GetComponent<eng::Renderer>()) {
                if (!material && renderer->sharedMaterial()) {
                    // Colouring a copy leaves the template's own material unchanged.
                    material = std::make_shared<eng::Material>(*renderer->sharedMaterial());
                    material->SetColor("_Color", color);
                }
                if (material) renderer->SetSharedMaterial(material);
            }
        }
    }
    // The dots are placed along the world axes, so the turn must come last to carry them round the
    // object's position, where the first dot stands.
    transform()->Rotate(eng::Vector3::up(), 45.0f, eng::Space::World);
}

void OilGrid::Fields(eng::FieldVisitor& v) {
    v.Field("circlePrefab", circlePrefab);
    v.Field("xAmount", xAmount);
    v.Field("yAmount", yAmount);
    v.Field("spacing", spacing);
    v.Field("color", color);
}
