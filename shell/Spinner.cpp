/*
 * Start caches the rectangle on the same object, and Update turns it by a share of the frame time,
 * so the rate does not depend on the frame rate.
 */
#include "shell/Spinner.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

void Spinner::Start() {
    rect = GetComponent<eng::RectTransform>();
}

void Spinner::Update() {
    if (eng::RectTransform* r = rect.get())
        r->transform()->Rotate(0.0f, 0.0f, speed * eng::Time::deltaTime());
}

void Spinner::Fields(eng::FieldVisitor& v) {
    v.Field("rect", rect);
    v.Field("speed", speed);
}
