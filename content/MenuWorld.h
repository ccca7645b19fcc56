#pragma once
// The default world's menus: the menu root "MenuUIGroup" (a canvas over the HUD carrying the screen manager),
// the eight screen templates drawn in the HUD's pixel-art look with their button menus and animations, the
// game view's tint, the menu backdrop, the pause menu's animal panel and the four shadow levels, wired to
// the boat, the save game, the input manager, the HUD and the camera.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <vector>

namespace eng {
class CanvasScaler;
class GameObject;
class Graphic;
class Image;
class Scene;
}  // namespace eng

namespace content {

struct AreasWorld;
struct BoatWorld;
struct HudWorld;

// Keeps the menu canvas 720 units high at any window size, so the screens keep their layout.
class MenuCanvasScaler : public eng::Behaviour {
    ENG_COMPONENT(MenuCanvasScaler)
public:
    static constexpr float kCanvasHeight = 720.0f;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

// Shows the tint of the game view (the colour of the render image on its object) as a veil in the menu
// backdrop's colour: white shows the view untouched, a translucent grey lets it through at its alpha.
class GameViewTint : public eng::Behaviour {
    ENG_COMPONENT(GameViewTint)
public:
    eng::Ref<eng::Image> veil;
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;
};

// The pause menu's panel of freed animals: each icon takes the colour of the HUD's icon of the same animal.
class AnimalProgressMirror : public eng::Behaviour {
    ENG_COMPONENT(AnimalProgressMirror)
public:
    std::vector<eng::Ref<eng::Image>> hudIcons;
    std::vector<eng::Ref<eng::Image>> icons;
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;
};

struct MenuWorld {
    eng::GameObject* root = nullptr;          // "MenuUIGroup"
    std::vector<eng::GameObject*> templates;  // in the screen manager's screen order
};

// Adds the menus and connects them; the save manager's and the camera rig's menu references included.
MenuWorld BuildMenus(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas, const HudWorld& hud,
                     eng::GameObject* saveManager, eng::GameObject* inputManager);

}  // namespace content
