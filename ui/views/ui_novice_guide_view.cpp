/*
 * Lays the tutorial's shading and hand over the in-run screen's two step buttons and moves the
 * player's attention from one to the other. Loading hands the guide manager two reactions: the
 * first leads to StartCall, which swaps the shading and moves the hand, the second to NextCall,
 * which closes the view. A show goes on only while the guide still runs; it then lays everything
 * out, sets the opacity and starts the pulse. Sizes follow from one another in design pixels: the
 * button's picture gives the hole, the hole the spotlight, the spotlight the plain shades around
 * it.
 */
#include "ui/views/ui_novice_guide_view.h"

#include <string_view>

#include "engine/ui_rect.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/game_controller.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/view_helpers.h"

namespace {

// The spotlight's hole reaches this far past the button's picture; the spot picture's shade
// reaches this far past its hole (the hole sits 40 of its 256 pixels in).
constexpr float kHoleMargin = 6;
constexpr float kSpotInset = 40;
// The shade's soft top edge, above the strip.
constexpr float kFadeHeight = 32;
// The hand's fingertip rests this far from the middle of the button it points at.
constexpr engine::Vec2 kHandOffset{25, -20};

// Lays the named piece of `shade` over `design`. An area without width or height switches the
// piece off instead, so a spotlight that reaches a screen side leaves no shade there; the next
// layout with a real area switches it on again.
void Place(engine::Node& shade, std::string_view piece, engine::UiRect design) {
    engine::Node* node = shade.Find(piece);
    auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        engine::log::Error(
            engine::Format("uiNoviceGuideView: the shading {0} has no {1}; it keeps its place",
                           shade.Name(), piece));
        return;
    }
    const bool shows = design.width > 0 && design.height > 0;
    UIUtility::Setactive(node, shows);
    if (shows) {
        views::PlaceOverDesign(*rect, design);
    }
}

// One shading over the strip of the buttons: the spotlight round `hole`, plain shade from it
// to the screen's sides and bottom, the soft edge on top (design pixels).
void LayShade(engine::Node& shade, engine::UiRect hole) {
    // A picture at (100, 50) of 200 x 100 comes in as the hole (94, 44) of 212 x 112 and gives a
    // spotlight at (54, 4) of 292 x 192. The left shade is then 54 wide, the bottom one 4 high,
    // and the soft edge runs from y 196 to 228.
    const engine::UiRect spot{hole.x - kSpotInset, hole.y - kSpotInset, hole.width + 2 * kSpotInset,
                              hole.height + 2 * kSpotInset};
    const float top = spot.YMax();
    const float width = static_cast<float>(engine::kDesignWidth);
    Place(shade, "Spot", spot);
    Place(shade, "Left", {0, 0, spot.XMin(), top});
    Place(shade, "Right", {spot.XMax(), 0, width - spot.XMax(), top});
    Place(shade, "Bottom", {spot.XMin(), 0, spot.width, spot.YMin()});
    Place(shade, "Fade", {0, top, width, kFadeHeight});
}

}  // namespace

void uiNoviceGuideView::Show() {
    UIMgr::Show<uiNoviceGuideView>();
}

void uiNoviceGuideView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiNoviceGuideViewBind>(GetNode(), kEntry.className);
    NoviceGuideMgr* guide = views::Guide();
    if (!guide) {
        return;
    }
    // The reactions look the view up through the Ref when they are called, so a press that finds
    // no view does nothing.
    engine::Ref<uiNoviceGuideView> self(this);
    guide->SetNoviceGuidedCall(
        [self] {
            if (uiNoviceGuideView* view = self.Get()) {
                view->StartCall();
            }
        },
        [self] {
            if (uiNoviceGuideView* view = self.Get()) {
                view->NextCall();
            }
        });
}

void uiNoviceGuideView::OnShow() {
    UIInstance::OnShow();
    NoviceGuideMgr* guide = views::Guide();
    if (!guide || !guide->IsNoviceGuided()) {
        // Ended while this view was loading: nothing else would ever close it.
        OnClose();
        return;
    }
    FitToButtons();
    // Sets the opacity now instead of on the next update, so a guide shown while the path is
    // hidden does not flash up.
    OnUpdate();
    HandleAni();
}

