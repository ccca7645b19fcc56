/*
 * Builds canvas pieces in layers: Ui and Fill create a child object and place its rectangle,
 * AddImage and AddText put a graphic on an existing object, and AddTextButton combines these into
 * a captioned button. PixelSprite stands apart and paints a small texture from text, for use as an
 * image's sprite.
 */
#include "content/CanvasBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"

#include <string_view>
#include <utility>

namespace content::canvas {

eng::RectTransform* Rect(eng::GameObject* go) {
    auto* rt = go->GetComponent<eng::RectTransform>();
    return rt ? rt : go->AddComponent<eng::RectTransform>();
}

eng::GameObject* Ui(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 pivot,
                    eng::Vector2 position, eng::Vector2 size) {
    eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
    eng::RectTransform* rt = Rect(go);
    // Both anchors are the same point, so `sizeDelta` is the plain size and doesn't change with
    // the parent's.
    rt->SetAnchors(anchor, anchor, pivot);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

eng::GameObject* Fill(const std::string& name, eng::GameObject* parent, float inset) {
    return Fill(name, parent, eng::Vector2{inset, inset});
}

eng::GameObject* Fill(const std::string& name, eng::GameObject* parent, eng::Vector2 inset) {
    eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
    eng::RectTransform* rt = Rect(go);
    rt->SetAnchors({0, 0}, {1, 1}, {0.5f, 0.5f});
    // With the anchors at opposite corners, `sizeDelta` is the difference from the parent's size:
    // an inset of 5 in a parent 200 wide gives -10, so 190. A negative inset reaches past the
    // parent.
    rt->sizeDelta = {-2.0f * inset.x, -2.0f * inset.y};
    return go;
}

eng::Image* AddImage(eng::GameObject* go, const eng::Color& color, std::shared_ptr<eng::Sprite> sprite,
                     bool raycast) {
    auto* image = go->AddComponent<eng::Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    image->raycastTarget = raycast;
    return image;
}

eng::TextLabel* AddText(eng::GameObject* go, std::string text, float size, const eng::Color& color,
                        eng::TextAnchor alignment) {
    auto* label = go->AddComponent<eng::TextLabel>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

TextButton AddTextButton(eng::GameObject* go, const eng::Color& color, std::string caption, float fontSize,
                         const eng::Color& textColor, eng::Vector2 inset) {
    TextButton made;
    // The face is the only part that takes the pointer. AddText turns that off for the caption, so
    // a click on the words still lands on the button.
    made.face = AddImage(go, color, {}, true);
    made.button = go->AddComponent<eng::Button>();
    made.caption = AddText(Fill("Text", go, inset), std::move(caption), fontSize, textColor);
    return made;
}

std::shared_ptr<eng::Sprite> PixelSprite(const char* name, std::initializer_list<const char*> rows) {
    const int h = static_cast<int>(rows.size());
    // The first row sets the width, so there must be at least one row, and no later row may be
    // shorter, as each is read up to `w`. Longer rows are cut off.
    const int w = static_cast<int>(std::string_view(*rows.begin()).size());
    auto texture = std::make_shared<eng::Texture2D>(w, h);
    texture->name = name;
    texture->filterMode = eng::FilterMode::Point;
    // Texture rows count from the bottom up: of three rows, the first lands at y = 2 and the last
    // at y = 0.
    int y = h - 1;  // the first row is the top
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x) {
            const char c = row[x];
            // A tint multiplies these values: '#' takes the image's colour in full, 'o' about 59%
            // of it (150 / 255).
            const eng::Color32 texel = c == '#'   ? eng::Color32{255, 255, 255, 255}
                                       : c == 'o' ? eng::Color32{150, 150, 150, 255}
                                       : c == 'r' ? eng::Color32{214, 58, 48, 255}
                                       : c == 'd' ? eng::Color32{40, 44, 52, 255}
                                                  : eng::Color32{0, 0, 0, 0};
            texture->SetPixel32(x, y, texel);
        }
        --y;
    }
    texture->Apply(false);
    auto sprite = eng::Sprite::Create(texture);
    sprite->name = name;
    return sprite;
}

}  // namespace content::canvas
