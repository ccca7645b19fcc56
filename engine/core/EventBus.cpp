/*
 * Keeps one clearing callback per record type, added when that type's channel is first used, so
 * all channels can be emptied together.
 */
#include "engine/core/EventBus.h"

#include <vector>

namespace eng {
namespace {

std::vector<std::function<void()>>& Clearers() {
    static std::vector<std::function<void()>> clearers;
    return clearers;
}

}  // namespace

void EventBus::AddClearer(std::function<void()> clear) {
    Clearers().push_back(std::move(clear));
}

void EventBus::ClearAllSubscribers() {
    for (auto& clear : Clearers()) clear();
}

}  // namespace eng
