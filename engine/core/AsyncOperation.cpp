/*
 * Completes an operation once, updating its state before listeners run.
 */
#include "engine/core/AsyncOperation.h"

namespace eng {

void AsyncOperation::Complete() {
    if (done_) return;
    progress_ = 1.0f;
    done_ = true;
    completed.Raise(*this);
}

}  // namespace eng
