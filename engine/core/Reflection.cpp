/*
 * Keeps one process-wide list that pairs class names with functions walking their static fields
 * through a FieldVisitor. Registering a known name swaps its function in place, so visits follow
 * the order of first registration.
 */
#include "engine/core/Reflection.h"

#include <algorithm>

namespace eng {
namespace {

struct StaticsEntry {
    std::string className;
    std::function<void(FieldVisitor&)> fields;
};

std::vector<StaticsEntry>& Statics() {
    static std::vector<StaticsEntry> statics;
    return statics;
}

}  // namespace

void RegisterStatics(std::string className, std::function<void(FieldVisitor&)> fields) {
    auto& list = Statics();
    for (auto& e : list) {
        if (e.className == className) {
            e.fields = std::move(fields);
            return;
        }
    }
    list.push_back({std::move(className), std::move(fields)});
}

void UnregisterStatics(std::string_view className) {
    auto& list = Statics();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const StaticsEntry& e) { return e.className == className; }),
               list.end());
}

void ForEachStatics(
    const std::function<void(const std::string&, const std::function<void(FieldVisitor&)>&)>& visit) {
    // Walks a copy, so a visit that registers or unregisters statics cannot invalidate the loop.
    auto copy = Statics();
    for (auto& e : copy) visit(e.className, e.fields);
}

}  // namespace eng
