/*
 * Walks a canvas's object tree depth first and turns its graphics into triangles and pointer hit
 * areas in target pixels. BuildCanvasDraw runs a Builder once: Walk hands the current clip
 * rectangle down the tree, Emit places a graphic, records its hit area and passes images and
 * labels on to their own quad code, and Push stores the finished items. Shapes start as polygons,
 * in unit-square or label coordinates, are mapped to pixels, cut by the clip rectangle and then
 * fanned into triangles. One half-plane clipper serves both the textured vertices and the
 * unit-square shapes of filled images. CollectRootCanvases stands apart and picks which canvases
 * are drawn, and in what order.
 */
#include "engine/ui/UIDrawList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Clips any polygon whose corners carry a position (and whatever else Lerp interpolates).
template <class V, class Pos, class Lerp>
std::vector<V> ClipAgainst(const std::vector<V>& poly, Vector2 n, float d, Pos pos, Lerp lerp) {
    std::vector<V> out;
    if (poly.empty()) return out;
    // Cutting a convex polygon with one line adds at most one corner, so this reserve avoids
    // regrowth.
    out.reserve(poly.size() + 2);
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const V& a = poly[i];
        const V& b = poly[(i + 1) % poly.size()];
        const Vector2 pa = pos(a);
        const Vector2 pb = pos(b);
        // Signed distances from the cutting line (scaled by the length of n); zero counts as
        // inside.
        const float da = n.x * pa.x + n.y * pa.y - d;
        const float db = n.x * pb.x + n.y * pb.y - d;
        if (da >= 0.0f) out.push_back(a);
        // The edge crosses the line, so da and db lie on different sides and da - db cannot be
        // zero. With da = 3 and db = -1, t is 0.75. A corner exactly on the line whose neighbour
        // is outside is emitted twice, which only adds a triangle without area.
        if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(lerp(a, b, da / (da - db)));
    }
    return out;
}

// The colour comes from `a` alone, which is enough because the polygons built here have one colour
// at all corners.
UIVertex LerpVertex(const UIVertex& a, const UIVertex& b, float t) {
    return {a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t, a.color};
}

// Four cuts, one per side. The upper limits use negated normals: -x >= -xMax is the same as x <=
// xMax. A polygon wholly outside comes back empty, and the remaining cuts pass it through.
std::vector<UIVertex> ClipToRect(std::vector<UIVertex> poly, const Rect& clip) {
    auto pos = [](const UIVertex& v) { return v.position; };
    poly = ClipAgainst(poly, {1.0f, 0.0f}, clip.xMin(), pos, LerpVertex);
    poly = ClipAgainst(poly, {-1.0f, 0.0f}, -clip.xMax(), pos, LerpVertex);
    poly = ClipAgainst(poly, {0.0f, 1.0f}, clip.yMin(), pos, LerpVertex);
    poly = ClipAgainst(poly, {0.0f, -1.0f}, -clip.yMax(), pos, LerpVertex);
    return poly;
}

// Appends a convex polygon as triangles that all share its first corner. Four corners added when
// the item holds 8 vertices give 8, 9, 10 and 8, 10, 11. Fewer than three corners, as after a cut
// that leaves nothing, add neither vertices nor indices.
void AppendFan(UIDrawItem& item, const std::vector<UIVertex>& poly) {
    if (poly.size() < 3) return;
    const auto base = static_cast<std::uint32_t>(item.vertices.size());
    // Grow once for the whole fan (doubling, so long runs of glyphs stay linear).
    const std::size_t indexCount = item.indices.size() + 3 * (poly.size() - 2);
    if (item.indices.capacity() < indexCount)
        item.indices.reserve(std::max(indexCount, 2 * item.indices.capacity()));
    item.vertices.insert(item.vertices.end(), poly.begin(), poly.end());
    for (std::uint32_t k = 1; k + 1 < poly.size(); ++k) {
        item.indices.push_back(base);
        item.indices.push_back(base + k);
        item.indices.push_back(base + k + 1);
    }
}

