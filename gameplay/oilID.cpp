/*
 * Reads a waste object's area, with -1 as a fallback that cannot clash with indices 0-7.
 */
#include "gameplay/oilID.h"

#include "engine/core/GameObject.h"

int oilID::AreaOf(const eng::GameObject& object) {
    const oilID* area = object.GetComponent<oilID>();
    return area ? area->id : -1;
}

void oilID::Fields(eng::FieldVisitor& v) {
    v.Field("id", id);
}
