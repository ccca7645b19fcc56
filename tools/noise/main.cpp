// skimmer-noise: writes the generated textures the game ships.
//   skimmer-noise blue-noise FILE.png [SIZE]   the dressing's blue noise
//   (content/textures/Precomputed-Blue-Noise.png)

#include "content/ZizarWorld.h"
#include "engine/gfx/ImageFile.h"
#include "engine/gfx/Texture.h"

#include <iostream>
#include <string>
#include <utility>

// Returns 2 for a bad command line, including a size out of range, 1 when the PNG can't be
// written, and 0 once it is.
int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc < 3 || std::string(argv[1]) != "blue-noise") {
        std::cerr << "usage: skimmer-noise blue-noise FILE.png [SIZE]\n";
        return 2;
    }
    const int size = argc > 3 ? std::stoi(argv[3]) : 64;
    if (size < 4 || size > 256) {
        std::cerr << "skimmer-noise: SIZE must lie in 4..256\n";
        return 2;
    }
    const auto texture = content::MakeBlueNoiseTexture(size);
    eng::Image32 image;
    image.width = size;
    image.height = size;
    // std::as_const makes this a read through a const texture; the texels are then copied into the
    // image.
    const auto texels = std::as_const(*texture).GetPixelData32();
    image.texels.assign(texels.begin(), texels.end());
    std::string error;
    if (!eng::WritePng(argv[2], image, &error)) {
        std::cerr << "skimmer-noise: " << error << "\n";
        return 1;
    }
    return 0;
}
