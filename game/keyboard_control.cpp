/*
 * Compares game time with a stored deadline each frame, and pushes that deadline two seconds ahead
 * whenever a held R empties the table cache.
 */
#include "game/keyboard_control.h"

#include "data/table_database.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"

void KeyboardControl::Update() {
    const float now = engine::time::Time();
    if (now < _lastInputTime || !engine::input::KeyHeld(engine::Key::R)) {
        return;
    }
    _lastInputTime = now + kRepeatInterval;
    TableDatabase::UnLoadAll();
    engine::log::Info("KeyboardControl: every cached table unloaded; tables are read again");
}
