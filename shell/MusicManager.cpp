/*
 * Keeps one audio source supplied with music. Event handlers ask for a track through ChangeTrack,
 * which fades first if something is playing, or put it in the queue; Update starts queued tracks
 * and moves through the rotation when the source falls silent. Both ways end in SetTrack, the one
 * place that starts a clip. While _changeTween is active Update leaves the source alone, so that
 * handle must be emptied whenever a change ends or is dropped. A second player marks itself as a
 * duplicate in Awake, and its later lifecycle calls then do nothing.
 */
#include "shell/MusicManager.h"

#include "engine/core/EventBus.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "shell/ArrayExtensions.h"
#include "shell/CustomSaveSystem.h"
#include "shell/SaveKeys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

eng::Ref<MusicManager> MusicManager::_instance;

// Without settings or a source this only logs, and whatever is playing carries on.
void MusicManager::SetTrack(const std::shared_ptr<MusicSettings>& settings) {
    eng::AudioSource* source = audioSource.get();
    if (!settings || !source) {
        eng::Log::Warning(settings ? "-- MusicManager has no audio source to play on"
                                   : "-- MusicManager was asked to play a track that is not set",
                          gameObject());
        return;
    }
    _timerSong = 0.0f;
    source->clip = settings->Clip;
    // Also undoes a fade: ChangeTrack brings the source down to 0 before it calls this, and
    // without a new volume the next clip would play unheard.
    source->SetVolume(settings->Volume);
    source->loop = settings->Loop;
    source->Play();
    // Update compares against this to avoid picking the same rotation entry twice running.
    _justPlayed = settings;
}

void MusicManager::AbandonChange() {
    // A change that is given up must not stay behind in _changeTween: the frame step would wait for it
    // for ever and no next track would start.
    if (_changeTween.IsActive()) {
        // Rewinding comes before the kill so that the source gets back the volume it had before
        // the fade. Kill(false) then ends the sequence without completing it, so the pending
        // SetTrack is not run.
        _changeTween.Rewind();
        _changeTween.Kill(false);
    }
    _changeTween = eng::Tween();
}

void MusicManager::ChangeTrack(const std::shared_ptr<MusicSettings>& settings, float changeDuration) {
    // A null request returns before AbandonChange, so a change already running goes on.
    if (!settings) return;
    // 1. A change already running goes back to where it began and is dropped without its completion.
    AbandonChange();
    eng::AudioSource* source = audioSource.get();
    if (!source) return;
    // 2. Nothing to do while the same clip, or the opening story's clip, plays.
    if (source->isPlaying()) {
        // The check compares clips, not settings, so two settings that share a clip count as the
        // same track. As the running change was dropped above, asking for track A while A is
        // fading towards B simply keeps A playing. A request made during the story's clip is
        // dropped, not postponed.
        const auto& story = SoundsStaticData ? SoundsStaticData->StartCutscene : nullptr;
        if (source->clip == settings->Clip || (story && source->clip == story->Clip)) return;
        // 3. Fade out, then switch; the change clears itself once it completes.
        const float duration = std::isfinite(changeDuration) ? std::max(changeDuration, 0.0f) : 0.0f;
        eng::Tween change = eng::Tweens::Sequence();
        change.Append(eng::Tweens::Volume(*source, 0.0f, duration));
        // The settings are captured by value, so the shared pointer keeps them alive until the
        // fade ends, even if the queue or the catalogue lets go of them.
        change.AppendCallback([this, settings] { SetTrack(settings); });
        change.OnComplete([this] { _changeTween = eng::Tween(); });
        change.SetOwner(this);
        // From here Update stands back until OnComplete or AbandonChange empties the handle.
        _changeTween = change;
        return;
    }
    SetTrack(settings);
}

// Ends the current track, not the music as such: once the source has stopped, Update goes on with
// the queue or the rotation.
void MusicManager::StopTrack(float stopDuration) {
    eng::AudioSource* source = audioSource.get();
    if (!source || !source->isPlaying()) return;
    const float duration = std::isfinite(stopDuration) ? std::max(stopDuration, 0.0f) : 0.0f;
    // The callback runs after the fade, when the source may be gone, so it holds a Ref and looks
    // the source up again instead of keeping the raw pointer.
    eng::Ref<eng::AudioSource> target = source;
    eng::Tweens::Volume(*source, 0.0f, duration).OnComplete([target] {
        if (eng::AudioSource* s = target.get()) s->Stop();
    });
}

