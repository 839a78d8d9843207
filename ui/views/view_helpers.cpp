/*
 * Looks up managers, formats texts, runs scale sequences and converts rectangles for the views.
 * Lookups start from GameController::Instance() on every call and keep nothing, so a missing
 * controller shows up as null. The two zooms share a sequence handle owned by the caller, and each
 * stops what it holds before starting anew. DesignRectOf and PlaceOverDesign are counterparts: the
 * rectangle the first measures can be handed to the second to lay another control over it.
 */
#include "ui/views/view_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/ui_canvas.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/collection/role_config.h"
#include "game/collection/shop_mgr.h"
#include "game/game_controller.h"
#include "game/reward_type.h"
#include "ui/ui_instance.h"

namespace views {

GameController* Game(std::string_view who) {
    GameController* game = GameController::Instance();
    if (!game) {
        engine::log::Error(
            engine::Format("{0}: no GameController in the scene; step skipped", who));
    }
    return game;
}

NoviceGuideMgr* Guide() {
    GameController* game = GameController::Instance();
    return game ? game->NoviceGuideMgr.get() : nullptr;
}

std::string RolePriceText(const RoleConfig& role) {
    if (role.CurrencyType != static_cast<int>(RewardType::Ad)) {
        return std::to_string(role.CurrencyCount);
    }
    GameController* game = GameController::Instance();
    // A role with no counter yet counts as 0 watches, so a CurrencyCount of 3 reads "0/3".
    const AdRole* counter = game && game->ShopMgr ? game->ShopMgr->GetAdRole(role.Id) : nullptr;
    return engine::Format("{0}/{1}", counter ? counter->AdedNums : 0, role.CurrencyCount);
}

std::string ClockText(int secs) {
    char text[32];
    // 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3: "01:02:03".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", secs / 3600, (secs / 60) % 60, secs % 60);
    return text;
}

void ZoomIn(engine::Ref<engine::Sequence>& running, engine::Node* panel, float seconds) {
    Stop(running);
    if (panel) {
        running = &engine::tween::Play(engine::tween::Scale(*panel, engine::Vec3::One(), seconds));
    }
}

void ZoomOutThenClose(UIInstance& view, engine::Ref<engine::Sequence>& running, engine::Node* panel,
                      float seconds) {
    // Stopping kills without completion, so a close still pending from an earlier zoom-out on this
    // handle is dropped instead of running as well.
    Stop(running);
    engine::Ref<UIInstance> self(&view);
    auto close = [self] {
        if (UIInstance* closing = self.Get()) {
            closing->OnClose();
        }
    };
    if (!panel) {
        close();
        return;
    }
    running =
        &engine::tween::Play(engine::tween::Scale(*panel, {0, 0, 0}, seconds)).OnComplete(close);
}

engine::Sequence& Pop(engine::Node& node, float scale, float upTime, float backTime) {
    return engine::tween::NewSequence()
        .Append(engine::tween::Scale(node, {scale, scale, 1}, upTime))
        .Append(engine::tween::Scale(node, engine::Vec3::One(), backTime)
                    .SetEase(engine::Ease::OutSine));
}

}  // namespace views

namespace views {

bool DesignRectOf(const engine::RectTransform& rect, engine::UiRect& out) {
    engine::Canvas* canvas = engine::Canvas::RootOf(rect.GetNode());
    if (!canvas) {
        return false;
    }
    // The corners read below depend on the layout, so pending changes are applied first.
    canvas->UpdateLayout();
    const engine::Affine toDesign = canvas->WorldToDesign();
    const std::array<engine::Vec3, 4> corners = rect.GetWorldCorners();
    const engine::Vec3 a = toDesign.TransformPoint(corners[0]);
    const engine::Vec3 b = toDesign.TransformPoint(corners[2]);
    // Corners 0 and 2 are opposite; min and abs make their order irrelevant: (300, 50) and (100,
    // 200) give x 100, y 50, width 200, height 150.
    out = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    return true;
}

bool PlaceOverDesign(engine::RectTransform& rect, const engine::UiRect& design) {
    engine::Node* parent = rect.GetNode().Parent();
    auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    engine::Vec2 local;
    // Both checks come before the first write, so a false return leaves the rect as it was.
    if (!parentRect || !engine::ui::DesignPointToLocal(*parentRect, {design.x, design.y}, local)) {
        return false;
    }
    const engine::UiRect frame = parentRect->Rect();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({design.width, design.height});
    // The local point counts from the parent's pivot, the anchored position from its bottom-left
    // corner: local x -100 with XMin -400 gives 300.
    rect.SetAnchoredPosition({local.x - frame.XMin(), local.y - frame.YMin()});
    return true;
}

}  // namespace views
