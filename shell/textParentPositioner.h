#pragma once
// The two label-layout components on a menu label's parent. When the selected locale changes (and once when
// they first run) they place their own rectangle at the locale's horizontal position, give the label (child
// 0) the locale's font size, and set its writing direction: right-to-left for Arabic and Hebrew,
// left-to-right otherwise. textParentPositioner leaves the direction of labels under a "controlMapping" group
// (three levels up) alone; TextParentPositioner2 has no such exception. The per-locale values are world data.

#include "engine/core/Behaviour.h"
#include "engine/text/Localization.h"

#include <array>

namespace eng {
class TextLabel;
}

// The locale codes the layout knows, in the order in which they are tested, with their field stems.
#define SKIMMER_LAYOUT_LOCALES(X) \
    X("ar", arabic)               \
    X("ca", catalan)              \
    X("zh-Hans", chinese)         \
    X("cs", czech)                \
    X("da", danish)               \
    X("nl", dutch)                \
    X("en", english)              \
    X("fi", finnish)              \
    X("fr", french)               \
    X("de", german)               \
    X("el", greek)                \
    X("he", hebrew)               \
    X("hu", hungarian)            \
    X("it", italian)              \
    X("ja", japanese)             \
    X("ko", korean)               \
    X("no", norwegian)            \
    X("pl", polish)               \
    X("pt", portuguese)           \
    X("ru", russian)              \
    X("es", spanish)              \
    X("sv", swedish)              \
    X("tr", turkish)              \
    X("uk", ukrainian)            \
    X("cy", welsh)

// The fields and the layout both components share.
class LocaleLayout : public eng::Behaviour {
public:
    static constexpr int kLocaleCount = 25;
    static const std::array<const char*, kLocaleCount> kLocaleCodes;

    // ---- fields, in declared order: horizontal positions (canvas units), then font sizes (0 keeps the
    // label's size)
#define SKIMMER_POSITION_FIELD(code, stem) float stem##_position_x = 0.0f;
    SKIMMER_LAYOUT_LOCALES(SKIMMER_POSITION_FIELD)
#undef SKIMMER_POSITION_FIELD
#define SKIMMER_SIZE_FIELD(code, stem) float stem##_size = 0.0f;
    SKIMMER_LAYOUT_LOCALES(SKIMMER_SIZE_FIELD)
#undef SKIMMER_SIZE_FIELD
    eng::Locale currentSelectedLocale;
    eng::Locale lastSelectedLocale;  // empty until the first layout

    // The position and size of locale number i of kLocaleCodes.
    float PositionOf(int i) const;
    float SizeOf(int i) const;
    void SetLocaleValues(int i, float position, float size);

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

protected:
    // Whether the label's direction is left as it is.
    virtual bool KeepsDirection() const = 0;

private:
    struct LocaleFields {
        float LocaleLayout::*position;
        float LocaleLayout::*size;
    };
    static const std::array<LocaleFields, kLocaleCount>& FieldsByLocale();
    void Layout();
};

class textParentPositioner : public LocaleLayout {
    ENG_COMPONENT(textParentPositioner)

protected:
    bool KeepsDirection() const override;
};

class TextParentPositioner2 : public LocaleLayout {
    ENG_COMPONENT(TextParentPositioner2)

protected:
    bool KeepsDirection() const override { return false; }
};
