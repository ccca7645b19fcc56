#pragma once
// Noise texture settings asset ("Vantrel/Noise Texture", default file name "Noise Texture"): how an offline
// tool generates a periodic noise texture. Nothing reads it at run time; the generated texture is what
// volumes use.

#include "engine/core/Object.h"

#include <memory>
#include <string>

namespace eng {
class Texture2D;
}

namespace vantrel {

enum class NoiseFunction { PeriodicPerlin2D = 0, PeriodicPerlin3D = 1 };

class NoiseTexture : public eng::Object {
public:
    std::string name = "Noise Texture";
    std::string GetName() const override { return name; }

    std::shared_ptr<eng::Texture2D> texture;
    NoiseFunction noiseFunction = NoiseFunction::PeriodicPerlin2D;
    int seed = 0;
    int scale = 10;
    int octaves = 1;
    float lacunarity = 2.0f;
    float persistence = 0.5f;
    float shift = 0.0f;
    bool remapAfterShift = false;
    bool invert = false;
    int resolution = 64;
    bool autoUpdate = false;

    // Inspector conditions: only the 3D function takes a seed; lacunarity and persistence matter with
    // octaves.
    bool AcceptsSeed() const { return noiseFunction == NoiseFunction::PeriodicPerlin3D; }
    bool IsAdditionalOctaves() const { return octaves > 1; }
};

}  // namespace vantrel