void MusicManager::StartPlayingQueue() {
    if (_musicQueue.empty()) return;
    // Copied before the pop, which destroys the queue's own entry. The track leaves the queue even
    // if ChangeTrack then declines it because its clip is already playing.
    std::shared_ptr<MusicSettings> next = _musicQueue.front();
    _musicQueue.pop_front();
    ChangeTrack(next, _changeLocationFade);
}

void MusicManager::ResetManager() {
    // Goes first, so that no pending switch can later replace the track chosen at the end of the
    // reset.
    AbandonChange();
    if (_changeVolumeTween.IsActive()) _changeVolumeTween.Kill(false);
    _changeVolumeTween = eng::Tween();
    _justPlayed = nullptr;
    _musicQueue.clear();
    // With the list empty, every area, area 0 included, can trigger its music again.
    _visitedLocation.clear();
    _availableMusic.clear();
    _timerSong = 0.0f;
    currentTrackIndex = 0;
    if (SoundsStaticData) {
        _availableMusic.insert(_availableMusic.end(), SoundsStaticData->UniversalTracks.begin(),
                               SoundsStaticData->UniversalTracks.end());
    }
    // Calls SetTrack directly, so the switch has no fade and also cuts off the story's clip. If
    // area 0 has no tracks, the current clip plays on.
    if (auto first = RandomLocationTrack(0)) SetTrack(first);
}

std::shared_ptr<MusicSettings> MusicManager::RandomLocationTrack(int location) const {
    if (!SoundsStaticData || location < 0 ||
        location >= static_cast<int>(SoundsStaticData->LocationTracks.size()))
        return nullptr;
    auto& clips = SoundsStaticData->LocationTracks[static_cast<size_t>(location)].Clips;
    // GetRandom is thus never handed an empty list.
    if (clips.empty()) return nullptr;
    return ArrayExtensions::GetRandom(clips);
}

// Does not look for tracks already in the rotation: an area added twice comes up twice as often.
// An unknown area adds nothing.
void MusicManager::AppendLocationTracks(int location) {
    if (!SoundsStaticData || location < 0 ||
        location >= static_cast<int>(SoundsStaticData->LocationTracks.size()))
        return;
    const auto& clips = SoundsStaticData->LocationTracks[static_cast<size_t>(location)].Clips;
    _availableMusic.insert(_availableMusic.end(), clips.begin(), clips.end());
}

// ---- lifecycle ----

void MusicManager::Awake() {
    if (MusicManager* existing = _instance.get(); existing && existing != this) {
        // The flag is needed because the object's other callbacks can still run after Destroy is
        // requested. They must not subscribe, play or touch the surviving player's state.
        duplicate_ = true;
        Destroy(gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
    if (SoundsStaticData) {
        _availableMusic.insert(_availableMusic.end(), SoundsStaticData->UniversalTracks.begin(),
                               SoundsStaticData->UniversalTracks.end());
    }
}

// Subscriptions pair one to one with those removed in OnDisable; a new handler has to be added to
// both, or events would still be sent to a disabled player.
void MusicManager::OnEnable() {
    if (duplicate_) return;
    eng::EventBus::Subscribe(this, &MusicManager::OnVisitedLevel);
    eng::EventBus::Subscribe(this, &MusicManager::OnStartCutscene);
    eng::EventBus::Subscribe(this, &MusicManager::OnLockVolume);
    eng::EventBus::Subscribe(this, &MusicManager::OnChangeMusicVolume);
    eng::EventBus::Subscribe(this, &MusicManager::OnStartBoss);
    eng::EventBus::Subscribe(this, &MusicManager::OnEndBoss);
    eng::EventBus::Subscribe(this, &MusicManager::OnLoadedSave);
    eng::EventBus::Subscribe(this, &MusicManager::OnResetGame);
}

void MusicManager::OnDisable() {
    if (duplicate_) return;
    eng::EventBus::Unsubscribe(this, &MusicManager::OnVisitedLevel);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnStartCutscene);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnLockVolume);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnChangeMusicVolume);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnStartBoss);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnEndBoss);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnLoadedSave);
    eng::EventBus::Unsubscribe(this, &MusicManager::OnResetGame);
}

