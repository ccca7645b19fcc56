/*
 * Writes a localized string, and optionally its writing direction, into the label on the same
 * object. Enabling subscribes to locale changes and refreshes at once, which catches a change
 * missed while disabled; disabling unsubscribes with the stored token.
 */
#include "engine/ui/LocalizedText.h"

#include "engine/core/Reflection.h"
#include "engine/text/Localization.h"
#include "engine/ui/TextLabel.h"

namespace eng {

// The subscription is not copied: token_ belongs to the other object's handler, so the copy
// subscribes for itself when enabled.
LocalizedText::LocalizedText(const LocalizedText& other)
    : Behaviour(other),
      table(other.table),
      entry(other.entry),
      followWritingDirection(other.followWritingDirection) {}

void LocalizedText::Refresh() {
    TextLabel* label = GetComponent<TextLabel>();
    if (!label) return;
    label->text = LocalizationSettings::GetLocalizedString(table, entry);
    if (followWritingDirection) label->isRightToLeftText = LocalizationSettings::SelectedLocale().rightToLeft;
}

void LocalizedText::OnEnable() {
    if (!subscribed_) {
        token_ = LocalizationSettings::selectedLocaleChanged += [this](const Locale&) { Refresh(); };
        subscribed_ = true;
    }
    Refresh();
}

void LocalizedText::OnDisable() {
    if (subscribed_) LocalizationSettings::selectedLocaleChanged -= token_;
    subscribed_ = false;
}

void LocalizedText::Fields(FieldVisitor& v) {
    v.Field("table", table);
    v.Field("entry", entry);
    v.Field("followWritingDirection", followWritingDirection);
}

}  // namespace eng
