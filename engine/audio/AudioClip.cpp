/*
 * Builds sound clips from caller samples, WAV or Vorbis bytes or a reader callback, and hands
 * their samples back as interleaved floats. Load reads a file into memory, LoadFromMemory picks a
 * decoder by the leading bytes, and both decoders end in the Create overload that takes finished
 * samples, where the format limits are checked. A clip holds either its whole sound in data_, or a
 * reader_ with data_ left empty, and the accessors branch on that. Streamed reads go through a
 * small block cache that changes even in const methods, so they must not run on two threads at
 * once.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/VorbisDecoder.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;

// A pass guarantees that both values are at least 1, which later divisions by channels and
// frequency rely on.
bool ValidFormat(int channels, int frequency) {
    return channels >= 1 && channels <= kMaxChannels && frequency >= 1 && frequency <= kMaxFrequency;
}

// Shared failure exit: the message is logged in any case, copied to the caller when error is
// given, and the null result can be returned directly.
std::shared_ptr<AudioClip> Fail(std::string* error, std::string message) {
    if (error) *error = message;
    Log::Error(message);
    return nullptr;
}

// Assembles the value byte by byte, so neither the alignment of p nor the host's byte order
// matters: the bytes 34 12 (hex) give 0x1234.
uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift, because a byte promoted to int and
    // shifted by 24 could run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Converts one little-endian sample of the given container to -1..1.
float DecodeSample(const uint8_t* p, int bits, bool isFloat) {
    // Float samples pass through as stored, without being clamped to -1..1. The bits are rebuilt
    // as an integer first and copied over with memcpy, which avoids an aliasing violation.
    if (isFloat) {
        if (bits == 32) {
            float f;
            uint32_t u = ReadU32(p);
            std::memcpy(&f, &u, sizeof f);
            return f;
        }
        uint64_t u = static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, sizeof d);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives about
            // 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(ReadU16(p)) / 32768.0f;
        case 24: {
            // The three bytes fill the top of the word so that shifting back by 8 carries the sign
            // down: FF FF FF becomes -1, and 00 00 80 becomes -8388608, which scales to -1.0.
            int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                             (static_cast<uint32_t>(p[1]) << 16) |
                                             (static_cast<uint32_t>(p[2]) << 24));
            return static_cast<float>(v >> 8) / 8388608.0f;
        }
        default:
            // Divides in double because a float cannot hold every 32-bit integer; the result is
            // rounded to float once, at the end.
            return static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

}  // namespace

// Allocates frames * channels zeros at once and checks nothing itself, so callers validate first:
// a negative frame count would turn into a huge size here.
AudioClip::AudioClip(std::string name, int frames, int channels, int frequency)
    : name_(std::move(name)), frames_(frames), channels_(channels), frequency_(frequency) {
    data_.assign(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    if (lengthSamples < 0 || !ValidFormat(channels, frequency)) {
        return Fail(nullptr, fmt::format("AudioClip '{}': invalid length {}, channels {} or frequency {}",
                                         name, lengthSamples, channels, frequency));
    }
    return std::make_shared<AudioClip>(std::move(name), lengthSamples, channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency) {
    // The format test has to come first, because the two tests after it divide by channels. The
    // frame count must also fit the int that frames_ is kept in.
    if (!ValidFormat(channels, frequency) || interleaved.size() % static_cast<size_t>(channels) != 0 ||
        interleaved.size() / static_cast<size_t>(channels) > static_cast<size_t>(INT32_MAX)) {
        return Fail(nullptr, fmt::format("AudioClip '{}': {} samples do not fit {} channels at {} Hz", name,
                                         interleaved.size(), channels, frequency));
    }
    const int frames = static_cast<int>(interleaved.size() / static_cast<size_t>(channels));
    // Built with 0 frames so that no silent buffer is allocated, then given the caller's samples
    // by move; frames_ has to be set by hand to match.
    auto clip = std::make_shared<AudioClip>(std::move(name), 0, channels, frequency);
    clip->frames_ = frames;
    clip->data_ = std::move(interleaved);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateStream(std::string name, int lengthSamples, int channels,
                                                   int frequency, PcmReader reader) {
    if (lengthSamples < 0 || !ValidFormat(channels, frequency) || !reader) {
        return Fail(nullptr,
                    fmt::format("AudioClip '{}': cannot stream {} frames of {} channels at {} Hz{}", name,
                                lengthSamples, channels, frequency, reader ? "" : " without a reader"));
    }
    // Passing 0 frames keeps data_ empty, so the clip's real length lives in frames_ alone. The
    // reader is not called until a sample is first read.
    auto clip = std::make_shared<AudioClip>(std::move(name), 0, channels, frequency);
    clip->frames_ = lengthSamples;
    clip->reader_ = std::move(reader);
    return clip;
}

// Returns the samples of one block, calling the reader on a miss. The reference holds until the
// next call, which may refill that slot or move the slots as the vector grows, so ReadSample takes
// its value out at once.
const std::vector<float>& AudioClip::StreamBlock(int block) const {
    ++useCounter_;
    // Shortcut for reads that stay within one block, as neighbouring samples in playback mostly
    // do; it saves the search below.
    if (lastBlock_ >= 0 && blocks_[static_cast<size_t>(lastBlock_)].index == block) {
        blocks_[static_cast<size_t>(lastBlock_)].lastUse = useCounter_;
        return blocks_[static_cast<size_t>(lastBlock_)].samples;
    }
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].index == block) {
            lastBlock_ = static_cast<int>(i);
            blocks_[i].lastUse = useCounter_;
            return blocks_[i].samples;
        }
    }
    // Not cached: reuse the least recently read slot once all are taken.
    size_t slot = blocks_.size();
    // Slots are added up to the limit and then recycled. The smallest lastUse marks the slot to
    // replace, since useCounter_ grows with each read.
    if (blocks_.size() < static_cast<size_t>(kStreamCachedBlocks)) {
        blocks_.emplace_back();
    } else {
        slot = 0;
        for (size_t i = 1; i < blocks_.size(); ++i) {
            if (blocks_[i].lastUse < blocks_[slot].lastUse) slot = i;
        }
    }
    if (slot == blocks_.size()) slot = blocks_.size() - 1;
    CachedBlock& b = blocks_[slot];
    b.index = block;
    b.lastUse = useCounter_;
    // Clears the whole block before reading, so a short last block ends in silence and not in
    // leftovers of the block that held this slot before.
    b.samples.assign(static_cast<size_t>(kStreamBlockFrames) * static_cast<size_t>(channels_), 0.0f);
    const int first = block * kStreamBlockFrames;
    // The reader is asked for existing frames only: with 10000 frames, block 2 starts at 8192 and
    // requests 1808 of its 4096.
    const int count = std::min(kStreamBlockFrames, frames_ - first);
    if (count > 0) {
        reader_(first, std::span<float>(b.samples.data(), static_cast<size_t>(count) * channels_));
    }
    lastBlock_ = static_cast<int>(slot);
    return b.samples;
}

int AudioClip::cachedBlockCount() const {
    return static_cast<int>(blocks_.size());
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (reader_) return false;
    // An empty clip fails here whatever the offset, so the wrapping loop below always has an
    // element to write to.
    if (offsetSamples < 0 || (frames_ > 0 && offsetSamples >= frames_) || data_.empty()) return false;
    // pos counts single floats, not frames. In a 4-frame stereo clip, offset 3 starts at 6, so
    // four values go to 6, 7, 0 and 1. Data longer than the clip overwrites what was written
    // first.
    size_t pos = static_cast<size_t>(offsetSamples) * channels_;
    for (float v : data) {
        data_[pos] = v;
        if (++pos == data_.size()) pos = 0;
    }
    return true;
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
    // A streamed clip has no data_ to copy from, so frame and channel are stepped separately and
    // each value comes through the block cache, which may call the reader.
    if (reader_) {
        if (offsetSamples < 0 || frames_ == 0 || offsetSamples >= frames_) return false;
        int frame = offsetSamples;
        int channel = 0;
        for (float& v : data) {
            v = ReadSample(frame, channel);
            if (++channel == channels_) {
                channel = 0;
                if (++frame == frames_) frame = 0;
            }
        }
        return true;
    }
    if (offsetSamples < 0 || (frames_ > 0 && offsetSamples >= frames_) || data_.empty()) return false;
    size_t pos = static_cast<size_t>(offsetSamples) * channels_;
    for (float& v : data) {
        v = data_[pos];
        if (++pos == data_.size()) pos = 0;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, fmt::format("Cannot open audio file '{}'", path));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tested after the read, since a stream that opened properly can still fail partway.
    if (in.bad()) return Fail(error, fmt::format("Cannot read audio file '{}'", path));
    return LoadFromMemory(bytes, path, error);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::span<const uint8_t> bytes, std::string name,
                                                     std::string* error) {
    // The length test guards the comparison at offset 8, which reads up to byte 11. Content
    // decides the format; the file's extension plays no part.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        return LoadWav(bytes, std::move(name), error);
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return LoadOgg(bytes, std::move(name), error);
    }
    return Fail(error, fmt::format("Audio file '{}' is neither WAV nor OGG", name));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(std::span<const uint8_t> bytes, std::string name,
                                              std::string* error) {
    // Repeated here because LoadWav can also be called directly, without LoadFromMemory's check.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail(error, fmt::format("WAV file '{}': missing RIFF/WAVE header", name));
    }
    int channels = 0, frequency = 0, bits = 0, blockAlign = 0;
    bool isFloat = false, haveFormat = false;
    const uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;
    // Walk the chunks; every size is checked against what is really there.
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        // A chunk is a 4-byte id, a 4-byte size and then the payload, and the size leaves out
        // those 8 header bytes. That is why payload fields below are read at chunk + 8 and up.
        const size_t size = ReadU32(chunk + 4);
        const size_t available = bytes.size() - (pos + 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) {
                return Fail(error, fmt::format("WAV file '{}': truncated format chunk", name));
            }
            uint16_t tag = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            // Capped before the cast so that a huge rate cannot turn negative; ValidFormat rejects
            // it later.
            frequency = static_cast<int>(std::min<uint32_t>(ReadU32(chunk + 12), INT32_MAX));
            blockAlign = ReadU16(chunk + 20);
            bits = ReadU16(chunk + 22);
            if (tag == 0xFFFE && size >= 40) tag = ReadU16(chunk + 32);  // extensible: the sub-format's tag
            if (tag == 3) {
                isFloat = true;
            } else if (tag != 1) {
                return Fail(error, fmt::format("WAV file '{}': unsupported encoding {}", name, tag));
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            // A writer that never patched the size leaves 0 or 0xFFFFFFFF: take what the file holds.
            pcmBytes = (size == 0 || size > available) ? available : size;
            // Samples can be located before their format is known, so a data chunk that comes
            // first is remembered and the walk goes on to look for the format.
            if (haveFormat) break;
        }
        if (size > available) break;
        // Chunks are padded to an even length and the size does not count the pad byte: a size of
        // 5 moves on by 14.
        pos += 8 + size + (size & 1);
    }
    if (!haveFormat) return Fail(error, fmt::format("WAV file '{}': no format chunk", name));
    if (!pcm) return Fail(error, fmt::format("WAV file '{}': no data chunk", name));
    const bool bitsOk =
        isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // Requires tightly packed samples, for example 2 channels of 16 bits with a block of 4 bytes.
    // This also proves blockAlign nonzero before the division below.
    if (!ValidFormat(channels, frequency) || !bitsOk || blockAlign != channels * (bits / 8)) {
        return Fail(error, fmt::format("WAV file '{}': unsupported layout ({} channels, {} Hz, {} bits)",
                                       name, channels, frequency, bits));
    }
    // Integer division drops an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
    const size_t frames = pcmBytes / static_cast<size_t>(blockAlign);
    if (frames > static_cast<size_t>(INT32_MAX))
        return Fail(error, fmt::format("WAV file '{}': too long", name));
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    const int bytesPerSample = bits / 8;
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = DecodeSample(pcm + i * bytesPerSample, bits, isFloat);
    }
    return Create(std::move(name), std::move(samples), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::LoadOgg(std::span<const uint8_t> bytes, std::string name,
                                              std::string* error) {
    audio_detail::DecodedPcm pcm;
    std::string why;
    // The decoder's reason lands in why and is wrapped with the clip name, so the caller sees
    // which file failed.
    if (!audio_detail::DecodeVorbis(bytes, pcm, why)) {
        return Fail(error, fmt::format("OGG file '{}': {}", name, why));
    }
    return Create(std::move(name), std::move(pcm.interleaved), pcm.channels, pcm.frequency);
}

}  // namespace eng
