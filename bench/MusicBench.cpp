// The generated music is made as it plays: one streamed block (4096 frames, about 93 ms of sound) per track
// as the audio step reads it, and the mix of a frame's worth of a playing streamed track.

#include "content/GeneratedMusic.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_RenderMusicBlock(benchmark::State& state) {
    const auto& info = content::GeneratedMusic::All()[static_cast<std::size_t>(state.range(0))];
    auto clip = content::GeneratedMusic::Get(info.name);
    std::vector<float> block(eng::AudioClip::kStreamBlockFrames);
    int offset = 0;
    for (auto _ : state) {
        // Blocks the cache cannot hold yet, so each one is made.
        offset = (offset + 5 * eng::AudioClip::kStreamBlockFrames) % (clip->samples() - 1);
        offset -= offset % eng::AudioClip::kStreamBlockFrames;
        clip->GetData(block, offset);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetLabel(std::string(info.name));
    state.SetItemsProcessed(state.iterations() * eng::AudioClip::kStreamBlockFrames);
}
BENCHMARK(BM_RenderMusicBlock)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

void BM_MixStreamedTrackFrame(benchmark::State& state) {
    auto* go = eng::GameObject::Create("Music");
    auto* source = go->AddComponent<eng::AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    source->clip = content::GeneratedMusic::Get(content::GeneratedMusic::kBossTrack);
    source->Play();
    eng::Audio::SetCapture([](std::span<const float> mixed) { benchmark::DoNotOptimize(mixed.data()); });
    for (auto _ : state) eng::Audio::Update(1.0f / 60.0f);
    eng::Audio::SetCapture({});
    eng::Object::DestroyImmediate(go);
}
BENCHMARK(BM_MixStreamedTrackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
