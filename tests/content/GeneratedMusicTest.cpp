// The generated music, checked by analysis since nobody listens here: levels, the limiter's ceiling,
// seamless loops, silent ends of tracks that do not loop, and that the music keeps playing throughout.

#include "content/GeneratedMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using content::GeneratedMusic;
using content::GeneratedTrackInfo;

std::vector<float> Render(const eng::AudioClip& clip) {
    std::vector<float> samples(static_cast<std::size_t>(clip.samples()));
    EXPECT_TRUE(clip.GetData(samples, 0));
    return samples;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from)));
}

double Decibels(double rms) {
    return 20.0 * std::log10(std::max(rms, 1e-9));
}

// Every track in one pass (rendering is the slow part): the analyses below share it.
class GeneratedMusicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const GeneratedTrackInfo& info : GeneratedMusic::All()) {
            auto clip = GeneratedMusic::Get(info.name);
            ASSERT_NE(clip, nullptr) << info.name;
            tracks_.push_back({info, clip, Render(*clip)});
        }
    }
    struct Track {
        GeneratedTrackInfo info;
        std::shared_ptr<eng::AudioClip> clip;
        std::vector<float> samples;
    };
    static std::vector<Track> tracks_;
};
std::vector<GeneratedMusicTest::Track> GeneratedMusicTest::tracks_;

TEST_F(GeneratedMusicTest, TheCatalogueHasTheUniversalAreaStoryBossAndCreditsTracks) {
    std::set<std::string> names;
    for (const auto& t : tracks_) names.insert(std::string(t.info.name));
    EXPECT_EQ(names.size(), tracks_.size()) << "duplicate names";
    EXPECT_EQ(tracks_.size(), 12u);
    for (int area = 0; area < 8; ++area)
        EXPECT_EQ(names.count(std::string(GeneratedMusic::AreaTrackName(area))), 1u);
    for (auto name : {GeneratedMusic::kUniversalTrack, GeneratedMusic::kStoryTrack,
                      GeneratedMusic::kBossTrack, GeneratedMusic::kCreditsTrack})
        EXPECT_EQ(names.count(std::string(name)), 1u) << name;
    EXPECT_EQ(GeneratedMusic::AreaTrackName(8), "");
    EXPECT_EQ(GeneratedMusic::Get("NoSuchTrack"), nullptr);
    // The boss and the credits loop (their scenes last as long as they last); the rest end, so that the
    // rotation moves on.
    for (const auto& t : tracks_) {
        const bool loops =
            t.info.name == GeneratedMusic::kBossTrack || t.info.name == GeneratedMusic::kCreditsTrack;
        EXPECT_EQ(t.info.loop, loops) << t.info.name;
    }
}

TEST_F(GeneratedMusicTest, TracksAreLongStreamedMonoAndWithinTheCeiling) {
    for (const auto& t : tracks_) {
        SCOPED_TRACE(std::string(t.info.name));
        EXPECT_TRUE(t.clip->streamed());
        EXPECT_EQ(t.clip->channels(), 1);
        EXPECT_EQ(t.clip->frequency(), GeneratedMusic::kFrequency);
        EXPECT_GE(t.clip->length(), 20.0f);
        EXPECT_LE(t.clip->length(), 90.0f);
        EXPECT_LE(t.clip->cachedBlockCount(), eng::AudioClip::kStreamCachedBlocks)
            << "held more than a few blocks";
        float peak = 0.0f;
        for (float v : t.samples) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, GeneratedMusic::kPeak) << "clips";
        EXPECT_GE(peak, 0.3f) << "too quiet";
        // A sensible overall level: between -26 and -10 dBFS.
        const double level = Decibels(Rms(t.samples, 0, t.samples.size()));
        EXPECT_GT(level, -26.0);
        EXPECT_LT(level, -10.0);
    }
}

TEST_F(GeneratedMusicTest, MusicPlaysThroughoutWithoutGaps) {
    // Every half second of the body of a track holds music (at most 20 dB under the track's level).
    for (const auto& t : tracks_) {
        SCOPED_TRACE(std::string(t.info.name));
        const std::size_t window = GeneratedMusic::kFrequency / 2;
        const double level = Decibels(Rms(t.samples, 0, t.samples.size()));
        const std::size_t end =
            t.info.loop ? t.samples.size() : t.samples.size() - 4 * GeneratedMusic::kFrequency;
        for (std::size_t from = window; from + window <= end; from += window)
            ASSERT_GT(Decibels(Rms(t.samples, from, from + window)), level - 20.0) << "a gap at " << from;
    }
}

TEST_F(GeneratedMusicTest, LoopsJoinWithoutAClickAndOtherTracksStartAndEndInSilence) {
    for (const auto& t : tracks_) {
        SCOPED_TRACE(std::string(t.info.name));
        const auto& s = t.samples;
        if (t.info.loop) {
            // Across the seam the wave moves no more than it does anywhere in the second before it.
            float largest = 0.0f;
            for (std::size_t i = s.size() - GeneratedMusic::kFrequency; i + 1 < s.size(); ++i)
                largest = std::max(largest, std::fabs(s[i + 1] - s[i]));
            EXPECT_LE(std::fabs(s.front() - s.back()), largest);
            // And the joined signal is the track itself: reading across the end wraps to the start.
            std::vector<float> across(8);
            ASSERT_TRUE(t.clip->GetData(across, t.clip->samples() - 4));
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(across[static_cast<std::size_t>(i)], s[s.size() - 4 + static_cast<std::size_t>(i)]);
                EXPECT_EQ(across[static_cast<std::size_t>(4 + i)], s[static_cast<std::size_t>(i)]);
            }
        } else {
            EXPECT_LT(std::fabs(s.front()), 1e-3f) << "starts with a click";
            const std::size_t tail = GeneratedMusic::kFrequency / 100;
            for (std::size_t i = s.size() - tail; i < s.size(); ++i)
                ASSERT_LT(std::fabs(s[i]), 1e-3f) << "ends with a click";
        }
    }
}

TEST_F(GeneratedMusicTest, TracksDifferAndAreTheSameOnEveryRun) {
    // A fresh clip of the same name gives the same samples; two tracks never share their opening.
    GeneratedMusic::ClearCache();
    EXPECT_EQ(GeneratedMusic::CachedCount(), 0u);
    const auto& first = tracks_.front();
    auto again = GeneratedMusic::Get(first.info.name);
    std::vector<float> head(20000);
    ASSERT_TRUE(again->GetData(head, GeneratedMusic::kFrequency));
    for (std::size_t i = 0; i < head.size(); ++i)
        ASSERT_EQ(head[i], first.samples[GeneratedMusic::kFrequency + i]);
    EXPECT_EQ(GeneratedMusic::Get(first.info.name), again) << "made once, then shared";
    for (std::size_t a = 0; a < tracks_.size(); ++a) {
        for (std::size_t b = a + 1; b < tracks_.size(); ++b) {
            double diff = 0.0;
            for (std::size_t i = 0; i < 44100; ++i)
                diff += std::fabs(tracks_[a].samples[44100 + i] - tracks_[b].samples[44100 + i]);
            EXPECT_GT(diff, 100.0) << tracks_[a].info.name << " and " << tracks_[b].info.name;
        }
    }
}

}  // namespace
