/*
 * Keeps one shared settings object, built on the first call.
 */
#include "shell/SaveGameLinks.h"

namespace savelinks {

MenuSettingsStandIn& StandInMenuSettings() {
    static MenuSettingsStandIn settings;
    return settings;
}

}  // namespace savelinks