// Overlap of two rectangles. The far edges are held at or above the near ones, so disjoint inputs
// give a rectangle of zero size, never a negative one: 0..10 with 20..30 becomes 20..20.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin());
    const float y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::max(x0, std::min(a.xMax(), b.xMax()));
    const float y1 = std::max(y0, std::min(a.yMax(), b.yMax()));
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Climbs from the graphic to the root and fails at the first CanvasGroup that does not block
// raycasts. A group with ignoreParentGroups ends the climb, but only after the other groups on its
// own object have been looked at.
bool BlocksRaycasts(const Graphic& g) {
    for (Transform* t = g.transform(); t; t = t->parent()) {
        bool stop = false;
        bool blocks = true;
        t->gameObject()->ForEachComponent<CanvasGroup>([&](CanvasGroup* group) {
            // The visitor cannot break out of the iteration, so once the answer is no, the
            // remaining groups are skipped here.
            if (!blocks) return;
            if (!group->blocksRaycasts) blocks = false;
            if (group->ignoreParentGroups) stop = true;
        });
        if (!blocks) return false;
        if (stop) break;
    }
    return true;
}

// One graphic's placement in the target: its matrix to pixels and, for unrotated rectangles, the rectangle
// snapped to whole pixels.
struct Placement {
    Matrix4x4 toCanvas;
    float scale = 1.0f;
    Vector2 offset;  // canvas size × pivot
    bool aligned = false;
    // The snapped corners; set only when `aligned` is true.
    Vector2 pxMin, pxMax;
    Rect local;

    // Goes from the rectangle's space to canvas space, moves the origin from the canvas pivot to
    // its bottom-left corner, then scales to pixels. On an 800 x 600 canvas with a central pivot
    // and scale 2, the canvas point (0, 0) lands on pixel (800, 600).
    Vector2 ToPixels(Vector2 localPoint) const {
        const Vector3 c = toCanvas.MultiplyPoint3x4({localPoint.x, localPoint.y, 0.0f});
        return (Vector2{c.x, c.y} + offset) * scale;
    }
};

class Builder {
public:
    Builder(Canvas& canvas, bool withGeometry) : canvas_(canvas), withGeometry_(withGeometry) {
        scale_ = canvas.effectiveScaleFactor();
        const RectTransform* rt = canvas.GetComponent<RectTransform>();
        // A canvas without a RectTransform is treated as having its pivot at the centre.
        const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
        offset_ = canvas.canvasSize() * pivot;
        draw_.canvas = &canvas;
        draw_.targetSize = canvas.pixelSize();
    }

