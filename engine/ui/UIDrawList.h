#pragma once
// The UI as drawable geometry: for one root canvas, every visible graphic below it in drawing order (depth
// first, parents before children, components in order) as coloured, textured triangles in the target's
// pixels (origin bottom-left), clipped by the masks above it, plus the hit area the event system tests
// pointers against. Rectangles that are not rotated are snapped to whole pixels, so the UI stays crisp at
// any scale factor. Colours are linear (the UI is drawn into an sRGB target with blending in linear space).
//
// The geometry helpers (ImageFillPolygon, ClipPolygon) are plain functions so they can be tested alone.

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Canvas;
class Font;
class Graphic;
class Texture;

struct UIVertex {
    Vector2 position;  // target pixels
    Vector2 uv;
    Color color;  // linear, alpha straight
};

struct UIDrawItem {
    const Graphic* graphic = nullptr;
    // What the triangles sample: a texture, or a font's glyph atlas (the renderer uploads it); neither: a
    // plain white texel.
    std::shared_ptr<Texture> texture;
    Font* font = nullptr;
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The area that takes pointer hits for one raycast-target graphic.
struct UIHitArea {
    const Graphic* graphic = nullptr;
    std::array<Vector2, 4> corners;  // pixels: bottom-left, top-left, top-right, bottom-right
    bool clipped = false;
    Rect clip;  // pixels, when clipped
    bool Contains(Vector2 point) const;
};

struct UICanvasDraw {
    Canvas* canvas = nullptr;
    Vector2 targetSize;
    std::vector<UIDrawItem> items;
    std::vector<UIHitArea> hits;  // drawing order (the last one is on top)
};

// Enabled root canvases on active objects, in the order the UI draws them: screen-space camera canvases
// first (by their camera's depth, then sortingOrder), then overlay canvases by sortingOrder (ties in the
// order they were enabled). World-space canvases are not drawn by the UI pass.
std::vector<Canvas*> CollectRootCanvases();

// Builds the canvas's geometry (withGeometry false: only the hit areas, for the event system).
UICanvasDraw BuildCanvasDraw(Canvas& canvas, bool withGeometry = true);

// A convex polygon in the unit square of a rectangle (0..1 on both axes), each corner with its position.
using UnitPolygon = std::vector<Vector2>;

// The part of the unit square that a filled image shows: one or more convex polygons (Radial180 and
// Radial360 fill in pieces of up to 90 degrees about their centre).
std::vector<UnitPolygon> ImageFillPolygons(Image::FillMethod method, int origin, bool clockwise,
                                           float amount);

// Sutherland-Hodgman clip of a convex polygon against the half-plane where dot(n, p) >= d.
UnitPolygon ClipPolygon(const UnitPolygon& polygon, Vector2 n, float d);

// The rectangle of a sprite of this aspect (width / height) fitted inside `rect`, centred.
Rect PreserveAspect(const Rect& rect, float spriteAspect);

}  // namespace eng
