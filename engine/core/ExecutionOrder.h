#pragma once
// The execution-order table: a priority per component type name (lower runs first) for every callback
// (Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate). Types not in the table run at 0; equal
// priorities run in scene order (the order the components were created). Set the table before the first scene
// loads (app/ does); later changes re-sort the live components.

#include <string>
#include <string_view>

namespace eng {

class ExecutionOrder {
public:
    static void Set(std::string typeName, int priority);
    static int Get(std::string_view typeName);
    static void Clear();
};

}  // namespace eng