    // Moves the result out, so a Builder is good for a single run.
    UICanvasDraw Run() {
        Walk(*canvas_.transform(), false, Rect{});
        return std::move(draw_);
    }

private:
    // `clip` and `clipped` are copies, so a mask narrows them for its own subtree and leaves its
    // siblings untouched. An inactive object ends the walk for everything below it.
    void Walk(Transform& t, bool clipped, Rect clip) {
        GameObject* go = t.gameObject();
        if (!go->activeSelf()) return;
        Mask* mask = go->GetComponent<Mask>();
        if (mask && !mask->enabled()) mask = nullptr;
        go->ForEachComponent<Graphic>([&](Graphic* g) {
            // The object's own graphics are emitted with the clip from above, before its own mask
            // is applied. Hiding the mask graphic drops its triangles but keeps its hit area.
            if (g->enabled()) Emit(*g, clipped, clip, mask && !mask->showMaskGraphic);
        });
        if (mask) {
            if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
                const Rect bounds = PixelBounds(*rt);
                // Nested masks can only shrink the visible area; the outermost one starts it.
                clip = clipped ? Intersect(clip, bounds) : bounds;
                clipped = true;
            }
        }
        for (Transform* child : t.children()) Walk(*child, clipped, clip);
    }

    // Uses the snapped rectangle where there is one, so the clip edge matches the drawn edge.
    // Otherwise it takes the upright box around the four corners, which for a turned mask is
    // larger than the mask itself.
    Rect PixelBounds(const RectTransform& rt) const {
        const Placement p = Place(rt);
        if (p.aligned) return Rect::MinMaxRect(p.pxMin.x, p.pxMin.y, p.pxMax.x, p.pxMax.y);
        const Rect r = p.local;
        const Vector2 c[4] = {p.ToPixels(r.min()), p.ToPixels({r.xMin(), r.yMax()}), p.ToPixels(r.max()),
                              p.ToPixels({r.xMax(), r.yMin()})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Vector2& v : c) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }

    Placement Place(const RectTransform& rt) const {
        Placement p;
        p.toCanvas = rt.localToCanvasMatrix();
        p.scale = scale_;
        p.offset = offset_;
        p.local = rt.rect();
        const Matrix4x4& m = p.toCanvas;
        // Aligned means no shear or turn in the plane and positive scale on both axes. A half turn
        // or a mirrored rectangle has a negative diagonal, so it takes the unsnapped path, where
        // min and max may change places.
        p.aligned =
            std::abs(m(0, 1)) < 1e-5f && std::abs(m(1, 0)) < 1e-5f && m(0, 0) > 0.0f && m(1, 1) > 0.0f;
        if (p.aligned) {
            const Vector2 a = p.ToPixels(p.local.min());
            const Vector2 b = p.ToPixels(p.local.max());
            // Each edge is rounded by itself, so neighbours that share an edge still meet without
            // a gap. An extent of 10.4 to 20.6 becomes 10 to 21, while a thin one of 10.1 to 10.4
            // collapses to nothing.
            p.pxMin = {std::round(a.x), std::round(a.y)};
            p.pxMax = {std::round(b.x), std::round(b.y)};
        }
        return p;
    }

    // The pixel position of a point given as a fraction of `within` (a rectangle in local units).
    Vector2 UnitToPixels(const Placement& p, const Rect& within, Vector2 unit, bool snap) const {
        // Only an aligned placement has snapped corners to interpolate between; `snap` has no
        // effect on the other path.
        if (p.aligned) {
            // Inside the snapped rectangle; the local rectangle's fractions map straight onto it.
            const Vector2 lo = p.local.width != 0.0f && p.local.height != 0.0f
                                   ? Rect::PointToNormalized(p.local, within.min())
                                   : Vector2::zero();
            // With a zero width or height the normalising is skipped and the fractions 0 and 1
            // stand in for it.
            const Vector2 hi = p.local.width != 0.0f && p.local.height != 0.0f
                                   ? Rect::PointToNormalized(p.local, within.max())
                                   : Vector2{1.0f, 1.0f};
            // With local 0..100, `within` 25..75 and pixels 10..210, unit 0 gives fraction 0.25
            // and pixel 60, and unit 0.5 gives pixel 110.
            const Vector2 f = lo + (hi - lo) * unit;
            Vector2 px = p.pxMin + (p.pxMax - p.pxMin) * f;
            if (snap) px = {std::round(px.x), std::round(px.y)};
            return px;
        }
        return p.ToPixels(within.min() + within.size() * unit);
    }

    // Each unit corner serves both as a position in `within` and as a position in `uv`, so a
    // partly filled image shows the matching part of its texture instead of squeezing the whole
    // into the smaller shape.
    void AddQuadPolygons(UIDrawItem& item, const Placement& p, const Rect& within,
                         const std::vector<UnitPolygon>& polys, const Rect& uv, const Color& color, bool snap,
                         bool clipped, const Rect& clip) {
        for (const UnitPolygon& unit : polys) {
            std::vector<UIVertex>& poly = polygon_;
            poly.clear();
            for (const Vector2& u : unit) {
                poly.push_back({UnitToPixels(p, within, u, snap), uv.min() + uv.size() * u, color});
            }
            if (clipped) {
                // ClipToRect takes its polygon by value, so the scratch buffer keeps its storage
                // for the next polygon.
                AppendFan(item, ClipToRect(poly, clip));
            } else {
                AppendFan(item, poly);
            }
        }
    }

    // The hit area is recorded before the checks that skip geometry, so a hidden mask graphic, a
    // fully transparent graphic and a hits-only build still take pointers. A graphic without a
    // RectTransform yields nothing at all.
    void Emit(const Graphic& g, bool clipped, const Rect& clip, bool hideGraphic) {
        const RectTransform* rt = g.rectTransform();
        if (!rt) return;
        const Placement p = Place(*rt);
        if (g.raycastTarget && BlocksRaycasts(g)) {
            UIHitArea hit;
            hit.graphic = &g;
            const Rect r = p.local;
            if (p.aligned) {
                // The same snapped corners as the drawn quad, so the pointer area agrees with what
                // is seen.
                hit.corners = {p.pxMin, Vector2{p.pxMin.x, p.pxMax.y}, p.pxMax,
                               Vector2{p.pxMax.x, p.pxMin.y}};
            } else {
                hit.corners = {p.ToPixels(r.min()), p.ToPixels({r.xMin(), r.yMax()}), p.ToPixels(r.max()),
                               p.ToPixels({r.xMax(), r.yMin()})};
            }
            // The corners stay uncut; Contains applies the clip separately.
            hit.clipped = clipped;
            hit.clip = clip;
            draw_.hits.push_back(hit);
        }
        if (!withGeometry_ || hideGraphic) return;
        const Color c = g.EffectiveColor();
        if (c.a <= 0.0f) return;
        const Color linear = c.linear();
        // Types other than these three leave only their hit area.
        if (const auto* image = dynamic_cast<const Image*>(&g)) {
            EmitImage(*image, p, linear, clipped, clip);
        } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
            UIDrawItem item;
            item.graphic = &g;
            item.texture = raw->texture;
            AddQuadPolygons(item, p, p.local, UnitSquare(), raw->uvRect, linear, false, clipped, clip);
            Push(std::move(item));
        } else if (const auto* label = dynamic_cast<const TextLabel*>(&g)) {
            // Shaping may rebuild the label's cache, so shapedForPixels needs a mutable label.
            EmitText(const_cast<TextLabel&>(*label), p, linear, clipped, clip);
        }
    }

    // Without a sprite the item has no texture and draws as plain colour. Aspect fitting changes
    // only `within`, so the hit area still covers the full rectangle.
    void EmitImage(const Image& image, const Placement& p, const Color& color, bool clipped,
                   const Rect& clip) {
        UIDrawItem item;
        item.graphic = &image;
        Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
        Rect within = p.local;
        if (const Sprite* sprite = image.sprite.get()) {
            item.texture = sprite->texture();
            uv = sprite->uvRect();
            // The height check keeps the division below from dividing by zero.
            if (image.preserveAspect && sprite->rect().height > 0.0f)
                within = PreserveAspect(within, sprite->rect().width / sprite->rect().height);
        }
        if (image.type == Image::Type::Filled) {
            const std::vector<UnitPolygon> polys = ImageFillPolygons(image.fillMethod, image.fillOrigin,
                                                                     image.fillClockwise, image.fillAmount());
            // A bar fills in whole pixels; radial fills keep their exact edge.
            const bool snap = image.fillMethod == Image::FillMethod::Horizontal ||
                              image.fillMethod == Image::FillMethod::Vertical;
            AddQuadPolygons(item, p, within, polys, uv, color, snap, clipped, clip);
        } else {
            AddQuadPolygons(item, p, within, UnitSquare(), uv, color, false, clipped, clip);
        }
        Push(std::move(item));
    }

    void EmitText(TextLabel& label, const Placement& p, const Color& color, bool clipped, const Rect& clip) {
        const Vector3 column{p.toCanvas(0, 0), p.toCanvas(1, 0), p.toCanvas(2, 0)};
        // The length of the matrix's first column is the label's horizontal scale, which holds
        // even when the label is rotated. Canvas scale 2 and local scale 1.5 give 3 pixels per
        // unit; a local scale of zero counts as 1 so that it cannot turn ppu into a zero divisor.
        const float localScale = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
        const float ppu = scale_ * (localScale > 0.0f ? localScale : 1.0f);
        const TextLabel::Output& out = label.shapedForPixels(ppu);
        // An item has room for one font's atlas, so glyphs are grouped by font, in the order in
        // which the fonts first appear.
        std::vector<UIDrawItem> byFont;
        for (const GlyphQuad& q : out.quads) {
            // Looked up afresh for every glyph, because adding to byFont can move the earlier
            // items.
            UIDrawItem* item = nullptr;
            for (UIDrawItem& existing : byFont) {
                if (existing.font == q.font) item = &existing;
            }
            if (!item) {
                byFont.push_back(UIDrawItem{});
                item = &byFont.back();
                item->graphic = &label;
                item->font = q.font;
            }
            // Glyph quads are in pixels from the pivot; the atlas v runs from its top row.
            const Vector2 localMin = q.min / ppu;
            const Vector2 localMax = q.max / ppu;
            std::vector<UIVertex> poly;
            const float u0 = q.uv.xMin(), u1 = q.uv.xMax(), vTop = q.uv.yMin(), vBottom = q.uv.yMax();
            if (p.aligned) {
                const Vector2 a = p.ToPixels(localMin);
                // Position and size are rounded separately, so a glyph keeps its pixel size
                // wherever it lands. From 10.4 with width 7.4 it covers 10 to 17; rounding both
                // edges would stretch it to 18.
                const Vector2 lo{std::round(a.x), std::round(a.y)};
                const Vector2 hi = lo + Vector2{std::round(q.max.x - q.min.x), std::round(q.max.y - q.min.y)};
                poly = {{lo, {u0, vBottom}, color},
                        {{lo.x, hi.y}, {u0, vTop}, color},
                        {hi, {u1, vTop}, color},
                        {{hi.x, lo.y}, {u1, vBottom}, color}};
            } else {
                poly = {{p.ToPixels(localMin), {u0, vBottom}, color},
                        {p.ToPixels({localMin.x, localMax.y}), {u0, vTop}, color},
                        {p.ToPixels(localMax), {u1, vTop}, color},
                        {p.ToPixels({localMax.x, localMin.y}), {u1, vBottom}, color}};
            }
            if (clipped) poly = ClipToRect(std::move(poly), clip);
            AppendFan(*item, poly);
        }
        for (UIDrawItem& item : byFont) Push(std::move(item));
    }

    // Drops items left without triangles, such as those wholly clipped away or filled to zero.
    void Push(UIDrawItem item) {
        if (item.indices.empty()) return;
        draw_.items.push_back(std::move(item));
    }

    // The whole rectangle, as the one polygon of a simple image.
    static const std::vector<UnitPolygon>& UnitSquare() {
        static const std::vector<UnitPolygon> square{UnitPolygon{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
        return square;
    }

    Canvas& canvas_;
    bool withGeometry_;
    std::vector<UIVertex> polygon_;  // one polygon's corners, reused from polygon to polygon
    float scale_ = 1.0f;
    Vector2 offset_;
    UICanvasDraw draw_;
};

// The unit square's part inside the wedge from `from` (radians) sweeping `sweep` (signed, |sweep| <= 90
// degrees) about centre c.
UnitPolygon Wedge(Vector2 c, float from, float sweep) {
    UnitPolygon square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float to = from + sweep;
    // Sorting the two angles makes a clockwise and a counter-clockwise sweep over the same range
    // give the same wedge.
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    // Inside = left of the ray at lo and right of the ray at hi.
    const Vector2 nLo{-std::sin(lo), std::cos(lo)};
    const Vector2 nHi{std::sin(hi), -std::cos(hi)};
    // Taking d as dot(n, c) puts both cutting lines through the centre. With c at (0, 0) and
    // angles from 0 to 45 degrees, the cuts keep y >= 0 and y <= x, leaving the triangle (0, 0),
    // (1, 1), (1, 0).
    square = ClipPolygon(square, nLo, nLo.x * c.x + nLo.y * c.y);
    square = ClipPolygon(square, nHi, nHi.x * c.x + nHi.y * c.y);
    return square;
}

}  // namespace

