/*
 * Builds sprites from a texture and a texel rectangle, and converts that rectangle to texture
 * coordinates. Both Create overloads end in the first one, which does the clipping.
 */
#include "engine/ui/Sprite.h"

#include "engine/gfx/Texture.h"

#include <algorithm>

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    if (texture) {
        const float w = static_cast<float>(texture->width());
        const float h = static_cast<float>(texture->height());
        // Edges are ordered, then clipped: on a texture 64 wide, -10 to 20 becomes 0 to 20.
        const float x0 = std::clamp(std::min(rect.xMin(), rect.xMax()), 0.0f, w);
        const float x1 = std::clamp(std::max(rect.xMin(), rect.xMax()), 0.0f, w);
        const float y0 = std::clamp(std::min(rect.yMin(), rect.yMax()), 0.0f, h);
        const float y1 = std::clamp(std::max(rect.yMin(), rect.yMax()), 0.0f, h);
        sprite->rect_ = Rect::MinMaxRect(x0, y0, x1, y1);
        sprite->name = texture->name;
    }
    sprite->texture_ = std::move(texture);
    sprite->pivot_ = pivot;
    // Zero, negative and NaN values all fail the test and become 100.
    sprite->pixelsPerUnit_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture) {
    // Measured before the call below, because moving the texture in the same argument list could
    // empty it first.
    const Rect whole = texture ? Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                      static_cast<float>(texture->height()))
                               : Rect{};
    return Create(std::move(texture), whole);
}

Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(texture_->width());
    const float h = static_cast<float>(texture_->height());
    // On a texture 256 wide, x 64 and width 32 give 0.25 and 0.125.
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace eng
