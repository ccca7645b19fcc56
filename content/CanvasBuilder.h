#pragma once
// The small pieces the scene builders put their canvases together from: UI objects placed against their
// parent or filling it, images, labels, captioned buttons and pixel-art sprites. All sizes and positions are
// in canvas units; every object made is owned by its parent's scene like any other game object.

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/text/TextShaper.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace eng {
class Button;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class TextLabel;
}  // namespace eng

namespace content::canvas {

// The object's RectTransform, added when it has none yet.
eng::RectTransform* Rect(eng::GameObject* go);

// A UI object placed against its parent: both anchor corners at `anchor`, the pivot, the pivot's position
// and the size.
eng::GameObject* Ui(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 pivot,
                    eng::Vector2 position, eng::Vector2 size);

// A UI object filling its parent, inset by `inset` units on every side (or by x left and right, y top and
// bottom).
eng::GameObject* Fill(const std::string& name, eng::GameObject* parent, float inset);
eng::GameObject* Fill(const std::string& name, eng::GameObject* parent, eng::Vector2 inset);

// An image of one colour (or a sprite tinted by it) that lets the pointer through unless `raycast`.
eng::Image* AddImage(eng::GameObject* go, const eng::Color& color, std::shared_ptr<eng::Sprite> sprite = {},
                     bool raycast = false);

// A label that lets the pointer through.
eng::TextLabel* AddText(eng::GameObject* go, std::string text, float size, const eng::Color& color,
                        eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter);

// A button on `go`: a face of `color` that takes the pointer, the button, and a centred caption on a child
// "Text" filling the face inset by `inset`. The button does not tint its face until its target is set.
struct TextButton {
    eng::Button* button = nullptr;
    eng::Image* face = nullptr;
    eng::TextLabel* caption = nullptr;
};
TextButton AddTextButton(eng::GameObject* go, const eng::Color& color, std::string caption, float fontSize,
                         const eng::Color& textColor, eng::Vector2 inset = {});

// A point-filtered sprite painted from rows of characters, the first row on top: '#' white, 'o' grey,
// 'r' red, 'd' dark, anything else transparent. Tint it through the image's colour.
std::shared_ptr<eng::Sprite> PixelSprite(const char* name, std::initializer_list<const char*> rows);

}  // namespace content::canvas
