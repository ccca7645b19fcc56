/*
 * Checks loading, creating and editing audio clips. MakeWav builds a WAV file in memory from float
 * samples, and TempFile writes such bytes to a folder of the running test, so that AudioClip::Load
 * reads a real file whose expected contents are known. The failure tests damage such bytes at
 * fixed or pseudo-random places and require an error text. Where a test counts reports through the
 * fixture's `problems`, it clears the list before each load.
 */
#include "engine/audio/AudioClip.h"

#include "AudioTestSupport.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using audiotest::AudioTest;
using eng::AudioClip;

class AudioClipTest : public AudioTest {};

// WAV numbers are little-endian, so the low byte goes first whatever the byte order of the host.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and leaves out the terminator, so `tag` must have at least four.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A WAV file of the given samples (interleaved, -1..1) in the given encoding.
std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, int bits,
                             bool isFloat, bool withListChunk = false) {
    // The samples are encoded first because the header needs their size in bytes.
    std::vector<uint8_t> data;
    for (float s : samples) {
        if (isFloat) {
            uint32_t u;
            std::memcpy(&u, &s, 4);
            Put32(data, u);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0.5 becomes 64 + 128 = 192 and
            // -1 becomes 1.
            data.push_back(static_cast<uint8_t>(std::lround(s * 127.0f) + 128));
        } else if (bits == 16) {
            Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
        } else if (bits == 24) {
            // The value is signed, and its low three bytes keep the two's complement form: -1.0
            // gives -8388607, stored as 01 00 80.
            const int32_t v = static_cast<int32_t>(std::lround(s * 8388607.0f));
            for (int i = 0; i < 3; ++i)
                data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        } else {
            // Computed in double, because a float would round 2147483647 up to 2147483648, which
            // does not fit in int32_t.
            Put32(data, static_cast<uint32_t>(static_cast<int32_t>(std::llround(s * 2147483647.0))));
        }
    }
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    if (withListChunk) {  // an odd-sized chunk before the format: must be skipped with its pad byte
        PutTag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    PutTag(b, "fmt ");
    Put32(b, 16);
    // The WAV format code: 3 is IEEE float, 1 is integer PCM.
    Put16(b, isFloat ? 3 : 1);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint16_t>(channels * bits / 8));
    Put16(b, static_cast<uint16_t>(bits));
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out its own tag and size field, hence the 8. It is known only now that
    // all chunks are in place.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

std::filesystem::path TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The running test's own folder; created once per test, so the files of one test stay side by side.
    const auto dir = std::filesystem::path(SKIMMER_TEST_TMP) / "audio" /
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST_F(AudioClipTest, LoadsGeneratedWavFiles) {
    // Six values divide evenly into one or two channels, giving 6 or 3 frames.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.75f};
    struct Case {
        int bits;
        bool isFloat;
        int channels;
        float tolerance;
        bool listChunk;
    };
    // Each tolerance is wider than one step of its encoding: an 8-bit step is about 1/127 =
    // 0.0079, below 0.01, and a 16-bit step is about 3e-5. Float samples need no allowance of
    // their own.
    const Case cases[] = {
        {8, false, 1, 1.0f / 100, false}, {16, false, 1, 1e-4f, true}, {24, false, 2, 1e-6f, false},
        {32, false, 1, 1e-6f, false},     {32, true, 2, 0.0f, false},
    };
    for (const Case& c : cases) {
        const auto path = TempFile("tone" + std::to_string(c.bits) + (c.isFloat ? "f" : "") + ".wav",
                                   MakeWav(samples, c.channels, 22050, c.bits, c.isFloat, c.listChunk));
        std::string error;
        auto clip = AudioClip::Load(path.string(), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->samples(), static_cast<int>(samples.size()) / c.channels);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(clip->samples()) / 22050.0f);
        ASSERT_EQ(clip->data().size(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            EXPECT_NEAR(clip->data()[i], samples[i], c.tolerance + 1e-7f) << c.bits << " sample " << i;
        }
    }
}

TEST_F(AudioClipTest, BadFilesGiveClearErrors) {
    // With no LIST chunk the layout is fixed: the format body starts at byte 20 with the encoding,
    // channels are at 22, bits at 34, and the data chunk begins at 36. The offsets used below
    // depend on this.
    const auto good = MakeWav({0.1f, 0.2f}, 1, 8000, 16, false);
    auto truncatedFormat = good;
    // Ends the file four bytes into the 16-byte format body.
    truncatedFormat.resize(24);
    auto badEncoding = good;
    badEncoding[20] = 2;  // ADPCM
    auto badBits = MakeWav({0.1f, 0.2f}, 1, 8000, 16, false);
    badBits[34] = 12;
    auto zeroChannels = good;
    zeroChannels[22] = 0;
    // Keeps everything up to the end of the format chunk, so the header is valid but no data chunk
    // follows.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> oggJunk = {'O', 'g', 'g', 'S', 0, 2, 0,  0,  1,  2,  3,
                                    4,   5,   6,   7,   8, 9, 10, 11, 12, 13, 14};
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* mentions;
    };
    const Case cases[] = {
        {"truncated.wav", truncatedFormat, "format"},
        {"adpcm.wav", badEncoding, "encoding"},
        {"bits.wav", badBits, "layout"},
        {"mono0.wav", zeroChannels, "layout"},
        {"nodata.wav", noData, "data"},
        {"junk.ogg", oggJunk, "OGG"},
        {"text.txt", text, "neither"},
    };
    for (const Case& c : cases) {
        const auto path = TempFile(c.name, c.bytes);
        std::string error;
        // Cleared for each file so that the count below means one report per failed load.
        problems.clear();
        EXPECT_FALSE(AudioClip::Load(path.string(), &error)) << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;  // names the file
        EXPECT_EQ(problems.size(), 1u);
    }
    std::string error;
    EXPECT_FALSE(AudioClip::Load((std::filesystem::path(SKIMMER_TEST_TMP) / "audio" / "missing.wav").string(),
                                 &error));
    EXPECT_NE(error.find("Cannot open"), std::string::npos);
}

