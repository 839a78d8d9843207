/*
 * Turns the pointer's state into press, drag, release and click calls on handlers found above the
 * front graphic. PointerDispatch reads the current input and calls Press, Move or Release; Press
 * picks the handlers, and later calls go to those same ones wherever the pointer has moved. They
 * are held as Ref and looked up before use, because a callback may destroy them. Taps inject
 * pointer input instead of calling handlers, so they take the same path as a real pointer.
 */
#include "engine/ui_events.h"

#include <cmath>

#include "engine/input.h"
#include "engine/internal/ui_walk.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"

namespace engine {
namespace {

UISystem* gCurrent = nullptr;

// The nearest live handler at or above `node` that takes presses (or drags).
PointerHandler* HandlerAbove(Node* node, bool drag) {
    // Handlers of the other kind are passed over, so a press on a button inside scroll content
    // finds the button for the press and the scroll content for the drag.
    for (Node* n = node; n; n = n->Parent()) {
        for (const auto& component : n->Components()) {
            auto* handler = dynamic_cast<PointerHandler*>(component.get());
            if (handler && handler->IsLive() &&
                (drag ? handler->TakesDrag() : handler->TakesPress())) {
                return handler;
            }
        }
    }
    return nullptr;
}

Graphic* RaycastCanvas(Canvas& canvas, Vec2 point) {
    Graphic* front = nullptr;
    internal::WalkCanvas(canvas, [&](const internal::UiVisit& visit) {
        if (!visit.groups.blocksRaycasts || !internal::ClipContains(visit.clip, point)) {
            return;
        }
        bool haveLocal = false;
        Vec2 local;
        for (const auto& component : visit.node.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->IsLive() || !graphic->RaycastTarget()) {
                continue;
            }
            // The inverse is computed at most once per node, and only when a graphic there can be
            // hit.
            if (!haveLocal) {
                const Vec3 p = visit.localToDesign.Inverse().TransformPoint({point.x, point.y, 0});
                local = {p.x, p.y};
                haveLocal = true;
            }
            if (graphic->HitsLocalPoint(local)) {
                front = graphic;  // later in the walk is in front
            }
        }
    });
    return front;
}

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

UISystem::UISystem() : previous_(gCurrent) {
    gCurrent = this;
}

UISystem::~UISystem() {
    // A system destroyed while another is current leaves that one in place.
    if (gCurrent == this) {
        gCurrent = previous_;
    }
}

UISystem* UISystem::Current() {
    return gCurrent;
}

void UISystem::PointerDispatch() {
    if (!engine::Input::HasCurrent()) {
        return;
    }
    const engine::Input& input = engine::Input::Current();
    const Vec2 position = input.PointerPosition();
    const bool pressed = input.PointerPressed();
    const bool released = input.PointerReleased();
    const bool held = input.PointerHeld();
    if (pressed && released) {
        // Both edges in one frame: held afterwards means it was released, then pressed again.
        if (held) {
            if (pressActive_) {
                Release(position);
            }
            Press(position);
        } else {
            Press(position);
            Release(position);
        }
    } else if (pressed) {
        // A new press while one is active means its release was not seen; it is finished first so
        // that its handler still gets OnPointerUp.
        if (pressActive_) {
            Release(position);
        }
        Press(position);
    } else if (pressActive_ && (released || !held)) {
        // A pointer no longer held ends the press even without a release edge.
        Release(position);
    } else if (pressActive_) {
        Move(position);
    }
}

void UISystem::Press(Vec2 position) {
    pressActive_ = true;
    dragging_ = false;
    pressPosition_ = position;
    lastPosition_ = position;
    Graphic* hit = ui::Raycast(position);
    Node* node = hit ? &hit->GetNode() : nullptr;
    pressed_ = HandlerAbove(node, false);
    dragged_ = HandlerAbove(node, true);
    if (PointerHandler* handler = pressed_.Get()) {
        handler->OnPointerDown({position, pressPosition_, {}});
    }
}

void UISystem::Move(Vec2 position) {
    const Vec2 delta = position - lastPosition_;
    if (delta == Vec2{}) {
        return;
    }
    lastPosition_ = position;
    const PointerEvent event{position, pressPosition_, delta};
    // The distance runs from the press point, so many small steps still add up to a drag.
    if (!dragging_ && dragged_ && Distance(position, pressPosition_) >= kDragThreshold) {
        dragging_ = true;
        PointerHandler* pressed = pressed_.Get();
        // When another handler takes the drag, the pressed one is told the press is over and
        // dropped, so Release sends it no click. A handler that takes both keeps its press and can
        // still be clicked.
        if (pressed && pressed != dragged_.Get()) {
            pressed_.Reset();
            pressed->OnPointerUp(event);
        }
        if (PointerHandler* dragged = dragged_.Get()) {
            dragged->OnBeginDrag(event);
        }
    }
    // The move that starts a drag is also delivered as OnDrag, with this step's delta and not the
    // whole distance from the press.
    if (dragging_) {
        if (PointerHandler* dragged = dragged_.Get()) {
            dragged->OnDrag(event);
        }
    }
}

void UISystem::Release(Vec2 position) {
    // The last movement is delivered first. It may itself start a drag and so cancel the click.
    Move(position);
    const PointerEvent event{position, pressPosition_, {}};
    Ref<PointerHandler> pressed = pressed_;
    Ref<PointerHandler> dragged = dragging_ ? dragged_ : Ref<PointerHandler>();
    // The state is cleared before the callbacks, which therefore run with no press recorded.
    pressActive_ = false;
    dragging_ = false;
    pressed_.Reset();
    dragged_.Reset();
    if (PointerHandler* handler = pressed.Get()) {
        handler->OnPointerUp(event);
    }
    // Looked up again because OnPointerUp may have destroyed the handler. The click needs the
    // pointer to be over the same handler still.
    if (PointerHandler* handler = pressed.Get();
        handler && ui::PressTargetAt(position) == handler) {
        handler->OnPointerClick(event);
    }
    if (PointerHandler* handler = dragged.Get()) {
        handler->OnEndDrag(event);
    }
}

namespace ui {

Graphic* Raycast(Vec2 designPoint) {
    const std::vector<Canvas*> canvases = internal::RootCanvasesBackToFront();
    // The list runs back to front, so it is walked in reverse and the first hit is the front one.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (Graphic* hit = RaycastCanvas(**it, designPoint)) {
            return hit;
        }
    }
    return nullptr;
}

PointerHandler* PressTargetAt(Vec2 designPoint) {
    Graphic* hit = Raycast(designPoint);
    return hit ? HandlerAbove(&hit->GetNode(), false) : nullptr;
}

bool IsPointerOverUI() {
    return Input::HasCurrent() && Raycast(Input::Current().PointerPosition()) != nullptr;
}

// True means the input was injected, not that a control was hit.
bool TapAt(Vec2 designPoint) {
    if (!Input::HasCurrent()) {
        log::Error("UI tap: no input runs");
        return false;
    }
    Input& input = Input::Current();
    input.InjectPointer(designPoint, true);
    input.InjectPointer(designPoint, false);
    return true;
}

bool Tap(const RectTransform& control) {
    Vec2 centre;
    if (!DesignCentreOf(control, centre)) {
        log::Error(Format("UI tap: '{0}' is on no live canvas", control.GetNode().Name()));
        return false;
    }
    // Whatever is in front at the centre receives the tap, which need not be this control.
    return TapAt(centre);
}

}  // namespace ui

}  // namespace engine
