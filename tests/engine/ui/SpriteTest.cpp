/*
 * Checks that a sprite's rectangle is cut to its texture and yields matching texture coordinates,
 * with full coordinates when there is no texture.
 */
#include "engine/ui/Sprite.h"

#include "engine/gfx/Texture.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(SpriteTest, RectsAreClippedToTheTextureAndGiveTextureCoordinates) {
    auto texture = std::make_shared<Texture2D>(64, 32);
    auto whole = Sprite::Create(texture);
    EXPECT_EQ(whole->rect().size(), (Vector2{64, 32}));
    EXPECT_EQ(whole->uvRect().size(), (Vector2{1, 1}));

    // From (32, 16) a 64 by 32 texture has only 32 by 16 texels left; 32 / 64 and 16 / 32 both
    // give 0.5.
    auto part = Sprite::Create(texture, Rect(32, 16, 64, 64), {0, 0}, 0.0f);
    EXPECT_EQ(part->rect().position(), (Vector2{32, 16}));
    EXPECT_EQ(part->rect().size(), (Vector2{32, 16}));
    EXPECT_EQ(part->uvRect().position(), (Vector2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(part->pixelsPerUnit(), 100.0f);  // nonsense replaced by the default

    auto none = Sprite::Create(nullptr);
    EXPECT_EQ(none->uvRect().size(), (Vector2{1, 1}));
}

}  // namespace
