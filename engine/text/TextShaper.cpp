/*
 * Turns UTF-8 text into positioned glyphs and then into textured quads. Shape decodes to code
 * points, splits at line breaks, and for each paragraph finds the bidi runs and shapes them with
 * HarfBuzz, wraps to the width, and puts each line's glyphs in visual order. Only when every
 * line's width is known does it align them and set baselines. BuildGlyphQuads then reads the atlas
 * entries to give each visible glyph a rectangle and texture coordinates. Positions are in pixels
 * with y up and the top of the text at 0.
 */
#include "engine/text/TextShaper.h"

#include "engine/text/Font.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Stands in for each byte that cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;

// A glyph of one bidi run before lines are placed, in the run's visual order.
struct RunGlyph {
    std::uint32_t glyphIndex;
    std::uint32_t cluster;  // code point index in the paragraph
    // The advance and the offsets are already scaled to pixels at the requested size.
    float advance;
    float xOffset;
    float yOffset;
    // Index for Font::FaceAt: 0 is the font itself, higher values are its fallbacks.
    int fontIndex;
};

struct Run {
    int start = 0;  // code point range in the paragraph
    int end = 0;
    // An odd level reads right to left, an even one left to right.
    FriBidiLevel level = 0;
    std::vector<RunGlyph> glyphs;
};

// Half-open range of code points, counted from the start of the paragraph like Run and cluster.
struct LineRange {
    int start;
    int end;
};

// Shapes the code points [begin, end) and returns the runs in logical order, with the glyphs
// inside each run in visual order. Shaping happens before line breaking, because BreakLines needs
// the advances.
std::vector<Run> ShapeParagraph(const std::u32string& text, int begin, int end, Font& font, bool rightToLeft,
                                float scale) {
    const int n = end - begin;
    std::vector<Run> runs;
    if (n <= 0) return runs;
    const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(text.data() + begin);
    std::vector<FriBidiCharType> types(static_cast<std::size_t>(n));
    std::vector<FriBidiBracketType> brackets(static_cast<std::size_t>(n));
    std::vector<FriBidiLevel> levels(static_cast<std::size_t>(n), rightToLeft ? 1 : 0);
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // Zero is fribidi's failure result. The levels are then filled with the base direction, so the
    // text is still shaped, as a single run.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) {
        std::fill(levels.begin(), levels.end(), rightToLeft ? 1 : 0);  // fall back to one run
    }

    // Groups neighbours of equal level: levels 0 0 1 1 0 give the runs [0,2), [2,4) and [4,5).
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && levels[static_cast<std::size_t>(j)] == levels[static_cast<std::size_t>(i)]) ++j;
        Run run;
        run.start = i;
        run.end = j;
        run.level = levels[static_cast<std::size_t>(i)];
        runs.push_back(std::move(run));
        i = j;
    }

    const int faceCount = 1 + static_cast<int>(font.fallbacks().size());
    auto faceFor = [&](char32_t cp) {
        for (int k = 0; k < faceCount; ++k) {
            if (font.FaceAt(k).HasGlyph(cp)) return k;
        }
        // No face has the character, so the main font is used and shows its own missing-glyph
        // shape.
        return 0;
    };
    hb_buffer_t* buffer = hb_buffer_create();
    for (Run& run : runs) {
        // Split the run where the face must change: a character stays with the face before it while that
        // face has it (spaces and punctuation between two scripts do not break a segment).
        int segStart = run.start;
        while (segStart < run.end) {
            const int face = faceFor(text[static_cast<std::size_t>(begin + segStart)]);
            Font& f = font.FaceAt(face);
            int segEnd = segStart + 1;
            while (segEnd < run.end) {
                const char32_t cp = text[static_cast<std::size_t>(begin + segEnd)];
                if (!f.HasGlyph(cp) && faceFor(cp) != face) break;
                ++segEnd;
            }
            // Brings faces of different pixel sizes to the same text size. For text at 24 with a
            // main font of 48, scale is 0.5; a fallback of 32 gets 0.5 * 48 / 32 = 0.75, and 32 *
            // 0.75 is 24 again.
            const float faceScale =
                scale * static_cast<float>(font.pixelSize()) / static_cast<float>(f.pixelSize());
            // One buffer serves all segments. Clearing drops the previous glyphs and properties,
            // so the direction has to be set again each time.
            hb_buffer_clear_contents(buffer);
            // The whole paragraph goes in as context, so joining and shaping see the neighbours of the run.
            hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data() + begin), n,
                                static_cast<unsigned>(segStart), segEnd - segStart);
            // Set before guessing, because the guess fills in only what is unset. The bidi level
            // thus decides the direction, and only script and language are guessed.
            hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(static_cast<hb_font_t*>(f.hbFont()), buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            std::vector<RunGlyph> segment;
            segment.reserve(count);
            for (unsigned k = 0; k < count; ++k) {
                // Positions come in 1/64 pixel: an advance of 640 is 10 pixels, or 7.5 at a
                // faceScale of 0.75. Clusters count from the start of the array passed in, so they
                // are paragraph indices without further adjustment.
                segment.push_back(RunGlyph{infos[k].codepoint, infos[k].cluster,
                                           static_cast<float>(positions[k].x_advance) / 64.0f * faceScale,
                                           static_cast<float>(positions[k].x_offset) / 64.0f * faceScale,
                                           static_cast<float>(positions[k].y_offset) / 64.0f * faceScale,
                                           face});
            }
            // Segments follow the run's visual order: a right-to-left run lists its later segments first.
            if (run.level & 1) {
                run.glyphs.insert(run.glyphs.begin(), segment.begin(), segment.end());
            } else {
                run.glyphs.insert(run.glyphs.end(), segment.begin(), segment.end());
            }
            segStart = segEnd;
        }
    }
    hb_buffer_destroy(buffer);
    return runs;
}