void MusicManager::Start() {
    if (duplicate_) return;
    // Here currentTrackIndex is read as an area number, while Update uses it as a position in
    // _availableMusic.
    if (auto first = RandomLocationTrack(currentTrackIndex)) SetTrack(first);
}

void MusicManager::Update() {
    if (duplicate_) return;
    // 1. A change in progress has the source to itself.
    if (_changeTween.IsActive()) return;
    eng::AudioSource* source = audioSource.get();
    if (!source) return;
    // 2. Playing: count its time; a queued track takes over once the current one has played long enough.
    if (source->isPlaying()) {
        _timerSong += eng::Time::deltaTime();
        // SetTrack resets the timer, so the delay counts from the start of each track. With
        // FadeDelay at 30, a track queued at second 10 waits 20 more, and one queued at second 40
        // starts its change at once.
        if (UseQueue && !_musicQueue.empty() && _timerSong >= FadeDelay) StartPlayingQueue();
        return;
    }
    // 3. Stopped: the queue first, else the next track of the rotation (not the one just played when
    // another is there). An empty rotation has nothing to play.
    if (UseQueue && !_musicQueue.empty()) {
        StartPlayingQueue();
        return;
    }
    const int count = static_cast<int>(_availableMusic.size());
    if (count == 0) return;
    // Steps to the next entry and brings any index into range, negative ones too. With 5 tracks, 4
    // gives (4 + 5 + 1) % 5 = 0, and -2 gives (-2 + 5 + 1) % 5 = 4.
    currentTrackIndex = ((currentTrackIndex % count) + count + 1) % count;
    // With a single track the extra step returns to index 0, so that track repeats.
    if (_availableMusic[static_cast<size_t>(currentTrackIndex)] == _justPlayed)
        currentTrackIndex = (currentTrackIndex + 1) % count;
    SetTrack(_availableMusic[static_cast<size_t>(currentTrackIndex)]);
}

void MusicManager::OnDestroy() {
    if (duplicate_) return;
    // The change's callbacks capture this object, so the tween must end here without completing,
    // or they would run on a destroyed player.
    if (_changeTween.IsActive()) _changeTween.Kill(false);
    if (_changeVolumeTween.IsActive()) _changeVolumeTween.Kill(false);
    if (_instance.get() == this) _instance = nullptr;
}

// ---- event handlers ----

void MusicManager::OnVisitedLevel(const VisitedLevelEvent& e) {
    const int i = e.LevelIndex;
    // Without a catalogue the count is 0 and every index is turned away.
    const int locations = SoundsStaticData ? static_cast<int>(SoundsStaticData->LocationTracks.size()) : 0;
    if (i >= locations || i < 0) {
        eng::Log::Info("Level is higher than possible music index for location", gameObject());
        return;
    }
    if (std::find(_visitedLocation.begin(), _visitedLocation.end(), i) != _visitedLocation.end()) return;
    // Marked before the track is chosen, so an area gets one chance: if ChangeTrack declines the
    // request, a later visit does not repeat it.
    _visitedLocation.push_back(i);
    if (auto track = RandomLocationTrack(i)) {
        if (UseQueue) {
            _musicQueue.push_back(track);
        } else {
            ChangeTrack(track, _changeLocationFade);
        }
    }
    // Done whether the track was queued, started or missing, so the area's whole playlist joins
    // the rotation from its first visit on.
    AppendLocationTracks(i);
}

void MusicManager::OnStartCutscene(const StartCutsceneEvent&) {
    if (SoundsStaticData) ChangeTrack(SoundsStaticData->StartCutscene, 0.0f);
}

void MusicManager::OnLockVolume(const LockVolumeEvent& e) {
    _volumeLocked = e.Lock;
}

