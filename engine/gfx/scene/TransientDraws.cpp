/*
 * Keeps one process-wide queue of draws, read through current() and ShadowCasters(), and a
 * separate list of indirect draws that were executed. Add checks a draw before it enters the
 * queue. Both clearing calls also empty the executed list, whichever draws they remove.
 */
#include "engine/gfx/scene/TransientDraws.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsBuffer.h"

#include <algorithm>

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
    // The record must fit whole: record 2 needs room for three records, hence the + 1.
    if (draw.arguments &&
        (draw.arguments->target() != GraphicsBuffer::Target::IndirectArguments || draw.argumentsRecord < 0 ||
         static_cast<std::uint64_t>(draw.argumentsRecord + 1) *
                 sizeof(GraphicsBuffer::IndirectDrawIndexedArgs) >
             draw.arguments->sizeBytes())) {
        Log::Error(
            "TransientDraws: the indirect record lies outside its arguments buffer; nothing is drawn.");
        return;
    }
    Q().draws.push_back(std::move(draw));
    // Counts accepted draws only, and clearing the queue does not lower it.
    ++Q().added;
}

const std::vector<TransientDraw>& TransientDraws::current() {
    return Q().draws;
}

void TransientDraws::Clear() {
    Q().draws.clear();
    executed().clear();
}

void TransientDraws::ClearCamera(const Camera* camera) {
    auto& d = Q().draws;
    // A null camera removes nothing here, so draws bound to no camera stay queued.
    if (camera)
        d.erase(std::remove_if(d.begin(), d.end(),
                               [camera](const TransientDraw& t) { return t.camera == camera; }),
                d.end());
    executed().clear();
}

std::vector<const TransientDraw*> TransientDraws::ShadowCasters(const Camera* camera) {
    std::vector<const TransientDraw*> out;
    for (const TransientDraw& d : Q().draws) {
        if (d.camera && d.camera != camera) continue;
        if (d.shadowCasting == ShadowCastingMode::Off) continue;
        // Points into the queue's own storage, so a later Add or clear invalidates the result.
        out.push_back(&d);
    }
    return out;
}

std::vector<ExecutedIndirectDraw>& TransientDraws::executed() {
    static std::vector<ExecutedIndirectDraw> records;
    return records;
}

uint64_t TransientDraws::addedCount() {
    return Q().added;
}

}  // namespace eng
