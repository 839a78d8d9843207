// Helpers the game's views share: click handlers bound through a handle to their view (so a
// listener never reaches a view that is gone), the bind component a view's template carries,
// the game controller's managers, and the texts and sequences every screen uses.
//
// Limits: main thread only. Every helper that finds something missing (a bind, a button, a
// manager) logs it with the view's name and skips the step: the game goes on.
#pragma once

#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "engine/ui_text.h"
#include "ui/ui_view_registry.h"

class GameController;
class NoviceGuideMgr;
class UIInstance;
struct RoleConfig;

namespace views {

// The game controller, or null (logged with `who`, the asking view or step).
GameController* Game(std::string_view who);

// The tutorial's manager (the game controller's), or null when there is none.
NoviceGuideMgr* Guide();

// The bind component T on the view's own node; null (logged, with the bind's class name) when
// the template lacks it.
template <class T>
T* FetchBind(engine::Node& viewNode, std::string_view view) {
    T* found = viewNode.GetComponent<T>();
    if (!found) {
        engine::log::Error(engine::Format("{0}: its template carries no {1}; the view stays inert",
                                          view, UIViewRegistry::ClassName<T>()));
    }
    return found;
}

// Runs `handler` of `view` on every click of `button`. The listener holds a handle to the
// view, so a click after the view is gone does nothing. A button the bind does not set is
// logged and left without a handler.
template <class View>
void OnClick(const engine::Ref<engine::Button>& button, View* view, void (View::*handler)(),
             std::string_view what) {
    engine::Button* target = button.Get();
    if (!target) {
        engine::log::Error(engine::Format("{0}: the bind's {1} is not set; it has no handler",
                                          view->TypeName(), what));
        return;
    }
    engine::Ref<View> self(view);
    target->AddListener([self, handler] {
        if (View* v = self.Get()) {
            (v->*handler)();
        }
    });
}

// A role's price as the shop and the buy dialog show it: the price, or for a role unlocked by
// advertisements the watches so far and those needed ("1/3").
std::string RolePriceText(const RoleConfig& role);

// A countdown of `secs` seconds as hours, minutes and seconds, each of at least two digits
// ("05:03:09"; hours may take more: "100:00:00").
std::string ClockText(int secs);

// Sets a text control's text; nothing when the control is not set.
inline void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* control = text.Get()) {
        control->SetText(std::move(value));
    }
}

// Kills a running sequence where it stands (no completion) and forgets it.
inline void Stop(engine::Ref<engine::Sequence>& sequence) {
    if (engine::Sequence* running = sequence.Get(); running && running->IsActive()) {
        running->Kill(false);
    }
    sequence.Reset();
}

// The zoom a dialog opens with: `panel` grows to unit scale over `seconds`, stopping first the
// zoom `running` holds; nothing without a panel.
void ZoomIn(engine::Ref<engine::Sequence>& running, engine::Node* panel, float seconds);
// The zoom a dialog closes with: `panel` shrinks to nothing over `seconds`, then `view` closes
// (at once without a panel). The view is held through a handle: one gone meanwhile is left be.
void ZoomOutThenClose(UIInstance& view, engine::Ref<engine::Sequence>& running, engine::Node* panel,
                      float seconds);

// A pop of `node`'s scale: up to `scale` over `upTime`, back to 1 over `backTime`, from
// wherever the scale stands (a pop cut short by the next one carries on from there).
engine::Sequence& Pop(engine::Node& node, float scale, float upTime, float backTime);

}  // namespace views

namespace views {

// The rectangle of `rect` on the design screen (design pixels, y up), with its own and its
// parents' scale; false when it is on no live canvas. Meant for unturned rects.
bool DesignRectOf(const engine::RectTransform& rect, engine::UiRect& out);
// Lays `rect`, anchored and pivoted at its parent's bottom-left corner, over `design` (a
// rectangle of the design screen, under an unscaled parent); false when it is on no live
// canvas or its parent is no rect.
bool PlaceOverDesign(engine::RectTransform& rect, const engine::UiRect& design);

}  // namespace views