void MusicManager::OnChangeMusicVolume(const ChangeMusicVolumeEvent& e) {
    if (_volumeLocked && !e.Force) return;
    // Silence arrives as -infinity (20 log10 0); the mixer and the tween work on the floor instead.
    const float target = eng::AudioMixer::ClampDecibels(e.Volume);
    const float duration = std::isfinite(e.TransitionDuration) ? std::max(e.TransitionDuration, 0.0f) : 0.0f;
    // The same request again while its tween runs (the menus ask every frame) leaves the tween alone.
    if (_changeVolumeTween.IsActive() && target == volumeTweenTarget_ && duration == volumeTweenDuration_ &&
        e.Force == volumeTweenForce_)
        return;
    float current = 0.0f;
    if (MusicMixer && MusicMixer->GetFloat("MusicVolume", current) && current == target) return;
    // Killed without completion, the old tween leaves the volume at the level it had reached
    // instead of jumping to its target.
    if (_changeVolumeTween.IsActive()) _changeVolumeTween.Kill(false);
    _changeVolumeTween = eng::Tween();
    if (!MusicMixer) return;
    _changeVolumeTween = eng::Tweens::MixerFloat(MusicMixer, "MusicVolume", target, duration)
                             .SetEase(eng::Ease::Linear)
                             .SetOwner(this);
    // Stored only once a tween exists; the repeat test above reads them only while that tween is
    // active.
    volumeTweenTarget_ = target;
    volumeTweenDuration_ = duration;
    volumeTweenForce_ = e.Force;
}

void MusicManager::OnStartBoss(const StartBossEvent&) {
    // Otherwise an area track still waiting could take over from the boss music once FadeDelay had
    // passed.
    _musicQueue.clear();
    if (SoundsStaticData) ChangeTrack(SoundsStaticData->BossCutscene, 1.0f);
    // Counts area index 7 as visited, so a later visit event for it neither changes the track nor
    // extends the rotation.
    _visitedLocation.push_back(7);
}

void MusicManager::OnEndBoss(const EndBossEvent&) {
    if (SoundsStaticData) ChangeTrack(SoundsStaticData->CreditsSong, 1.0f);
}

// Only extends the rotation; the playing track is left alone. The level is an exclusive limit: a
// saved 3 adds areas 0, 1 and 2, while 0 or a missing manager adds none.
void MusicManager::OnLoadedSave(const LoadedSaveEvent& e) {
    const int level = e.Manager ? e.Manager->GetInt(savekeys::kCurrentLevel, 0) : 0;
    const int locations = SoundsStaticData ? static_cast<int>(SoundsStaticData->LocationTracks.size()) : 0;
    for (int i = 0; i < level && i < locations; ++i) AppendLocationTracks(i);
}

void MusicManager::OnResetGame(const ResetGameEvent&) {
    ResetManager();
}

void MusicManager::Fields(eng::FieldVisitor& v) {
    v.Field("SoundsStaticData", SoundsStaticData);
    v.Field("UseQueue", UseQueue);
    v.Field("_changeLocationFade", _changeLocationFade);
    v.Field("FadeDelay", FadeDelay);
    v.Field("audioSource", audioSource);
    v.Field("MusicMixer", MusicMixer);
    v.Field("currentTrackIndex", currentTrackIndex);
    std::vector<std::string> rotation;
    // A missing track or clip becomes an empty name instead of being skipped, so positions still
    // match currentTrackIndex.
    for (const auto& m : _availableMusic) rotation.push_back(m && m->Clip ? m->Clip->name() : "");
    v.Value("_availableMusic", rotation);
    v.Field("_visitedLocation", _visitedLocation);
    std::vector<std::string> queue;
    for (const auto& m : _musicQueue) queue.push_back(m && m->Clip ? m->Clip->name() : "");
    v.Value("_musicQueue", queue);
    v.Value("_changeTween", _changeTween.IsActive());
    v.Value("_changeVolumeTween", _changeVolumeTween.IsActive());
    v.Value("_justPlayed", _justPlayed && _justPlayed->Clip ? _justPlayed->Clip->name() : std::string());
    v.Field("_volumeLocked", _volumeLocked);
    v.Field("_timerSong", _timerSong);
}
