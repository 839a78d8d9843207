/*
 * Polls Escape and R each frame; Escape goes to the dialogs first and reaches the run pause only
 * if none closes.
 */
#include "game/keyboard_control.h"

#include "data/table_database.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "game/run_pause.h"
#include "ui/ui_mgr.h"

void KeyboardControl::Update() {
    if (engine::input::KeyDown(engine::Key::Escape)) {
        OnEscape();
    }
    const float now = engine::time::Time();
    if (now < _lastInputTime || !engine::input::KeyHeld(engine::Key::R)) {
        return;
    }
    // Pressed at 10 s, R acts again at 12 s at the earliest, even if released in between.
    _lastInputTime = now + kRepeatInterval;
    TableDatabase::UnLoadAll();
    engine::log::Info("KeyboardControl: every cached table unloaded; tables are read again");
}

void KeyboardControl::OnEscape() {
    if (UIMgr::CloseTopDialog()) {
        return;
    }
    if (RunPause::IsPaused()) {
        RunPause::Resume();
    } else {
        RunPause::Pause();
    }
}
