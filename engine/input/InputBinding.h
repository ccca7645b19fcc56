#pragma once
// One binding of an action map: a control path (or a composite head and its parts) and an optional override
// path that replaces it at run time (rebinding, loaded key settings).

#include <string>

namespace eng {

struct InputBinding {
    std::string name;  // composite name ("KeyboardWASD") or part name ("negative", "positive")
    std::string id;
    std::string path;          // "<Keyboard>/e", or the composite type ("1DAxis") for a composite head
    std::string overridePath;  // "" when there is no override
    std::string interactions;
    std::string processors;
    std::string groups;  // control schemes, separated by ';'
    std::string action;  // name of the action it belongs to
    bool isComposite = false;
    bool isPartOfComposite = false;

    // The override when one is set, else the path.
    const std::string& effectivePath() const { return overridePath.empty() ? path : overridePath; }
    bool hasOverrides() const { return !overridePath.empty(); }

    // Used as a mask: true when every field the mask sets (effective path, groups, id, name, action)
    // agrees with this binding. A group in the mask matches one of this binding's groups.
    bool Matches(const InputBinding& mask) const;
};

}  // namespace eng
