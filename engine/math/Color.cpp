/*
 * Converts colours between sRGB and linear, RGB and HSV, and float and 8-bit channels, and prints
 * both types. Float channels become bytes through ToByte, which rounds, whereas blends of two
 * Color32 values go through LerpByte, which truncates. The index operators let CheckedIndex report
 * a bad index and bring it into 0..3 before they pick a channel. The functions keep no state of
 * their own.
 */
#include "engine/math/Color.h"
#include "engine/math/MathCheck.h"

#include <cmath>
#include <ostream>

namespace eng {

float& Color::operator[](int i) {
    i = CheckedIndex(i, 4, "Color index out of range");
    return i <= 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
}

float Color::operator[](int i) const {
    i = CheckedIndex(i, 4, "Color index out of range");
    return i <= 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
}

Color Color::linear() const {
    return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
    return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    const float max = Mathf::Max(Mathf::Max(rgb.r, rgb.g), rgb.b);
    const float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    const float delta = max - min;
    v = max;
    // For black the maximum is 0, so the ratio would be 0 / 0; saturation is set to 0 instead.
    s = max > 0.0f ? delta / max : 0.0f;
    // A grey has no hue. Returning here also keeps the divisions by delta below from dividing by
    // zero.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    // The largest channel picks a third of the colour wheel, measured in sixths: around 0 for red,
    // 2 for green, 4 for blue.
    if (max == rgb.r)
        h = (rgb.g - rgb.b) / delta;
    else if (max == rgb.g)
        h = (rgb.b - rgb.r) / delta + 2.0f;
    else
        h = (rgb.r - rgb.g) / delta + 4.0f;
    h /= 6.0f;
    // Only the red case can go negative: (1, 0, 0.5) gives -0.5, then -0.083, and wraps to 0.917.
    if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    h = Mathf::Repeat(h, 1.0f);
    if (s <= 0.0f) {
        Color grey{v, v, v, 1.0f};
        if (!hdr) grey = {Mathf::Clamp01(v), Mathf::Clamp01(v), Mathf::Clamp01(v), 1.0f};
        return grey;
    }
    const float h6 = h * 6.0f;
    // Repeat may return exactly 1, which makes h6 equal 6; the modulo takes that back to sector 0,
    // red.
    const int sector = static_cast<int>(std::floor(h6)) % 6;
    const float f = h6 - std::floor(h6);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    // p is the lowest channel, q falls and t rises across a sector. Hue 0.25 with s = v = 1 gives
    // h6 = 1.5, sector 1, f = 0.5 and so (0.5, 1, 0).
    const float t = v * (1.0f - s * (1.0f - f));
    Color c;
    switch (sector) {
        case 0:
            c = {v, t, p, 1.0f};
            break;
        case 1:
            c = {q, v, p, 1.0f};
            break;
        case 2:
            c = {p, v, t, 1.0f};
            break;
        case 3:
            c = {p, q, v, 1.0f};
            break;
        case 4:
            c = {t, p, v, 1.0f};
            break;
        default:
            c = {v, p, q, 1.0f};
            break;
    }
    if (!hdr) {
        c.r = Mathf::Clamp01(c.r);
        c.g = Mathf::Clamp01(c.g);
        c.b = Mathf::Clamp01(c.b);
    }
    return c;
}

namespace {

std::uint8_t ToByte(float channel) {
    // Clamp01 lets NaN through, since both of its comparisons are false, and converting NaN to an
    // integer is undefined.
    if (std::isnan(channel)) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(Mathf::Clamp01(channel) * 255.0f));
}

// Unclamped lerps can leave 0..255; those ends are kept rather than wrapping round.
std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t) {
    const float v = a + (static_cast<float>(b) - static_cast<float>(a)) * t;
    // Written as a negation so that NaN also ends up here and not in the cast below.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::uint8_t& Color32::operator[](int i) {
    i = CheckedIndex(i, 4, "Color32 index out of range");
    return i <= 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
}

std::uint8_t Color32::operator[](int i) const {
    i = CheckedIndex(i, 4, "Color32 index out of range");
    return i <= 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t)};
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

std::ostream& operator<<(std::ostream& out, const Color32& c) {
    // The int conversion makes the stream print numbers; a std::uint8_t would come out as a
    // character.
    return out << "RGBA(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ')';
}

}  // namespace eng