void uiNoviceGuideView::OnUpdate() {
    engine::CanvasGroup* group = _bind ? _bind->Guide.Get() : nullptr;
    if (!group) {
        return;
    }
    GameController* game = GameController::Instance();
    // Without a game or a path node to ask, the guide counts as visible.
    const bool runShows = !game || !game->Maps || game->Maps->ActiveSelf();
    const float alpha = runShows ? 1.0f : 0.0f;
    if (group->Alpha() != alpha) {
        group->SetAlpha(alpha);
    }
}

// Lays out both sides on every call, including the one whose shading is off, so StartCall only has
// to switch shadings and move the hand. A button whose rectangle cannot be read is skipped and its
// pieces stay where they were.
void uiNoviceGuideView::FitToButtons() {
    uiGameView* run = uiGameView::instance();
    uiGameViewBind* buttons = run ? run->Bind() : nullptr;
    if (!_bind || !buttons) {
        return;
    }
    struct Target {
        engine::Button* button;
        engine::Node* shade;
        engine::Node* marker;
    };
    for (const Target& target :
         {Target{buttons->OneBtn.Get(), _bind->Shadelfet.Get(), _bind->Posleft.Get()},
          Target{buttons->TwoBtn.Get(), _bind->ShadeRigt.Get(), _bind->PosRight.Get()}}) {
        auto* rect = target.button ? target.button->GetNode().GetComponent<engine::RectTransform>()
                                   : nullptr;
        engine::UiRect picture;
        if (!rect || !views::DesignRectOf(*rect, picture)) {
            continue;
        }
        if (target.shade) {
            LayShade(*target.shade,
                     {picture.x - kHoleMargin, picture.y - kHoleMargin,
                      picture.width + 2 * kHoleMargin, picture.height + 2 * kHoleMargin});
        }
        auto* marker =
            target.marker ? target.marker->GetComponent<engine::RectTransform>() : nullptr;
        if (marker) {
            // Placed by its pivot, the marker's position is where the fingertip goes.
            const engine::Vec2 at = picture.Centre() + kHandOffset;
            // The marker keeps its own size and only moves: for a picture centred on (200, 100) it
            // goes to (225, 80).
            views::PlaceOverDesign(*marker,
                                   {at.x, at.y, marker->SizeDelta().x, marker->SizeDelta().y});
        }
    }
    engine::Node* hand = _bind->Hand.Get();
    // The right shading being on stands for the first step already taken, so a layout after
    // StartCall puts the hand back over the right button. This comes after the loop because the
    // markers have only just moved.
    engine::Node* shown = _bind->ShadeRigt && _bind->ShadeRigt->ActiveSelf() ? _bind->PosRight.Get()
                                                                             : _bind->Posleft.Get();
    if (hand && shown) {
        hand->SetPosition(shown->Position());
    }
}

void uiNoviceGuideView::StartCall() {
    if (!_bind) {
        return;
    }
    engine::Node* hand = _bind->Hand.Get();
    engine::Node* target = _bind->PosRight.Get();
    if (hand && target) {
        hand->SetPosition(target->Position());
    }
    UIUtility::Setactive(_bind->ShadeRigt.Get(), true);
    UIUtility::Setactive(_bind->Shadelfet.Get(), false);
}

void uiNoviceGuideView::NextCall() {
    OnClose();
}

// Each round is a new sequence, shrinking until 0.5 s and growing back until 1 s, and its
// completion calls this method again. Stopping the old sequence first keeps a second show from
// running two pulses on one hand.
void uiNoviceGuideView::HandleAni() {
    views::Stop(_handPulse);
    engine::Node* hand = _bind ? _bind->Hand.Get() : nullptr;
    if (!hand) {
        return;
    }
    engine::Ref<uiNoviceGuideView> self(this);
    const float s = kHandPulseScale;
    _handPulse = &engine::tween::NewSequence()
                      .Append(engine::tween::Scale(*hand, {s, s, s}, kHandPulseHalf))
                      .Insert(kHandPulseHalf,
                              engine::tween::Scale(*hand, engine::Vec3::One(), kHandPulseHalf))
                      .OnComplete([self] {
                          if (uiNoviceGuideView* view = self.Get()) {
                              view->HandleAni();
                          }
                      });
}
