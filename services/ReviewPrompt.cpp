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
    reviewRequestedAlready = true;
    StartRoutine(ReviewSequence());
}

eng::Routine ReviewPrompt::ReviewSequence() {
    // 3. Wait, ask for the flow, and launch it when the request worked.
    co_await eng::Seconds{2.0f};
    if (!reviewManager) reviewManager = std::make_shared<DesktopReviewService>();
    std::shared_ptr<IReviewService> service = reviewManager;
    auto requested = std::make_shared<bool>(false);
    auto error = std::make_shared<std::string>();
    auto info = std::make_shared<std::string>();
    service->RequestReviewFlow([requested, error, info](const std::string& e, const std::string& i) {
        *error = e;
        *info = i;
        *requested = true;
    });
    co_await eng::Until{[requested] { return *requested; }};
    if (!error->empty()) {
        eng::Log::Info("Review flow not available: " + *error);
        co_return;
    }
    auto launched = std::make_shared<bool>(false);
    service->LaunchReviewFlow(*info, [launched] { *launched = true; });
    co_await eng::Until{[launched] { return *launched; }};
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
    if (instance.get() == this) instance = nullptr;
}

void ReviewPrompt::Fields(eng::FieldVisitor& v) {
    v.Field("reviewRequestedAlready", reviewRequestedAlready);
}
