#pragma once
// PNG files to and from 8-bit RGBA texel arrays. Texel arrays keep row 0 first as the bottom row (texture
// coordinates), so the file's top row is the texture's last row: a texture saved and opened in an image
// viewer looks as it does when drawn with v pointing up.

#include "engine/gfx/GraphicsFormat.h"
#include "engine/math/Color.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Texture2D;

struct Image32 {
    int width = 0;
    int height = 0;
    std::vector<Color32> texels;  // width * height, row 0 (bottom) first
};

// Largest image side ReadPng accepts.
inline constexpr int kMaxImageSide = 16384;

// Reads any PNG as RGBA8 (grey and RGB files get alpha 255). False with *error set on failure, also for an
// image larger than kMaxImageSide on a side.
bool ReadPng(const std::filesystem::path& path, Image32& image, std::string* error);
// Writes an RGBA8 PNG, replacing the file atomically. False with *error set on failure.
bool WritePng(const std::filesystem::path& path, const Image32& image, std::string* error);

// A texture of the given 8-bit format holding the file's texels (not yet uploaded); null with *error set.
std::shared_ptr<Texture2D> LoadTexturePng(const std::filesystem::path& path, GraphicsFormat format,
                                          std::string* error);
// Writes an 8-bit RGBA texture's CPU texels. False with *error set for other formats or on failure.
bool SaveTexturePng(const Texture2D& texture, const std::filesystem::path& path, std::string* error);

}  // namespace eng
