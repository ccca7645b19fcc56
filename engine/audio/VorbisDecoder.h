#pragma once
// OGG Vorbis to interleaved float PCM. Kept apart so that exactly one translation unit compiles the decoder.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng::audio_detail {

struct DecodedPcm {
    std::vector<float> interleaved;
    int channels = 0;
    int frequency = 0;
};

// Decodes a whole OGG Vorbis stream. False with a message in error when the bytes are not a readable stream.
bool DecodeVorbis(std::span<const uint8_t> bytes, DecodedPcm& out, std::string& error);

}  // namespace eng::audio_detail