// Greedy breaking at spaces; a word longer than the line breaks where it must.
std::vector<LineRange> BreakLines(const std::u32string& text, int begin, int n, const std::vector<Run>& runs,
                                  float maxWidth) {
    // A width of zero or less turns wrapping off. An empty paragraph still yields one empty line,
    // which keeps blank lines in the text.
    if (maxWidth <= 0.0f || n == 0) return {LineRange{0, n}};
    // Advances are summed by cluster, in logical order, whatever the visual order is. A ligature
    // puts its whole advance on its first code point and leaves 0 for the others.
    std::vector<float> widths(static_cast<std::size_t>(n), 0.0f);
    for (const Run& run : runs) {
        for (const RunGlyph& g : run.glyphs) {
            if (g.cluster < static_cast<std::uint32_t>(n)) widths[g.cluster] += g.advance;
        }
    }
    std::vector<LineRange> lines;
    int lineStart = 0;
    int lastSpace = -1;
    float width = 0.0f;
    for (int i = 0; i < n; ++i) {
        const bool space = text[static_cast<std::size_t>(begin + i)] == U' ';
        if (space) {
            lastSpace = i;
            width += widths[static_cast<std::size_t>(i)];
            continue;  // trailing spaces never force a break
        }
        width += widths[static_cast<std::size_t>(i)];
        // The first character of a line is accepted however wide it is; otherwise a narrow limit
        // would produce empty lines without end.
        if (width <= maxWidth || i == lineStart) continue;
        // The space broken at belongs to neither line. With a limit of 50 and 10 per character,
        // "abc defg" reaches 60 at "e" (index 5): the first line is [0,3), the next starts at 4.
        if (lastSpace > lineStart) {
            lines.push_back({lineStart, lastSpace});
            lineStart = lastSpace + 1;
        } else {
            lines.push_back({lineStart, i});
            lineStart = i;
        }
        lastSpace = -1;
        width = 0.0f;
        // The characters from the new line start up to i have already been passed, so their width
        // is added again; in the example above "de" gives 20.
        for (int k = lineStart; k <= i; ++k) width += widths[static_cast<std::size_t>(k)];
    }
    lines.push_back({lineStart, n});
    return lines;
}

