/*
 * Hands out tokens from 1 upward, shared by Event and EventBus.
 */
#include "engine/core/Event.h"

namespace eng::detail {

EventToken NextEventToken() {
    static EventToken next = 0;
    return ++next;
}

}  // namespace eng::detail
