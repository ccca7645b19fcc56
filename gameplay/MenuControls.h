#pragma once
// What gameplay and the save game ask of the menu manager: the end screen, the remembered top speed that a
// speed upgrade raises, the option values a save stores and a load restores, the main mixer and whether a
// story, the boss or the credits run. Gameplay holds this interface only; the menu manager (shell/)
// implements it, so the dependency runs one way.

namespace eng {
class AudioMixer;
}

class MenuControls {
public:
    virtual ~MenuControls() = default;
    // Makes the end screen (the camera's end transition asks for it).
    virtual void enableEndScreen() = 0;
    // Makes the intro screen (the opening story asks for it when it ends).
    virtual void enableIntroScreen() = 0;
    // The top speed remembered while a menu is open follows a speed upgrade.
    virtual void ScaleSavedBoatMaxSpeed(float factor) = 0;
    virtual int MenuShadows() const = 0;
    // Takes a loaded shadow level and applies it.
    virtual void LoadShadowQuality(int level) = 0;
    virtual int MenuDetails() const = 0;
    virtual void LoadDetails(int value) = 0;
    virtual bool MenuFullscreen() const = 0;
    virtual void LoadFullscreen(bool value) = 0;
    // Null when the manager has none.
    virtual eng::AudioMixer* MenuMainMixer() const = 0;
    virtual bool StoryBossOrCreditsRunning() const = 0;
    // Starts the credits unless they run already.
    virtual void StartCredits() = 0;
};
