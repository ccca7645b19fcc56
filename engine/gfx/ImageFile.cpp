/*
 * Moves texels between PNG files and textures by way of Image32, turning the rows over in each
 * direction. LoadTexturePng calls ReadPng and copies the result into a new Texture2D;
 * SaveTexturePng copies a texture's texels out and passes them to WritePng. Files are held whole
 * in memory, with AtomicFile doing the disk access and stb the coding. The row flips here assume
 * that stb's own global flip settings are off.
 */
#include "engine/gfx/ImageFile.h"

#include "engine/gfx/Texture.h"
#include "engine/platform/AtomicFile.h"

#include <fmt/format.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <limits>

namespace eng {
namespace {

// Callback through which stb hands over encoded bytes; context is the string WritePng supplied.
// Appending keeps the output right however many calls the data is split into.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

// The image is assigned only after decoding succeeds, so the failures reported here leave the
// caller's image as it was. A null error just drops the message.
bool ReadPng(const std::filesystem::path& path, Image32& image, std::string* error) {
    std::string bytes;
    std::string readError;
    if (!AtomicFile::Read(path, bytes, &readError)) {
        if (error) *error = readError;
        return false;
    }
    // stb takes the length as an int, so the casts below need this bound.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = fmt::format("{}: file too large", path.string());
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // Refuse absurd sizes before decoding anything.
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &width, &height, &channels) == 0) {
        if (error)
            *error = fmt::format("{}: not a readable image ({})", path.string(), stbi_failure_reason());
        return false;
    }
    // At the limit, 16384 x 16384 x 4 is 1073741824 bytes, which still fits an int.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        if (error)
            *error = fmt::format("{}: {} x {} pixels; at most {} per side are read", path.string(), width,
                                 height, kMaxImageSide);
        return false;
    }
    // The final 4 makes stb expand or convert to RGBA, so each row is width * 4 bytes whatever the
    // file holds; channels receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        if (error)
            *error = fmt::format("{}: not a readable image ({})", path.string(), stbi_failure_reason());
        return false;
    }
    image.width = width;
    image.height = height;
    image.texels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{});
    // The file's top row is the texture's last row.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // With height 3, texel rows 0, 1 and 2 come from file rows 2, 1 and 0.
        const stbi_uc* from = pixels + static_cast<std::size_t>(height - 1 - row) * rowBytes;
        std::memcpy(&image.texels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)], from,
                    rowBytes);
    }
    stbi_image_free(pixels);
    return true;
}

bool WritePng(const std::filesystem::path& path, const Image32& image, std::string* error) {
    // A negative side wraps to a huge number here, but the test below refuses it before count is
    // used for the allocation.
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width < 1 || image.height < 1 || image.texels.size() != count) {
        if (error)
            *error = fmt::format("{}: image of {} x {} with {} texels", path.string(), image.width,
                                 image.height, image.texels.size());
        return false;
    }
    // The image is const and stb expects the top row first, so the rows are turned over in a copy.
    std::vector<std::uint8_t> flipped(count * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(&flipped[static_cast<std::size_t>(image.height - 1 - row) * rowBytes],
                    &image.texels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width)],
                    rowBytes);
    }
    std::string png;
    if (stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, flipped.data(),
                               static_cast<int>(rowBytes)) == 0) {
        if (error) *error = fmt::format("{}: PNG encoding failed", path.string());
        return false;
    }
    // The PNG is complete in memory by now, so a failed encoding never touches an existing file.
    return AtomicFile::Write(path, png, error);
}

std::shared_ptr<Texture2D> LoadTexturePng(const std::filesystem::path& path, GraphicsFormat format,
                                          std::string* error) {
    // Checked before the file is read. The format only decides how the bytes are interpreted: they
    // are copied without colour conversion.
    if (!IsColor32Format(format)) {
        if (error) *error = fmt::format("{}: PNG textures need an 8-bit RGBA format", path.string());
        return nullptr;
    }
    Image32 image;
    if (!ReadPng(path, image, error)) return nullptr;
    auto texture = std::make_shared<Texture2D>(image.width, image.height, format, false);
    texture->name = path.stem().string();
    // Needs the texture's pixel span to hold width * height texels, which is why the texture is
    // created from the image's own size.
    std::memcpy(texture->GetPixelData32().data(), image.texels.data(), image.texels.size() * sizeof(Color32));
    return texture;
}

bool SaveTexturePng(const Texture2D& texture, const std::filesystem::path& path, std::string* error) {
    if (!IsColor32Format(texture.graphicsFormat())) {
        if (error) *error = fmt::format("{}: only 8-bit RGBA textures are written as PNG", path.string());
        return false;
    }
    Image32 image;
    image.width = texture.width();
    image.height = texture.height();
    const auto texels = texture.GetPixelData32();
    image.texels.assign(texels.begin(), texels.end());
    return WritePng(path, image, error);
}

}  // namespace eng
