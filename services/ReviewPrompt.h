#pragma once
// Asks the platform's in-store review flow, at most once per run and 2 s (game time) after the call, to let
// the player rate the game. A persistent singleton.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "services/GamesService.h"

#include <memory>
#include <string>

class ReviewPrompt : public eng::Behaviour {
    ENG_COMPONENT(ReviewPrompt)

public:
    bool reviewRequestedAlready = false;
    // Made on first use: the desktop default unless a test set another.
    std::shared_ptr<IReviewService> reviewManager;

    static ReviewPrompt* Instance() { return instance.get(); }

    void RequestReview();

    void Awake() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    eng::Routine ReviewSequence();
    static eng::Ref<ReviewPrompt> instance;
    bool requestDone_ = false;
    bool launchDone_ = false;
    std::string requestError_;
    std::string reviewInfo_;
};
