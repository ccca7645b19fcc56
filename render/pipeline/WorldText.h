#pragma once
// World text in the pixel-art look: every visible TextMesh3D label (price tags, prompts, coin counters) is
// rasterised on the CPU into an overlay of the camera's low-resolution buffer size, one glyph texel per
// buffer pixel, coverage cut hard at one half (no smoothing) and a one-pixel shadow below and to the right.
// Each label faces the camera and is placed at its object's projected position rounded to a whole buffer
// pixel, so it is upscaled with the rest of the picture and stays crisp at every whole-pixel scale. A label's
// size follows its world size (TextMesh3D's characterSize and fontSize) seen through the camera; the font is
// rasterised at that many pixels.

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/VectorInt.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace eng {
class Camera;
class Font;
class TextMesh3D;
class Texture2D;
}  // namespace eng

namespace vantrel {

class WorldText {
public:
    // Labels rasterised below this many pixels per line are skipped (unreadable); above the largest they are
    // drawn at it.
    static constexpr int kSmallestPixelSize = 5;
    static constexpr int kLargestPixelSize = 64;
    // The shadow's colour (dark blue-black, fully opaque).
    static constexpr std::uint8_t kShadowR = 12, kShadowG = 16, kShadowB = 28;

    // One label to stamp: its text block at a pixel position of the overlay.
    struct Label {
        eng::TextMesh3D* text = nullptr;
        eng::Vector2Int anchorPixel;  // overlay pixel of the label's origin (row 0 at the bottom)
        int pixelSize = 0;            // font pixel size to rasterise at
    };

    // The labels a camera sees: active, enabled TextMesh3D components with text, in front of the camera and
    // on its culling layers, with `viewProjection` the camera's matrix for the buffer of `bufferSize`.
    static std::vector<Label> Collect(const eng::Camera& camera, const eng::Matrix4x4& viewProjection,
                                      eng::Vector2Int bufferSize);

    // Stamps the labels into the overlay (resized to `bufferSize` and cleared first) and uploads it unless it
    // holds what was uploaded last (the software renderer would wait for the frame that last drew with it).
    // Returns the number of glyph texels written (0: nothing to draw).
    int Stamp(const std::vector<Label>& labels, eng::Vector2Int bufferSize);

    const std::shared_ptr<eng::Texture2D>& overlay() const { return overlay_; }

    // The default font at a pixel size, loaded once per size; null when the font is missing.
    std::shared_ptr<eng::Font> FontAt(int pixelSize);

private:
    std::shared_ptr<eng::Texture2D> overlay_;
    // The texels of the last upload, and the texture and size they went to.
    std::vector<eng::Color32> uploaded_;
    const eng::Texture2D* uploadedTo_ = nullptr;
    eng::Vector2Int uploadedSize_;
    std::map<int, std::shared_ptr<eng::Font>> fonts_;
};

}  // namespace vantrel
