#pragma once
// The end-of-demo screen's link buttons: a generic one with its own `link`, the developer's crowdfunding page
// ("links.patreon" setting) and the game's page in the desktop store client ("links.store" setting). All
// go through LinkLauncher. While Escape is held on the "EndScreen" scene, the game saves its preferences and
// quits (a press that ends typing in a text field does not count).

#include "engine/core/Behaviour.h"

#include <string>

class openURL : public eng::Behaviour {
    ENG_COMPONENT(openURL)

public:
    std::string link;

    void OpenURL();
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    // The Escape press now held began while a text field had the keyboard.
    bool escapeTaken_ = false;
};

class Patreon : public eng::Behaviour {
    ENG_COMPONENT(Patreon)

public:
    void buttonPress();
};

class Wishlist : public eng::Behaviour {
    ENG_COMPONENT(Wishlist)

public:
    void buttonPress();
};
