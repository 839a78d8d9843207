// KeyboardControl: the game's keys beside the step keys.
//
// Escape (a phone's back key) closes the topmost dialog as its close button would
// (UIMgr::CloseTopDialog); with no dialog to close it pauses a run that is going, and lets a
// paused run go on when no pause overlay took the key.
//
// R is a developer key that reloads the data tables: holding it drops every cached table, so
// each table is read afresh from the package the next time it is loaded; it acts at most once
// every kRepeatInterval seconds while held.
//
// The step keys (1 and 2) belong to step control (game/handle.h), not here.
//
// Limits: main thread only; tables already handed out stay as they were loaded.
#pragma once

#include "engine/component.h"

class KeyboardControl final : public engine::Cloneable<KeyboardControl> {
public:
    static constexpr float kRepeatInterval = 2.0f;

    float LastInputTime() const { return _lastInputTime; }

    void Update() override;
    // What Escape does (also for tests).
    static void OnEscape();

private:
    float _lastInputTime = 0.0f;  // game time before which the key does nothing
};
