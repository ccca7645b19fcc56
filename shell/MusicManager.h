#pragma once
// The game's music player. One object carries it and survives scene loads; it plays the catalogue's
// rotation, cross-fades to an area's music when the boat first reaches that area (or queues it), switches
// to the fixed tracks of the opening story, the boss and the credits, and tweens the music mixer's
// "MusicVolume" on request. Everything reaches it as records on the event bus.

#include "common/EventRecords.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "shell/MusicSettings.h"

#include <deque>
#include <memory>
#include <vector>

class MusicManager : public eng::Behaviour {
    ENG_COMPONENT(MusicManager)
public:
    std::shared_ptr<::SoundsStaticData> SoundsStaticData;
    // Queue an area's music instead of cross-fading to it at once.
    bool UseQueue = false;
    // Seconds the playing track fades out over when an area's music takes over.
    float _changeLocationFade = 15.0f;
    // Seconds the current track plays before a queued track may take over.
    float FadeDelay = 30.0f;
    // The surviving player; null until one wakes.
    static eng::Ref<MusicManager> _instance;
    eng::Ref<eng::AudioSource> audioSource;
    // Owns the exposed parameter "MusicVolume" (dB).
    std::shared_ptr<eng::AudioMixer> MusicMixer;
    int currentTrackIndex = 0;
    // The rotation.
    std::vector<std::shared_ptr<MusicSettings>> _availableMusic;
    // Area indices whose music was already triggered.
    std::vector<int> _visitedLocation = {0};
    std::deque<std::shared_ptr<MusicSettings>> _musicQueue;
    // The track change in progress (a fade-out followed by the switch).
    eng::Tween _changeTween;
    // The mixer volume tween in progress.
    eng::Tween _changeVolumeTween;
    std::shared_ptr<MusicSettings> _justPlayed;
    // Volume requests without Force are ignored while set.
    bool _volumeLocked = false;
    // Seconds the current track has played.
    float _timerSong = 0.0f;

    // Starts `settings` at once: its clip, volume and loop flag on the source.
    void SetTrack(const std::shared_ptr<MusicSettings>& settings);
    // Fades the playing track out over changeDuration seconds, then starts `settings`; at once when nothing
    // plays. Nothing changes while the same clip or the opening story's clip plays.
    void ChangeTrack(const std::shared_ptr<MusicSettings>& settings, float changeDuration = 0.0f);
    // Fades the playing track to silence over stopDuration seconds, then stops it.
    void StopTrack(float stopDuration = 0.0f);
    // Changes to the next queued track over _changeLocationFade.
    void StartPlayingQueue();
    // Back to the state of a new game.
    void ResetManager();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

    // Target, duration and force of the running volume tween, so that a request repeated every frame does
    // not restart it.
    float volumeTweenTarget() const { return volumeTweenTarget_; }

private:
    void OnVisitedLevel(const VisitedLevelEvent& e);
    void OnStartCutscene(const StartCutsceneEvent& e);
    void OnLockVolume(const LockVolumeEvent& e);
    void OnChangeMusicVolume(const ChangeMusicVolumeEvent& e);
    void OnStartBoss(const StartBossEvent& e);
    void OnEndBoss(const EndBossEvent& e);
    void OnLoadedSave(const LoadedSaveEvent& e);
    void OnResetGame(const ResetGameEvent& e);

    // A random track of area `location`'s playlist; null when it has none.
    std::shared_ptr<MusicSettings> RandomLocationTrack(int location) const;
    void AppendLocationTracks(int location);
    void AbandonChange();

    bool duplicate_ = false;
    float volumeTweenTarget_ = 0.0f;
    float volumeTweenDuration_ = 0.0f;
    bool volumeTweenForce_ = false;
};
