#pragma once
// The opening story of a new game: the grey old days, the sleeping boat, the colourful present with an enemy
// boat spilling oil, then a fade to black and back into the first area with the boat in its start pose and
// the player in control. It plays once, when the save store holds no "xPosition"; its started and ended
// events and its busy flag let the scene coordinator hide and show the touch controls, and the level
// manager's `storyIsPlaying` keeps the gates shut meanwhile. When the story ends it opens the intro screen
// of the menus ("IntroScreen"), the new player's welcome.

#include "engine/anim/PathFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/math/Vector3.h"

#include <array>
#include <vector>

class ExpressionsManager;
class FollowPlayer;
class LevelManager;
class OilGridManager;
class BoatScript;
namespace vantrel {
class VantrelAdditionalCameraData;
}

class SimpleStory : public eng::Behaviour {
    ENG_COMPONENT(SimpleStory)
public:
    SimpleStory() = default;
    SimpleStory(const SimpleStory& other) = default;

    // The deployment setting that starts a new game at the start pose as if the story had played, and leaves
    // the middle cut-scene out too (the whole-program tests' seam): "true" or "1".
    static constexpr const char* kSkipSetting = "story.skip";

    // ---- fields, in declared order ----
    eng::Ref<ExpressionsManager> expressionsManager;
    eng::Ref<LevelManager> levelManager;
    // The camera rig's object (its parent, the mount, is placed for the old-day shot).
    eng::Ref<eng::GameObject> cameraController;
    eng::Ref<vantrel::VantrelAdditionalCameraData> pixelCameraVantrel;
    // The boat; its parent carries the two path followers and is moved as a whole.
    eng::Ref<eng::GameObject> playerBoat;
    // Its profile's Vignette (and colour adjustments, once the pipeline has them) are driven by the fades.
    eng::Ref<eng::Volume> volume;
    std::vector<eng::Ref<eng::GameObject>> cleanWorldObjects;
    std::vector<eng::Ref<eng::GameObject>> dirtyWorldObjects;
    // The grass's instance renderer, switched off while the old world swaps in.
    eng::Ref<eng::Behaviour> grass;
    eng::Ref<eng::GameObject> barrier1;
    eng::Ref<eng::GameObject> recyclingCenter;
    eng::Ref<eng::GameObject> playerBoatCollector;
    eng::Ref<eng::GameObject> playerBoatParticles;
    eng::Ref<eng::GameObject> playerBoatCatcherParent;
    eng::Ref<eng::GameObject> playerBoatCatcher1;
    eng::Ref<eng::GameObject> playerBoatCatcher2;
    eng::Ref<eng::GameObject> movementHint;
    eng::Ref<eng::GameObject> plasticHint;
    eng::Ref<eng::PathFollower> oldDayPlayerPath;
    eng::Ref<eng::PathFollower> currentDayPlayerPath;
    eng::Ref<eng::AudioSource> motorBoatSound;
    eng::Ref<eng::AudioSource> birdSounds;
    eng::Ref<eng::GameObject> wasteLvl1;
    eng::Ref<eng::GameObject> wasteLvl2;
    eng::Ref<eng::GameObject> currentDayEnemy;
    eng::Ref<eng::GameObject> oldDayDock;
    eng::Ref<eng::GameObject> currentDayDock;
    std::array<eng::Ref<eng::GameObject>, 3> currentDayOilSpills;
    eng::Ref<OilGridManager> oilGrid;
    eng::Ref<eng::GameObject> fadeImage;
    // The menu object ("MenuUIGroup") whose intro screen opens at the end; none opens without it.
    eng::Ref<eng::GameObject> menu;
    // The way-point arrow's object (the rig's arrowManager), found on first use.
    eng::Ref<eng::GameObject> arrowRotation;
    eng::Vector3 latBoatPos;

    // Where this world's story stands. The defaults are the classic coast's; a world sets its own.
    eng::Vector3 oldDayCameraPosition{-512.5f, 16.9f, 194.5f};
    eng::Vector3 hiddenPosition{9999.0f, 9999.0f, 9999.0f};
    eng::Vector3 startPosition{-513.7f, 0.0f, 221.53f};
    float startYaw = -124.5f;  // degrees about world up
    // Oil areas 0 and 1 show as needed during the old days, and need from the start of play.
    std::array<int, 2> oldDayNeededOil{15, 63};
    std::array<int, 2> startNeededOil{165, 435};

    // Fade state.
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float duration = 1.0f;  // seconds
    float elapsedTime = 0.0f;
    int i = 0;

    static inline eng::Event<> OnSimpleStoryStarted;
    static inline eng::Event<> OnSimpleStoryEnded;
    static inline bool isBusyDoingSimpleStory = false;
    static bool IsBusyDoingSimpleStory() { return isBusyDoingSimpleStory; }

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The story's timed sequence.
    eng::Routine SwitchOutObjects();
    // 100 steps of `step` on r, g and b over `duration` seconds, each step after whole frames.
    eng::Routine FadeSteps(float step);

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;

private:
    // The colour filter and the Vignette colour take (r, g, b, 1); a missing override is skipped.
    void ApplyFadeColour();
    void SetSaturation(float saturation);
    void SetVignetteActive(bool active);
    void SetCameraScale(int mode);
    bool SkipRequested() const;
    // The start of play, right after the fade-out.
    void ResetToStartOfPlay();
    // No story this time: the boat leaves the story's parent and this object goes.
    void Skip();
};
