/*
 * Plays the game by turning what is on screen into input, frame by frame. BeforeFrame is the way
 * in: it lets go of a held key, then looks at the pause, revive and result views in that order,
 * then at a step, then at the menu and start screens. Views are answered through TapDialog and
 * steps through PlayStep; both find their control with Tappable and press it with Tap. The waits
 * are differences between stored times, so `now` has to come from one clock that does not run
 * backwards.
 */
#include "app/autoplay.h"

#include <cmath>

#include "app/script_runner.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "game/cell_base.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/maptype.h"
#include "game/user_mgr.h"
#include "ui/ui_instance.h"
#include "ui/ui_mgr.h"

namespace app {
namespace {

// Tolerances for "standing still": design pixels, and scale.
constexpr float kStillDistance = 0.5f;
constexpr float kStillScale = 1e-3f;

// The loaded view of that class when it is on screen, or null.
UIInstance* Visible(const std::string& view) {
    UIInstance* instance = UIMgr::TryGetInstance(view);
    if (!instance || !instance->GetNode().ActiveInHierarchy() || !instance->IsActive()) {
        return nullptr;
    }
    return instance;
}

bool SamePlace(engine::Vec2 a, engine::Vec2 b) {
    return std::fabs(a.x - b.x) <= kStillDistance && std::fabs(a.y - b.y) <= kStillDistance;
}

// Leaves z out, so a change of depth scale alone does not restart the wait.
bool SameScale(engine::Vec3 a, engine::Vec3 b) {
    return std::fabs(a.x - b.x) <= kStillScale && std::fabs(a.y - b.y) <= kStillScale;
}

}  // namespace

int ChooseStep(bool nextIsGap, bool miss) {
    const int step = nextIsGap ? 2 : 1;
    // 3 - step swaps the two lengths: over a gap step is 2, and a miss gives 3 - 2 = 1, which
    // lands in the gap.
    return miss ? 3 - step : step;
}

void Autoplay::BeforeFrame(int frame, double now, engine::Input& input) {
    // Done ahead of the early returns below, so a dialog coming up cannot leave the key down. A
    // key pressed for frame 10 stays down through it and is released before frame 11.
    if (heldKey_ != engine::Key::Unknown && frame > heldKeyFrame_) {
        input.InjectKey(heldKey_, false);
        heldKey_ = engine::Key::Unknown;
    }
    // Without this a dialog that closed and opened again within kRetryTime would be left waiting.
    if (!answeredView_.empty() && !Visible(answeredView_)) {
        answeredView_.clear();
    }
    GameController* game = GameController::Instance();
    if (!game || !game->BInited) {
        return;
    }
    // Dialogs first: while one is up nothing behind it is played. A paused run (the window
    // lost focus) goes on as a player would, with a tap.
    if (Visible("uiPauseView")) {
        TapDialog("uiPauseView", "ContinueBtn", now);
        return;
    }
    if (Visible("uiResurgenceView")) {
        // Exactly kRevivePrice coins is enough; with no UserMgr the bot declines.
        const bool canPay = game->UserMgr && game->UserMgr->Coin() >= kRevivePrice;
        TapDialog("uiResurgenceView", canPay ? "YesBtn" : "NoBtn", now);
        return;
    }
    if (Visible("uiResultView")) {
        TapDialog("uiResultView", "AgainBtn", now);
        return;
    }
    // True also means "waiting to step", which keeps the menus below from being tapped during a
    // run.
    if (PlayStep(frame, now, input)) {
        return;
    }
    if (TapDialog("uiMainView", "EndlessModelBtn", now)) {
        return;
    }
    TapDialog("uiLoadView", "StartBtn", now);
}

engine::Button* Autoplay::Tappable(const std::string& view, const std::string& field, double now,
                                   bool settled) {
    UIInstance* instance = Visible(view);
    if (!instance) {
        return nullptr;
    }
    const std::string what = view + "." + field;
    std::string why;
    engine::Node* node = BindFieldNode(instance->GetNode(), view, field, why);
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (!button || !rect) {
        // insert() reports true only for a new name, so a missing control is logged once, not
        // every frame.
        if (reported_.insert(what).second) {
            engine::log::Error("Autoplay: " + (node ? what + " is not a button" : why));
        }
        return nullptr;
    }
    engine::Vec2 centre;
    // The order matters: DesignCentreOf fills in the centre that PressTargetAt then tests. Another
    // control on top of that point makes the result null.
    if (!button->IsLive() || !button->IsInteractableInHierarchy() ||
        !engine::ui::DesignCentreOf(*rect, centre) || engine::ui::PressTargetAt(centre) != button) {
        return nullptr;
    }
    if (!settled) {
        return button;
    }
    // A control that moved (or is another one) starts its wait again.
    const engine::Vec3 scale = button->GetNode().LossyScale();
    // Compared with the place where the wait began, not with the last frame, so slow drift adds
    // up: at 0.2 pixels a frame the third frame is 0.6 away and starts the wait again.
    if (still_.Get() != button || !SamePlace(centre, stillCentre_) ||
        !SameScale(scale, stillScale_)) {
        still_ = button;
        stillCentre_ = centre;
        stillScale_ = scale;
        stillSince_ = now;
    }
    // The 1e-9 absorbs rounding in summed frame times, which could otherwise cost one more frame.
    return now - stillSince_ >= kSettleTime - 1e-9 ? button : nullptr;
}

bool Autoplay::TapDialog(const std::string& view, const std::string& field, double now) {
    if (answeredView_ == view && now - answeredAt_ < kRetryTime) {
        return false;
    }
    engine::Button* button = Tappable(view, field, now, true);
    if (!button) {
        return false;
    }
    Tap(*button, view + "." + field);
    answeredView_ = view;
    answeredAt_ = now;
    // A later press, a retry included, has to see the control stand still afresh.
    still_.Reset();
    return true;
}

bool Autoplay::PlayStep(int frame, double now, engine::Input& input) {
    GameController* game = GameController::Instance();
    Handle* handle = Handle::instance();
    MapsMgr* maps = game ? game->MapsMgr.get() : nullptr;
    engine::Node* player = game ? game->Player.Get() : nullptr;
    // The null tests come before the calls that need them, so keep this order.
    const bool ready = Visible("uiGameView") && handle && handle->IsInit() && !handle->IsFail &&
                       handle->IsCanStep && handle->StepList().empty() && maps &&
                       !maps->IsInCell() && player && player->ActiveInHierarchy();
    CellBase* here = ready ? maps->GetCellBase(maps->CurCellId()) : nullptr;
    if (!here) {
        stepReadySince_ = -1;
        return false;
    }
    if (stepReadySince_ < 0) {
        stepReadySince_ = now;
    }
    if (now - stepReadySince_ < kStepReaction - 1e-9) {
        return true;
    }
    // find() adds no entry; a key beyond the last cell counts as no gap and gives a single step.
    const auto next = maps->Cells.find(here->Cellkey + 1);
    const bool nextIsGap = next != maps->Cells.end() && next->second.Maptype == Maptype::None;
    // With a zero chance nothing is drawn. Draw() stays below 1, so a chance of 1 misses on every
    // step.
    const bool miss = missChance_ > 0 && Draw() < missChance_;
    if (miss) {
        ++misses_;
    }
    const int step = ChooseStep(nextIsGap, miss);
    // The next step waits kStepReaction anew, even if the character still counts as ready on the
    // next frame.
    stepReadySince_ = -1;
    // The thumb goes to the on-screen button; when something covers it, the keyboard.
    if (engine::Button* button =
            Tappable("uiGameView", step == 1 ? "OneBtn" : "TwoBtn", now, false)) {
        Tap(*button, "");
        return true;
    }
    heldKey_ = step == 1 ? engine::Key::Num1 : engine::Key::Num2;
    heldKeyFrame_ = frame;
    input.InjectKey(heldKey_, true);
    ++keyPresses_;
    return true;
}

float Autoplay::Draw() {
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result runs from 0 to 16777215/16777216 and
    // never rounds up to 1.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

void Autoplay::Tap(engine::Button& button, const std::string& what) {
    if (auto* rect = button.GetNode().GetComponent<engine::RectTransform>();
        rect && engine::ui::Tap(*rect)) {
        ++taps_;
        // Steps come by the thousand; only the screens' buttons are worth a line.
        if (!what.empty()) {
            engine::log::Info("Autoplay: tap " + what);
        }
    }
}

}  // namespace app
