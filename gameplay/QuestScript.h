#pragma once
// A quest giver that wants one item back (an object tagged questItem). When the item enters its trigger it
// thanks the player, pays coins by the area the boat is in, and records the quest in the save game.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "gameplay/CoinParticles.h"

#include <string>

class BoatScript;
class LevelManager;

class QuestScript : public eng::Behaviour {
    ENG_COMPONENT(QuestScript)
public:
    eng::Ref<LevelManager> levelManager;
    // The tag of the item this quest giver wants.
    std::string questItem;
    bool returned = false;
    // The request and thank-you displays.
    eng::Ref<eng::GameObject> startUI;
    eng::Ref<eng::GameObject> returnedUI;
    // The coin display that shows the reward flying to the boat.
    eng::Ref<CoinParticles> coinParticles;
    eng::Ref<eng::AudioSource> returnedSound;

    // Coins paid for a returned item in an area: 10 in area 3, 40 in area 5, 160 in area 7, else nothing.
    static float RewardForArea(int area);

    // Pays the reward of the current area into the coins and onto the coin display.
    void GiveCoins();
    // Hides the request, pays, shows the thanks for 5 s.
    eng::Routine returnedItem();

    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    // The object tagged "Player" and its boat, fetched on the first frame.
    eng::Ref<eng::GameObject> boat;
    eng::Ref<BoatScript> boatScript;
};
