#pragma once
// What the end boss asks of the credits roll: the camera put back for play and the colour of the credits
// picture, which the way back darkens. The roll (shell/) implements it on the credits object, so the
// dependency runs one way, from shell to gameplay.

#include "engine/math/Color.h"

class CreditsRoll {
public:
    virtual ~CreditsRoll() = default;
    // Camera settings back to play: the UI camera output off, zoom 1, the play pixels per unit, the mount's
    // 30-degree look; tooltips on again.
    virtual void resetCamera() = 0;
    // The credits picture's colour (white without a picture).
    virtual eng::Color CreditsPictureColor() const = 0;
    virtual void SetCreditsPictureColor(const eng::Color& color) = 0;
};
