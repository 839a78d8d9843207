/*
 * Returns the one link set of the current service home.
 */
#include "game/screen_links.h"

#include "engine/services.h"

ScreenLinks& ScreenLinks::Current() {
    return engine::Services::Current().Get<ScreenLinks>();
}
