#pragma once
// A sound as interleaved float PCM (-1..1). Clips come from WAV or OGG files or from samples that content
// code generates (tones, noise), and are either held whole in memory or streamed: a streamed clip makes its
// samples on demand through a reader, a block at a time, and keeps only the last few blocks, so a long piece
// of music costs a few hundred kilobytes however long it is. Clips are shared: sources keep a
// std::shared_ptr, so a clip lives as long as anything plays or references it.

#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioClip final : public Object {
public:
    // An empty (silent) clip of lengthSamples frames. channels 1..8, frequency 1..384000 Hz; other values
    // are rejected with a logged error and a null result.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);
    // A clip over the given interleaved samples (size must be a multiple of channels).
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency);

    // Fills `interleaved` (a whole number of frames) with the clip's samples from frame `firstFrame` on.
    // Called on the main thread, in any order of frames; it must give the same samples for the same frames.
    using PcmReader = std::function<void(int firstFrame, std::span<float> interleaved)>;
    static constexpr int kStreamBlockFrames = 4096;
    static constexpr int kStreamCachedBlocks = 4;
    // A streamed clip of lengthSamples frames whose samples come from `reader`; null (with a logged error)
    // for a bad format, a negative length or no reader.
    static std::shared_ptr<AudioClip> CreateStream(std::string name, int lengthSamples, int channels,
                                                   int frequency, PcmReader reader);

    // Loads a WAV (PCM 8/16/24/32-bit, IEEE float 32/64-bit) or an OGG Vorbis file, told apart by its
    // header. Returns null and fills error (when given) with a message naming the file on failure.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error = nullptr);
    // The same from bytes in memory; name becomes the clip's name and appears in error messages.
    static std::shared_ptr<AudioClip> LoadFromMemory(std::span<const uint8_t> bytes, std::string name,
                                                     std::string* error = nullptr);
    static std::shared_ptr<AudioClip> LoadWav(std::span<const uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);
    static std::shared_ptr<AudioClip> LoadOgg(std::span<const uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);

    const std::string& name() const { return name_; }
    std::string GetName() const override { return name_; }
    // Frames (samples per channel).
    int samples() const { return frames_; }
    int channels() const { return channels_; }
    // Hz.
    int frequency() const { return frequency_; }
    // Seconds.
    float length() const {
        return frames_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.0f;
    }

    // Samples come from a reader rather than from memory.
    bool streamed() const { return static_cast<bool>(reader_); }

    // Copies interleaved samples into the clip from frame offsetSamples on; samples past the end wrap round
    // to the start, as a looping clip would play them. False (nothing written) for a bad offset or a
    // streamed clip.
    bool SetData(std::span<const float> data, int offsetSamples);
    // Copies interleaved samples out, from frame offsetSamples on (wrapping); false for a bad offset.
    bool GetData(std::span<float> data, int offsetSamples) const;

    // Interleaved samples, frames * channels of them; empty for a streamed clip.
    std::span<const float> data() const { return data_; }
    // Sample of channel c at frame i (both in range) of a clip held in memory.
    float Sample(int frame, int channel) const {
        return data_[static_cast<size_t>(frame) * channels_ + static_cast<size_t>(channel)];
    }
    // The same for either kind of clip; a streamed clip reads through its block cache (main thread only).
    float ReadSample(int frame, int channel) const {
        if (!reader_) return Sample(frame, channel);
        return StreamBlock(frame /
                           kStreamBlockFrames)[static_cast<size_t>(frame % kStreamBlockFrames) * channels_ +
                                               static_cast<size_t>(channel)];
    }
    // Blocks a streamed clip holds now (at most kStreamCachedBlocks).
    int cachedBlockCount() const;

    AudioClip(std::string name, int frames, int channels, int frequency);

private:
    std::string name_;
    int frames_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<float> data_;

    // The samples of one block of a streamed clip, made when it is not cached (the oldest block goes).
    const std::vector<float>& StreamBlock(int block) const;
    struct CachedBlock {
        int index = -1;
        unsigned long long lastUse = 0;
        std::vector<float> samples;
    };
    PcmReader reader_;
    mutable std::vector<CachedBlock> blocks_;
    mutable int lastBlock_ = -1;  // position in blocks_ of the block read last
    mutable unsigned long long useCounter_ = 0;
};

}  // namespace eng