TEST_F(AudioClipTest, ValidOggHeaderWithBrokenStreamIsAnError) {
    // A first page that claims to be Vorbis but carries no valid identification header.
    std::vector<uint8_t> bytes = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                  1,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 1, 30};
    bytes.push_back(1);
    const char vorbis[] = "vorbis";
    bytes.insert(bytes.end(), vorbis, vorbis + 6);
    // One type byte, six letters and 23 zeros make 30 bytes, matching the last number of the table
    // above.
    bytes.resize(bytes.size() + 23, 0);
    std::string error;
    EXPECT_FALSE(AudioClip::LoadOgg(bytes, "broken.ogg", &error));
    EXPECT_NE(error.find("broken.ogg"), std::string::npos);
}

TEST_F(AudioClipTest, CreateValidatesAndSetDataWraps) {
    EXPECT_FALSE(AudioClip::Create("bad", 10, 0, 44100));
    EXPECT_FALSE(AudioClip::Create("bad", 10, 2, 0));
    EXPECT_FALSE(AudioClip::Create("bad", -1, 1, 44100));
    // Three samples can't be split into whole stereo frames.
    EXPECT_FALSE(AudioClip::Create("odd", std::vector<float>(3), 2, 44100));
    auto clip = AudioClip::Create("c", 4, 1, 8000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetName(), "c");
    // Writing at frame 2 of 4 puts 1 and 2 in the last two places and wraps 3 round to frame 0.
    // Frame 1 keeps its 0, hence {3, 0, 1, 2}.
    EXPECT_TRUE(clip->SetData(std::vector<float>{1, 2, 3}, 2));  // 3 and 4 wrap to 0
    std::vector<float> out(4);
    EXPECT_TRUE(clip->GetData(out, 0));
    EXPECT_EQ(out, (std::vector<float>{3, 0, 1, 2}));
    // An offset equal to the length is already out of range; it is refused, not wrapped.
    EXPECT_FALSE(clip->SetData(std::vector<float>{1}, 4));
    EXPECT_FALSE(clip->GetData(out, -1));
}

// Damaged files must fail cleanly, never read out of bounds.
TEST_F(AudioClipTest, RandomDamageNeverCrashes) {
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The top byte is used because the low bits of such a generator repeat in short cycles.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    const auto wav = MakeWav({0.1f, -0.2f, 0.3f, -0.4f, 0.5f, 0.6f}, 2, 8000, 16, false);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes;
        if (round % 2 == 0) {
            bytes = wav;
            // The first 12 bytes stay intact so that the data still passes as a WAV file and the
            // chunk reading gets exercised.
            for (int k = 0; k < 4; ++k) bytes[12 + next() % (bytes.size() - 12)] = next();
            // Cuts the file to between 12 bytes and its full 56. This comes after the damage,
            // whose indices rely on the full size.
            bytes.resize(12 + next() % (bytes.size() - 11));
        } else {
            bytes = {'O', 'g', 'g', 'S'};
            const size_t n = 4 + next() % 200;
            for (size_t i = 0; i < n; ++i) bytes.push_back(next());
        }
        std::string error;
        auto clip = AudioClip::LoadFromMemory(bytes, "damaged", &error);
        // Some rounds may still load, for instance when only sample bytes changed, so success is
        // accepted and only a failure must explain itself.
        if (!clip) {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