bool UIHitArea::Contains(Vector2 point) const {
    if (clipped && !clip.Contains(point)) return false;
    // Inside a convex quad: the same side of every edge (either winding).
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = corners[static_cast<std::size_t>(i)];
        const Vector2 b = corners[static_cast<std::size_t>((i + 1) % 4)];
        // Positive when the point is left of the edge, negative when right. For the edge (0, 0) to
        // (0, 10) and the point (3, 5) it is -30.
        const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        const int s = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
        // A point on the edge's line is on neither side, so this edge does not rule it out.
        if (s == 0) continue;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

UnitPolygon ClipPolygon(const UnitPolygon& polygon, Vector2 n, float d) {
    return ClipAgainst(
        polygon, n, d, [](const Vector2& v) { return v; },
        [](const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; });
}

std::vector<UnitPolygon> ImageFillPolygons(Image::FillMethod method, int origin, bool clockwise,
                                           float amount) {
    // NaN is tested first because std::clamp would let it through, and the comparison below would
    // not catch it.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return {};
    const UnitPolygon square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    switch (method) {
        case Image::FillMethod::Horizontal:
            if (origin == static_cast<int>(Image::OriginHorizontal::Right))
                return {ClipPolygon(square, {1.0f, 0.0f}, 1.0f - amount)};
            // With amount 0.25 this keeps x <= 0.25; the right-hand origin above keeps x >= 0.75.
            return {ClipPolygon(square, {-1.0f, 0.0f}, -amount)};
        case Image::FillMethod::Vertical:
            if (origin == static_cast<int>(Image::OriginVertical::Top))
                return {ClipPolygon(square, {0.0f, 1.0f}, 1.0f - amount)};
            return {ClipPolygon(square, {0.0f, -1.0f}, -amount)};
        default:
            break;
    }
    // A full radial fill needs no wedges, whatever its origin or direction.
    if (amount >= 1.0f) return {square};
    // Radial fills: a centre, the angle the square spans from it, and the angle the fill starts at (the
    // start edge's direction when sweeping counter-clockwise; a clockwise fill starts at the other edge).
    Vector2 centre;
    float start = 0.0f;  // counter-clockwise start
    float span = 0.0f;
    // Wraps any origin into 0..3, negative ones included: -1 becomes 3 and 5 becomes 1.
    const int o = ((origin % 4) + 4) % 4;
    if (method == Image::FillMethod::Radial90) {
        static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        centre = corners[o];
        // The start angle is that of the edge from which a counter-clockwise quarter turn covers
        // the square: 0 degrees from the bottom-left corner, 270 from the top-left.
        start = static_cast<float>(o == 0 ? 0 : o == 1 ? 3 : o == 2 ? 2 : 1) * kPi * 0.5f;
        span = kPi * 0.5f;
    } else if (method == Image::FillMethod::Radial180) {
        static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        centre = edges[o];
        // From the middle of an edge, the half turn begins along that edge: at the bottom it runs
        // from 0 to 180 degrees, at the left from 270 to 450.
        start = static_cast<float>(o == 0 ? 0 : o == 1 ? 3 : o == 2 ? 2 : 1) * kPi * 0.5f;
        span = kPi;
    } else {
        centre = {0.5f, 0.5f};
        // Origin 0 bottom, 1 right, 2 top, 3 left: the direction the fill starts from.
        start = static_cast<float>(o == 0 ? 3 : o == 1 ? 0 : o == 2 ? 1 : 2) * kPi * 0.5f;
        span = 2.0f * kPi;
    }
    const float sweep = span * amount;
    std::vector<UnitPolygon> out;
    const float direction = clockwise ? -1.0f : 1.0f;
    // Radial360 starts at its origin's direction either way; Radial90/180 start at the far edge when
    // sweeping clockwise, so the fill grows into the square.
    float from = start;
    // For Radial90 at origin 0, clockwise, the fill starts at 90 degrees; an amount of 0.5 covers
    // 90 down to 45.
    if (clockwise && method != Image::FillMethod::Radial360) from = start + span;
    // Pieces stop at 90 degrees because Wedge intersects two half-planes, which cannot describe a
    // sweep beyond 180. A Radial360 amount of 0.6 sweeps 216 degrees as 90, 90 and 36. The small
    // tolerance prevents a last sliver caused by rounding.
    for (float done = 0.0f; done < sweep - 1e-6f;) {
        const float piece = std::min(kPi * 0.5f, sweep - done);
        UnitPolygon w = Wedge(centre, from + direction * done, direction * piece);
        if (w.size() >= 3) out.push_back(std::move(w));
        done += piece;
    }
    return out;
}

// Shrinks one axis and centres the result on it. In a 100 x 100 rectangle, aspect 2 gives height
// 50 with y moved up by 25, and aspect 0.5 gives width 50 with x moved by 25. An empty rectangle
// or an aspect that is zero, negative or NaN returns the input unchanged.
Rect PreserveAspect(const Rect& rect, float spriteAspect) {
    if (!(spriteAspect > 0.0f) || rect.height <= 0.0f || rect.width <= 0.0f) return rect;
    const float rectAspect = rect.width / rect.height;
    Rect out = rect;
    if (spriteAspect > rectAspect) {
        out.height = rect.width / spriteAspect;
        out.y = rect.y + (rect.height - out.height) * 0.5f;
    } else {
        out.width = rect.height * spriteAspect;
        out.x = rect.x + (rect.width - out.width) * 0.5f;
    }
    return out;
}

std::vector<Canvas*> CollectRootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::allCanvases()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas() || c->renderMode == RenderMode::WorldSpace)
            continue;
        roots.push_back(c);
    }
    auto cameraDepth = [](const Canvas* c) {
        const Camera* cam = c->worldCamera.get();
        return cam ? cam->depth : 0.0f;
    };
    // The stable sort keeps the order of allCanvases() for canvases that compare equal.
    std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) {
        // A camera canvas with no camera assigned is sorted among the overlay canvases.
        const bool aCam = a->renderMode == RenderMode::ScreenSpaceCamera && a->worldCamera.get();
        const bool bCam = b->renderMode == RenderMode::ScreenSpaceCamera && b->worldCamera.get();
        if (aCam != bCam) return aCam;
        // Equal depths fall through to sortingOrder; cameraDepth is reached only when both
        // canvases have a camera.
        if (aCam && cameraDepth(a) != cameraDepth(b)) return cameraDepth(a) < cameraDepth(b);
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

// The result holds plain pointers to the canvas, its graphics and fonts, so it must not outlive
// them.
UICanvasDraw BuildCanvasDraw(Canvas& canvas, bool withGeometry) {
    return Builder(canvas, withGeometry).Run();
}

}  // namespace eng
