#include "gameplay/BirdsManager.h"

#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/math/Random.h"

void BirdsManager::Start() {
    StartRoutine(Flights());
}

int BirdsManager::PickGroup() {
    const int count = static_cast<int>(birdGroups.size());
    if (count == 0) return -1;
    if (count == 1) {
        selectedBirdGroup = previousGroup = 0;
        return 0;
    }
    // With two or more groups the draw always finds another one.
    if (selectedBirdGroup == previousGroup) {
        while (selectedBirdGroup == previousGroup) selectedBirdGroup = eng::Random::Range(0, count);
        previousGroup = selectedBirdGroup;
    }
    return selectedBirdGroup;
}

eng::Routine BirdsManager::Flights() {
    co_await eng::Seconds(kFirstFlightDelay);
    for (;;) {
        // 1. The next group; with none there is nothing to fly.
        const int group = PickGroup();
        if (group < 0) co_return;

        // 2. From the camera's corner; the group flies for a while, then hides.
        if (const eng::Camera* camera = eng::Camera::main())
            transform()->SetPosition(camera->ViewportToWorldPoint({0.0f, 0.0f, kStartDepth}));
        eng::GameObject* birds = birdGroups[static_cast<std::size_t>(group)].get();
        if (birds) birds->SetActive(true);
        co_await eng::Seconds(kFlightSeconds);
        if (birds) birds->SetActive(false);

        // 3. A pause before the next flight.
        co_await eng::Seconds(eng::Random::Range(kPauseMin, kPauseMax));
    }
}

void BirdsManager::Fields(eng::FieldVisitor& v) {
    v.Field("birdGroups", birdGroups);
    v.Field("selectedBirdGroup", selectedBirdGroup);
    v.Field("previousGroup", previousGroup);
    v.Field("cameraMount", cameraMount);
}