// The glyphs of one line in visual order: runs cut to the line, then reordered by the bidi rule that reverses
// every stretch of runs at or above each odd level, from the highest level down.
std::vector<const RunGlyph*> VisualLine(const std::vector<Run>& runs, LineRange line,
                                        std::vector<bool>& rtlOut) {
    // The glyph pointers refer into runs, which must outlive the returned line.
    struct Piece {
        FriBidiLevel level;
        std::vector<const RunGlyph*> glyphs;
    };
    std::vector<Piece> pieces;
    for (const Run& run : runs) {
        if (run.end <= line.start || run.start >= line.end) continue;
        Piece piece{run.level, {}};
        for (const RunGlyph& g : run.glyphs) {
            const int c = static_cast<int>(g.cluster);
            // Filtering by cluster keeps the run's visual order, so a right-to-left run cut by a
            // line break still reads correctly in both parts.
            if (c >= line.start && c < line.end) piece.glyphs.push_back(&g);
        }
        if (!piece.glyphs.empty()) pieces.push_back(std::move(piece));
    }
    int highest = 0;
    // Higher than any level, so a line without right-to-left pieces skips the reordering loop.
    int lowestOdd = 1000;
    for (const Piece& p : pieces) {
        highest = std::max(highest, static_cast<int>(p.level));
        if (p.level & 1) lowestOdd = std::min(lowestOdd, static_cast<int>(p.level));
    }
    // Only the order of the pieces changes; the glyphs inside them are already visual. Pieces A B
    // C D with levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, which gives A D C
    // B.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < pieces.size();) {
            if (pieces[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < pieces.size() && pieces[j].level >= level) ++j;
            std::reverse(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                         pieces.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    std::vector<const RunGlyph*> out;
    rtlOut.clear();
    for (const Piece& p : pieces) {
        for (const RunGlyph* g : p.glyphs) {
            out.push_back(g);
            rtlOut.push_back((p.level & 1) != 0);
        }
    }
    return out;
}

}  // namespace

// Decodes without ever failing: a bad byte becomes one replacement character and decoding resumes
// at the next byte. byteOffsets, when given, gets one entry per code point, the offset of its
// first byte. The bytes E2 82 AC start with cp 0x2, go to 0x82 and end as U+20AC at a single
// offset.
std::u32string DecodeUtf8(std::string_view utf8, std::vector<std::uint32_t>* byteOffsets) {
    std::u32string out;
    out.reserve(utf8.size());
    if (byteOffsets) byteOffsets->clear();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (b < 0x80) {
            length = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            cp = b & 0x1F;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            cp = b & 0x0F;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            cp = b & 0x07;
            minimum = 0x10000;
        }
        // A stray continuation byte leaves length at 0, and a sequence cut off by the end of the
        // text fails the second test, so the loop below cannot read past the end.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char c = s[i + static_cast<std::size_t>(k)];
            if ((c & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (byteOffsets) byteOffsets->push_back(static_cast<std::uint32_t>(i));
        if (valid) {
            out.push_back(cp);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kReplacement);
            i += 1;
        }
    }
    return out;
}

ShapedText Shape(std::string_view utf8, Font& font, const ShapeOptions& options) {
    ShapedText result;
    // A size that is zero, negative or not finite falls back to the font's own size.
    const float scale = options.fontSize > 0.0f && std::isfinite(options.fontSize)
                            ? options.fontSize / static_cast<float>(font.pixelSize())
                            : 1.0f;
    const float spacing = std::isfinite(options.lineSpacing) ? options.lineSpacing : 1.0f;
    result.scale = scale;
    result.ascender = font.ascender() * scale;
    result.descender = font.descender() * scale;
    result.lineHeight = font.lineHeight() * scale * spacing;
    const float maxWidth = std::isfinite(options.maxWidth) ? options.maxWidth : 0.0f;

    std::vector<std::uint32_t> offsets;
    const std::u32string text = DecodeUtf8(utf8, &offsets);
    // Empty text keeps the font metrics but has no lines. Returning here also guarantees at least
    // one line below, where lines.size() - 1 would otherwise wrap around.
    if (text.empty()) return result;

    struct PlacedLine {
        std::vector<ShapedGlyph> glyphs;
        float width = 0.0f;
    };
    std::vector<PlacedLine> lines;
    std::vector<bool> rtl;
    std::size_t begin = 0;
    // Each pass handles one paragraph. "a\r\nb" ends its first at 1 and starts the next at 3.
    while (begin <= text.size()) {
        std::size_t end = begin;
        while (end < text.size() && text[end] != U'\n' && text[end] != U'\r') ++end;
        const int n = static_cast<int>(end - begin);
        const std::vector<Run> runs = ShapeParagraph(text, static_cast<int>(begin), static_cast<int>(end),
                                                     font, options.rightToLeft, scale);
        for (const LineRange& range : BreakLines(text, static_cast<int>(begin), n, runs, maxWidth)) {
            PlacedLine placed;
            const std::vector<const RunGlyph*> visual = VisualLine(runs, range, rtl);
            float pen = 0.0f;
            for (std::size_t k = 0; k < visual.size(); ++k) {
                const RunGlyph& g = *visual[k];
                ShapedGlyph out;
                out.glyphIndex = g.glyphIndex;
                // Turns the paragraph's code point index into a byte offset in the original UTF-8
                // text.
                out.cluster = offsets[begin + g.cluster];
                out.x = pen + g.xOffset;
                out.y = g.yOffset;
                out.advance = g.advance;
                out.rightToLeft = rtl[k];
                out.fontIndex = g.fontIndex;
                pen += g.advance;
                placed.glyphs.push_back(out);
            }
            placed.width = pen;
            lines.push_back(std::move(placed));
        }
        if (end >= text.size()) break;
        // "\r\n" is one break.
        begin = end + ((text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') ? 2 : 1);
        if (begin == text.size()) {
            lines.push_back(PlacedLine{});  // a trailing break starts an empty last line
            break;
        }
    }

    // Alignment is relative to the widest line, so it has to wait until all lines are placed. With
    // a width of 100, a line of 60 shifts by 20 when centred and by 40 when right-aligned.
    for (const PlacedLine& line : lines) result.width = std::max(result.width, line.width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float shift = 0.0f;
        if (options.alignment == TextAlignment::Center) shift = (result.width - lines[i].width) * 0.5f;
        if (options.alignment == TextAlignment::Right) shift = result.width - lines[i].width;
        // The first baseline lies one ascender below the top. With ascender 12, descender -4 and
        // line height 20, two lines sit at -12 and -32, and the height below is 20 + 12 + 4 = 36.
        const float baseline = -result.ascender - static_cast<float>(i) * result.lineHeight;
        for (ShapedGlyph g : lines[i].glyphs) {
            g.x += shift;
            g.y += baseline;
            g.line = static_cast<int>(i);
            result.glyphs.push_back(g);
        }
        result.lineWidths.push_back(lines[i].width);
    }
    result.height =
        static_cast<float>(lines.size() - 1) * result.lineHeight + result.ascender - result.descender;
    return result;
}

ShapedText Shape(std::string_view utf8, Font& font, bool rightToLeft) {
    ShapeOptions options;
    options.rightToLeft = rightToLeft;
    return Shape(utf8, font, options);
}

Vector2 Measure(std::string_view utf8, Font& font, const ShapeOptions& options) {
    return Shape(utf8, font, options).size();
}

// Reads the anchor as a cell in a 3 by 3 grid, column index % 3 and row index / 3, so the
// enumerators must keep that order. For a size of 100 by 36, index 0 gives no shift, index 4 gives
// (-50, 18) and index 8 gives (-100, 36).
Vector2 AnchorOffset(TextAnchor anchor, Vector2 size) {
    const int index = static_cast<int>(anchor);
    const float fx = static_cast<float>(index % 3) * 0.5f;
    const float fy = static_cast<float>(index / 3) * 0.5f;
    return {-size.x * fx, size.y * fy};
}

std::vector<GlyphQuad> BuildGlyphQuads(const ShapedText& shaped, Font& font, Vector2 offset,
                                       float unitsPerPixel) {
    // Rasterise first: adding glyphs may grow an atlas, which changes every texture coordinate in it. The
    // shaped scale is relative to `font`; a fallback face of another pixel size scales by the ratio.
    for (const ShapedGlyph& g : shaped.glyphs) font.FaceAt(g.fontIndex).GetGlyph(g.glyphIndex);
    std::vector<GlyphQuad> quads;
    quads.reserve(shaped.glyphs.size());
    for (const ShapedGlyph& g : shaped.glyphs) {
        Font& face = font.FaceAt(g.fontIndex);
        const GlyphAtlas& atlas = face.atlas();
        const AtlasGlyph* entry = atlas.Find(g.glyphIndex);
        // Blank glyphs such as spaces get no quad, so quads and shaped.glyphs do not share
        // indices.
        if (!entry || entry->width == 0 || entry->height == 0) continue;
        const float scale =
            shaped.scale * static_cast<float>(font.pixelSize()) / static_cast<float>(face.pixelSize());
        // The bearings lead from the pen to the bitmap's top-left corner. With scale 0.5, x 10,
        // bearingX 2 and width 20, the quad runs from 11 to 21. As y points up, the bottom is the
        // top minus the height.
        const float left = g.x + entry->bearingX * scale;
        const float top = g.y + entry->bearingY * scale;
        const float right = left + static_cast<float>(entry->width) * scale;
        const float bottom = top - static_cast<float>(entry->height) * scale;
        GlyphQuad quad;
        // The offset is in pixels, so it is added before the conversion to units.
        quad.min = Vector2{left + offset.x, bottom + offset.y} * unitsPerPixel;
        quad.max = Vector2{right + offset.x, top + offset.y} * unitsPerPixel;
        quad.uv = atlas.UvRect(*entry);
        quad.glyphIndex = g.glyphIndex;
        // The texture coordinates apply to this face's atlas, which may be a fallback's. The
        // pointer does not own the face, so the font must outlive the quads.
        quad.font = &face;
        quads.push_back(quad);
    }
    return quads;
}

}  // namespace eng
