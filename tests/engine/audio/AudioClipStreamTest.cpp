// Streamed clips: samples made by a reader on demand, a few blocks held, played by sources like any clip.

#include "engine/audio/AudioClip.h"

#include "AudioTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

#include <set>
#include <vector>

namespace {

using audiotest::AudioTest;
using eng::Audio;
using eng::AudioClip;

class AudioClipStreamTest : public AudioTest {
protected:
    // A ramp whose sample i is i / 1e6 (stereo: the right channel is negated), counting the frames read.
    std::shared_ptr<AudioClip> Ramp(int frames, int channels = 1) {
        return AudioClip::CreateStream(
            "ramp", frames, channels, 48000, [this, channels](int first, std::span<float> out) {
                ++reads;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const int frame = first + static_cast<int>(i) / channels;
                    const bool right = channels > 1 && i % 2 == 1;
                    out[i] = (right ? -1.0f : 1.0f) * static_cast<float>(frame) / 1e6f;
                }
            });
    }
    int reads = 0;
};

TEST_F(AudioClipStreamTest, ReadsAnyFrameThroughAFewCachedBlocks) {
    const int frames = 10 * AudioClip::kStreamBlockFrames + 123;
    auto clip = Ramp(frames, 2);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->data().empty());
    EXPECT_EQ(clip->samples(), frames);
    EXPECT_EQ(reads, 0) << "nothing is made before it is read";
    // Random access, forwards and backwards, including the short last block.
    for (int frame : {0, 5000, frames - 1, 17, 40000, frames - 100, 3}) {
        EXPECT_FLOAT_EQ(clip->ReadSample(frame, 0), frame / 1e6f) << frame;
        EXPECT_FLOAT_EQ(clip->ReadSample(frame, 1), -frame / 1e6f) << frame;
    }
    EXPECT_LE(clip->cachedBlockCount(), AudioClip::kStreamCachedBlocks);
    // A block read again while cached is not made again.
    const int before = reads;
    clip->ReadSample(3, 0);
    clip->ReadSample(4, 1);
    EXPECT_EQ(reads, before);
}

TEST_F(AudioClipStreamTest, GetDataWrapsAndSetDataIsRefused) {
    auto clip = Ramp(5000);
    std::vector<float> out(4);
    ASSERT_TRUE(clip->GetData(out, 4998));
    EXPECT_EQ(out, (std::vector<float>{4998 / 1e6f, 4999 / 1e6f, 0.0f, 1 / 1e6f}));
    EXPECT_FALSE(clip->GetData(out, 5000));
    EXPECT_FALSE(clip->GetData(out, -1));
    const std::vector<float> in(3, 0.5f);
    EXPECT_FALSE(clip->SetData(in, 0));
    EXPECT_FLOAT_EQ(clip->ReadSample(0, 0), 0.0f);
}

TEST_F(AudioClipStreamTest, BadStreamsAreRejected) {
    EXPECT_EQ(AudioClip::CreateStream("none", 100, 1, 48000, {}), nullptr);
    EXPECT_EQ(AudioClip::CreateStream("neg", -1, 1, 48000, [](int, std::span<float>) {}), nullptr);
    EXPECT_EQ(AudioClip::CreateStream("chan", 10, 0, 48000, [](int, std::span<float>) {}), nullptr);
    EXPECT_EQ(problems.size(), 3u);
}

TEST_F(AudioClipStreamTest, ASourcePlaysTheStreamAndItsMemoryStaysFlat) {
    // 20 s of a streamed ramp looped for a minute: what the source mixes is the reader's samples, and the
    // clip never holds more than its few blocks.
    const int frames = 20 * 48000;
    auto clip = Ramp(frames);
    auto* go = eng::GameObject::Create("Speaker");
    auto* source = go->AddComponent<eng::AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->loop = true;
    source->Play();
    std::vector<float> mixed;
    Audio::SetCapture(
        [&](std::span<const float> block) { mixed.insert(mixed.end(), block.begin(), block.end()); });
    for (int i = 0; i < 3000; ++i) {
        Audio::Update(0.02f);
        if (i == 0) {
            ASSERT_GE(mixed.size(), 2u * 960u);
            for (int f = 0; f < 960; f += 97) EXPECT_NEAR(mixed[2 * f], f / 1e6f, 1e-7f) << f;
        }
        mixed.clear();
        ASSERT_LE(clip->cachedBlockCount(), AudioClip::kStreamCachedBlocks);
    }
    EXPECT_TRUE(source->isPlaying());
    eng::Object::DestroyImmediate(go);
}

}  // namespace
