#pragma once
// RawImage: a whole texture (a render texture showing the game view, say) drawn over its RectTransform
// through uvRect, tinted by color.

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace eng {

class Texture;

class RawImage : public Graphic {
    ENG_COMPONENT(RawImage)

    std::shared_ptr<Texture> texture;
    // The part of the texture shown, in texture coordinates.
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Fields(FieldVisitor& v) override;
};

}  // namespace eng
