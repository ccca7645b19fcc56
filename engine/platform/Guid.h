#pragma once
// Random identifiers (player and session ids).

#include <string>

namespace eng {

// A random version-4 GUID, 36 characters of lower-case hex with hyphens:
// "3f2b8c1e-9a4d-4e7f-b1c2-0d9e8f7a6b5c".
std::string NewGuidText();

}  // namespace eng
