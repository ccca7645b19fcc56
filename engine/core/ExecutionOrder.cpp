/*
 * Stores priorities by component type name; GameObject reads them while attaching a component, and
 * each change asks ObjectAccess to re-sort.
 */
#include "engine/core/ExecutionOrder.h"

#include "engine/core/Internal.h"

#include <map>

namespace eng {
namespace {

std::map<std::string, int, std::less<>>& Table() {
    static std::map<std::string, int, std::less<>> table;
    return table;
}

}  // namespace

void ExecutionOrder::Set(std::string typeName, int priority) {
    Table()[std::move(typeName)] = priority;
    ObjectAccess::SortOrdered();
}

int ExecutionOrder::Get(std::string_view typeName) {
    // The transparent comparator lets find take a string_view without building a string.
    auto it = Table().find(typeName);
    return it == Table().end() ? 0 : it->second;
}

void ExecutionOrder::Clear() {
    Table().clear();
    ObjectAccess::SortOrdered();
}

}  // namespace eng
