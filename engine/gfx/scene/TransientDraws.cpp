#include "engine/gfx/scene/TransientDraws.h"

namespace eng {

namespace {
struct Queue {
    std::vector<TransientDraw> draws;
    uint64_t added = 0;
};
Queue& Q() {
    static Queue queue;
    return queue;
}
}  // namespace

void TransientDraws::Add(TransientDraw draw) {
    if (!draw.mesh || !draw.material) return;
    Q().draws.push_back(std::move(draw));
    ++Q().added;
}

const std::vector<TransientDraw>& TransientDraws::current() {
    return Q().draws;
}

void TransientDraws::Clear() {
    Q().draws.clear();
}

uint64_t TransientDraws::addedCount() {
    return Q().added;
}

}  // namespace eng
