/*
 * Returns the record to its unstarted state for reuse.
 */
#include "resources/async_state.h"

void AsyncState::Reset() {
    process_ = 0.0f;
    mainObject(nullptr);
    desc.clear();
}
