#pragma once
// The program's execution-order table (component type -> priority, lower first; the rest run at 0).

void RegisterExecutionOrder();
