// UI pointer events: the raycast that finds the control under the pointer, and the UISystem
// that turns the one pointer of engine::Input into presses, releases, clicks and drags of UI
// controls in the engine's PointerDispatch stage (after physics, before Start and Update).
//
// Raycast: over the live root canvases front to back (later canvases in front), and within a
// canvas from the last drawn graphic back (later siblings in front), the first graphic that
// is a raycast target, lies under the point (its rect, node scale and rotation included, and
// inside any rect mask above it) and whose groups block raycasts. Groups whose blocks-raycasts
// is off let the pointer through to whatever lies behind.
//
// Dispatch: a press goes to the nearest pointer handler that takes presses at or above the hit
// graphic (a button), and the nearest that takes drags (a scroll view). A release always tells
// the pressed handler; it clicks only when the release raycast finds that same handler. Moving
// the pointer further than the drag threshold while held starts a drag: the press is then
// cancelled (no click) unless the pressed handler is the one being dragged.
//
// Limits: one pointer; one UISystem runs at a time; handlers are found at or above the hit
// graphic's node only.
#pragma once

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Graphic;
class RectTransform;

struct PointerEvent {
    Vec2 position;       // design pixels, y up
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the last event of this press
};

// A component that receives pointer events; Button, ScrollContent and Scrollbar derive from it.
class PointerHandler : public Component {
public:
    virtual bool TakesPress() const { return false; }
    virtual bool TakesDrag() const { return false; }

    virtual void OnPointerDown(const PointerEvent& event) {}
    // The press ended: released anywhere, or cancelled by a drag.
    virtual void OnPointerUp(const PointerEvent& event) {}
    virtual void OnPointerClick(const PointerEvent& event) {}
    virtual void OnBeginDrag(const PointerEvent& event) {}
    virtual void OnDrag(const PointerEvent& event) {}
    virtual void OnEndDrag(const PointerEvent& event) {}
};

class UISystem final : public System {
public:
    // Design pixels the pointer moves while held before a drag starts.
    static constexpr float kDragThreshold = 10;

    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The running UI system, or null.
    static UISystem* Current();

    void PointerDispatch() override;

    // The handler of the press in progress (null when none, or after a drag cancelled it).
    PointerHandler* PressedHandler() const { return pressed_.Get(); }
    PointerHandler* DraggedHandler() const { return dragging_ ? dragged_.Get() : nullptr; }

private:
    void Press(Vec2 position);
    void Release(Vec2 position);
    void Move(Vec2 position);

    bool pressActive_ = false;
    bool dragging_ = false;
    Vec2 pressPosition_;
    Vec2 lastPosition_;
    Ref<PointerHandler> pressed_;
    Ref<PointerHandler> dragged_;
    UISystem* previous_ = nullptr;
};

namespace ui {
// The front-most raycast target at a design point (see the top of this file), or null.
Graphic* Raycast(Vec2 designPoint);
// Whether the pointer is over a UI raycast target now (false when no input runs).
bool IsPointerOverUI();
// The handler a press at `designPoint` would reach, or null.
PointerHandler* PressTargetAt(Vec2 designPoint);
// Taps a control as a finger would: queues a press and a release at its rect's centre on the
// current input, applied next frame, where the real raycast decides what receives it. False
// (logged) when there is no input or the control is on no live canvas.
bool Tap(const RectTransform& control);
bool TapAt(Vec2 designPoint);
}  // namespace ui

}  // namespace engine
