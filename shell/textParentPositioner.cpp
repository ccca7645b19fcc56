/*
 * Polls the selected locale every frame and lays the label out only when it differs from the one
 * last handled. The locale table is expanded into a list of codes and a parallel list of member
 * pointers, so one index finds a locale's code, position and size alike. Subclasses decide only
 * whether a label is exempt from turning right-to-left.
 */
#include "shell/textParentPositioner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace {

// A code that has no locale in the settings counts as not selected, so its table entry is passed
// over.
bool IsAvailable(const eng::Locale& selected, const char* code) {
    const eng::Locale* available = eng::LocalizationSettings::GetLocale(code);
    return available && *available == selected;
}

}  // namespace

const std::array<const char*, LocaleLayout::kLocaleCount> LocaleLayout::kLocaleCodes = {
#define SKIMMER_CODE(code, stem) code,
    SKIMMER_LAYOUT_LOCALES(SKIMMER_CODE)
#undef SKIMMER_CODE
};

// The two fields of each locale, in table order.
const std::array<LocaleLayout::LocaleFields, LocaleLayout::kLocaleCount>& LocaleLayout::FieldsByLocale() {
    // Holds pointers to members, not values, so one table serves all instances. kLocaleCount must
    // match the macro's rows: too many rows fail to compile, too few leave null entries at the
    // end.
    static const std::array<LocaleFields, kLocaleCount> fields = {{
#define SKIMMER_FIELDS(code, stem) {&LocaleLayout::stem##_position_x, &LocaleLayout::stem##_size},
        SKIMMER_LAYOUT_LOCALES(SKIMMER_FIELDS)
#undef SKIMMER_FIELDS
    }};
    return fields;
}

float LocaleLayout::PositionOf(int i) const {
    return i >= 0 && i < kLocaleCount ? this->*FieldsByLocale()[static_cast<std::size_t>(i)].position : 0.0f;
}

// An index out of range gives 0, which Layout takes as "keep the label's size".
float LocaleLayout::SizeOf(int i) const {
    return i >= 0 && i < kLocaleCount ? this->*FieldsByLocale()[static_cast<std::size_t>(i)].size : 0.0f;
}

// Only stores the values; they show at the next layout, which waits for a change of locale.
void LocaleLayout::SetLocaleValues(int i, float position, float size) {
    if (i < 0 || i >= kLocaleCount) return;
    const LocaleFields& f = FieldsByLocale()[static_cast<std::size_t>(i)];
    this->*f.position = position;
    this->*f.size = size;
}

void LocaleLayout::Update() {
    // 1. Only a change of the selected locale (or the first run) lays out.
    currentSelectedLocale = eng::LocalizationSettings::SelectedLocale();
    // While no locale is selected, the stored one stays empty too, so the layout runs every frame
    // until there is one.
    if (!lastSelectedLocale.empty() && currentSelectedLocale == lastSelectedLocale) return;
    lastSelectedLocale = currentSelectedLocale;
    Layout();
}

void LocaleLayout::Layout() {
    eng::Transform* self = transform();
    eng::TextLabel* label =
        self->childCount() > 0 ? self->GetChild(0)->gameObject()->GetComponent<eng::TextLabel>() : nullptr;
    // 2. The writing direction.
    if (label) {
        const bool rightToLeft =
            IsAvailable(currentSelectedLocale, "ar") || IsAvailable(currentSelectedLocale, "he");
        // The exemption only blocks the turn to right-to-left: "ar" sets true unless
        // KeepsDirection says otherwise, while "fr" writes false in either case.
        if (!rightToLeft || !KeepsDirection()) label->isRightToLeftText = rightToLeft;
    }
    // 3. The locale's place and font size.
    for (int i = 0; i < kLocaleCount; ++i) {
        if (!IsAvailable(currentSelectedLocale, kLocaleCodes[static_cast<std::size_t>(i)])) continue;
        // A position of 0 is applied, unlike a size of 0, and the vertical offset is reset to 0.
        // If no code matches, the previous place and size remain.
        if (auto* rect = GetComponent<eng::RectTransform>()) rect->anchoredPosition = {PositionOf(i), 0.0f};
        if (label && SizeOf(i) != 0.0f) label->fontSize = SizeOf(i);
    }
}

void LocaleLayout::Fields(eng::FieldVisitor& v) {
#define SKIMMER_POSITION_VISIT(code, stem) v.Field(#stem "_position_x", stem##_position_x);
    SKIMMER_LAYOUT_LOCALES(SKIMMER_POSITION_VISIT)
#undef SKIMMER_POSITION_VISIT
#define SKIMMER_SIZE_VISIT(code, stem) v.Field(#stem "_size", stem##_size);
    SKIMMER_LAYOUT_LOCALES(SKIMMER_SIZE_VISIT)
#undef SKIMMER_SIZE_VISIT
    v.Field("currentSelectedLocale", currentSelectedLocale.code);
    v.Field("lastSelectedLocale", lastSelectedLocale.code);
}

bool textParentPositioner::KeepsDirection() const {
    // Labels of the key-mapping group keep their direction.
    const eng::Transform* up = transform();
    // Counted from this component's own object, not from its label; a shorter chain ends in null
    // and gives false.
    for (int level = 0; level < 3 && up; ++level) up = up->parent();
    return up && up->gameObject()->name == "controlMapping";
}
