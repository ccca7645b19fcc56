#pragma once
// What gameplay tells the save game, and the few stored values it reads or writes itself. Gameplay holds
// these two interfaces only; the save manager and the save store (shell/) implement them, so the dependency
// runs one way, from shell to gameplay.

#include "engine/core/Ref.h"
#include "engine/math/VectorInt.h"

#include <cstddef>
#include <string>
#include <vector>

namespace eng {
class GameObject;
}

// How a game started at an area rewrites the save game's progress: every area before `area` (1-8) counts
// as finished. The three lists replace what the save game holds.
struct AreaStartProgress {
    int area = 1;
    // The objects tagged "Oil" of the earlier areas stay uncollected (only their other waste counts).
    bool leaveOilObjects = false;
    std::vector<int> specialWasteCollected;
    std::vector<int> questsCompleted;
    std::vector<int> hintTriggersCollected;
};

// The progress lists of the save game, filled during play and written by RequestSave.
class SaveProgress {
public:
    virtual ~SaveProgress() = default;

    // The live save game, set when the save manager wakes.
    static inline eng::Ref<SaveProgress> Instance;

    // A trapped animal was freed (its index in the save game's animal list).
    virtual void RecordAnimal(int id) = 0;
    // How many freeings have been recorded.
    virtual std::size_t AnimalsRecorded() const = 0;
    // An oil cell (cell coordinates, not texels) was cleaned.
    virtual void RecordOilCell(eng::Vector2Int cell) = 0;
    // A quest giver's quest was done while the boat was in `area`.
    virtual void RecordQuest(int area) = 0;
    // A hint trigger volume was crossed; returns whether it is one of the save game's (only those are kept).
    virtual bool RecordHintTrigger(const eng::GameObject* trigger) = 0;
    // The collectable waste of area 0-7, in the order whose indices the save stores; throws std::out_of_range
    // for another area.
    virtual const std::vector<eng::Ref<eng::GameObject>>& WasteOfArea(int area) = 0;
    // The piece at `index` of area `area`'s waste was collected (-1 for a piece in no list, kept as such).
    // Throws std::out_of_range for an area outside 0-7.
    virtual void RecordWaste(int area, int index) = 0;
    // A piece of special waste (a fire group, a snow field, a piece of metal) was finished or picked up;
    // returns whether it is one of the save game's (only those are kept).
    virtual bool RecordSpecialWaste(const eng::GameObject* object) = 0;
    // The boat the save game tracks; null before the save manager's start-up.
    virtual eng::GameObject* TrackedBoat() const = 0;
    // Writes the whole save game now. A failed write raises std::runtime_error.
    virtual void RequestSave() = 0;

    // ---- a game started at an area (the boat's pose and area are the caller's)
    // Drops the stored progress and fills the lists as if every area before `start.area` were finished:
    // their waste collected, their grid oil cleaned, two animals freed per area, and the three lists.
    virtual void RewriteProgressForAreaStart(const AreaStartProgress& start) = 0;
    // Writes the rewritten save game, marks the three upgrades as never bought and rebuilds the scene from
    // the file (the lists are emptied first, so nothing is counted twice).
    virtual void SaveAndReloadForAreaStart() = 0;
};

// The stored values gameplay reads or writes directly.
class SavedValues {
public:
    virtual ~SavedValues() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    // A missing key or a value of another type gives the default.
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    // Stores the value and writes it out; a failed write raises std::runtime_error.
    virtual void SetInt(const std::string& key, int value) = 0;
};
