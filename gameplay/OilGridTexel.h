#pragma once
// One texel of the oil grid's data texture and the rules every reader of the grid shares: red says whether
// the cell holds oil, green which area it belongs to, blue and alpha ride along. Cells are stored turned by a
// half turn: cell (x, y) of a w x h grid lives at texel (w - 1 - x, h - 1 - y).

#include "engine/math/Color.h"
#include "engine/math/VectorInt.h"

#include <cstddef>
#include <cstdint>

struct OilGridTexel {
    // Areas the game has; decoded indices at or above this are not an area.
    static constexpr int kAreaCount = 8;
    // The area index of "no area".
    static constexpr int kNoArea = -1;

    // Oil when R / 255 >= 0.5, that is R >= 128.
    static bool HasOil(const eng::Color32& texel) { return texel.r >= 128; }

    // The area index of a green value: round-half-even(L(G / 255) * 256) - 1 with L the sRGB-to-linear curve,
    // in single precision. -1 is no area; 8 and above is a value no area uses.
    static int DecodeArea(std::uint8_t green);

    // The green value an area's cells carry: the middle of the area's band of codes (12, 22, 28, 33, 38, 43,
    // 46, 50 for areas 0-7); 0 (no area) for other indices.
    static std::uint8_t EncodeArea(int area);

    // Cell (x, y) of a grid of `dimensions` cells to its texel, and back (the half turn is its own inverse).
    static eng::Vector2Int CellToTexel(const eng::Vector2Int& cell, const eng::Vector2Int& dimensions) {
        return {dimensions.x - 1 - cell.x, dimensions.y - 1 - cell.y};
    }
    static eng::Vector2Int TexelToCell(const eng::Vector2Int& texel, const eng::Vector2Int& dimensions) {
        return CellToTexel(texel, dimensions);
    }
    // Element of texel (tx, ty) in the texel array of a texture `width` wide: tx + ty * width.
    static std::size_t TexelIndex(int tx, int ty, int width) {
        return static_cast<std::size_t>(tx) + static_cast<std::size_t>(ty) * static_cast<std::size_t>(width);
    }
};
