/*
 * Runs the review request as a timed routine on a single persistent object. RequestReview starts
 * the routine once, and the service's callbacks hand their answers back through member flags that
 * the routine waits on.
 */
#include "services/ReviewPrompt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <string>

eng::Ref<ReviewPrompt> ReviewPrompt::instance;

void ReviewPrompt::RequestReview() {
    // 1.
    eng::Log::Info("Requesting App Review...");
    // 2. Once per run.
    if (reviewRequestedAlready) return;
    // Set before the routine starts, so a second call during the two-second wait is turned away.
    // It stays set even if the flow proves unavailable.
    reviewRequestedAlready = true;
    StartRoutine(ReviewSequence());
}

eng::Routine ReviewPrompt::ReviewSequence() {
    // 3. Wait, ask for the flow, and launch it when the request worked. The answers land in members: the
    // object outlives the routine, which it owns.
    co_await eng::Seconds{2.0f};
    if (!reviewManager) reviewManager = std::make_shared<DesktopReviewService>();
    // Cleared before the request because the desktop service answers inside the call; clearing it
    // later would erase the answer and the wait would never end.
    requestDone_ = false;
    reviewManager->RequestReviewFlow([this](const std::string& error, const std::string& info) {
        requestError_ = error;
        reviewInfo_ = info;
        requestDone_ = true;
    });
    co_await eng::Until{[this] { return requestDone_; }};
    if (requestError_.empty()) {
        launchDone_ = false;
        reviewManager->LaunchReviewFlow(reviewInfo_, [this] { launchDone_ = true; });
        co_await eng::Until{[this] { return launchDone_; }};
    } else {
        eng::Log::Info("Review flow not available: " + requestError_);
    }
}

void ReviewPrompt::Awake() {
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void ReviewPrompt::OnDestroy() {
    // A duplicate removed in Awake leaves the registered instance untouched.
    if (instance.get() == this) instance = nullptr;
}

void ReviewPrompt::Fields(eng::FieldVisitor& v) {
    v.Field("reviewRequestedAlready", reviewRequestedAlready);
}
