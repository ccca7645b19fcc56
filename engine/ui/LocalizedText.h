#pragma once
// LocalizedText: keeps the text label on its object showing one entry of a string table in the selected
// locale, and its writing direction right-to-left for locales that write that way. It updates when enabled
// and whenever the selected locale changes.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

#include <string>

namespace eng {

struct Locale;

class LocalizedText : public Behaviour {
    ENG_COMPONENT(LocalizedText)

    std::string table;
    std::string entry;
    // Also set the label's writing direction from the locale.
    bool followWritingDirection = true;

    // Writes the entry's text into the label now.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    LocalizedText() = default;
    LocalizedText(const LocalizedText& other);

private:
    EventToken token_{};
    bool subscribed_ = false;
};

}  // namespace eng
