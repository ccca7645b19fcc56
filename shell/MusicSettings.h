#pragma once
// The music assets: one track's settings, the music catalogue the player plays from (the universal tracks,
// one playlist per area, and the fixed tracks of the opening story, the boss and the credits), and a plain
// playlist asset.

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include <memory>
#include <string>
#include <vector>

// One track: the clip, the source volume while it plays, and whether it loops.
class MusicSettings : public eng::Object {
public:
    std::shared_ptr<eng::AudioClip> Clip;
    float Volume = 1.0f;  // 0..1
    bool Loop = false;

    std::string name = "Music Settings";
    std::string GetName() const override { return name; }
};

// The playlist of one area (the catalogue looks it up by array position, not by LocationIndex).
struct LocationTrackTuple {
    int LocationIndex = 0;
    std::vector<std::shared_ptr<MusicSettings>> Clips;

    void Fields(eng::FieldVisitor& v) {
        v.Field("LocationIndex", LocationIndex);
        v.Field("Clips", Clips);
    }
};

// The music catalogue.
class SoundsStaticData : public eng::Object {
public:
    // Always in the rotation.
    std::vector<std::shared_ptr<MusicSettings>> UniversalTracks;
    // Element i is the playlist of area index i.
    std::vector<LocationTrackTuple> LocationTracks;
    std::shared_ptr<MusicSettings> StartCutscene;
    std::shared_ptr<MusicSettings> BossCutscene;
    std::shared_ptr<MusicSettings> CreditsSong;

    std::string name = "Sounds Static Data";
    std::string GetName() const override { return name; }
};

// A list of clips.
class MusicPlaylistSO : public eng::Object {
public:
    std::vector<std::shared_ptr<eng::AudioClip>> playList;

    std::string name = "Music Playlist";
    std::string GetName() const override { return name; }
};
