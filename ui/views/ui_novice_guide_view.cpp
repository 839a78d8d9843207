/*
 * Follows the tutorial's progress. Loading registers two callbacks with the guide manager, one
 * that moves the hand and swaps the shading and one that closes the view. Each show first checks
 * that the guide is still on and then starts the hand's pulse, which restarts itself on
 * completion.
 */
#include "ui/views/ui_novice_guide_view.h"

#include "game/collection/novice_guide_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/view_helpers.h"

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
    // Both callbacks share this Ref and check it, so a press reported after the view is gone does
    // nothing.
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
    HandleAni();
}

void uiNoviceGuideView::StartCall() {
    if (!_bind) {
        return;
    }
    engine::Node* hand = _bind->Hand.Get();
    engine::Node* target = _bind->PosRight.Get();
    // Moving the hand needs both nodes; the shading below is swapped even when one is missing.
    if (hand && target) {
        hand->SetPosition(target->Position());
    }
    UIUtility::Setactive(_bind->ShadeRigt.Get(), true);
    UIUtility::Setactive(_bind->Shadelfet.Get(), false);
}

void uiNoviceGuideView::NextCall() {
    OnClose();
}

void uiNoviceGuideView::HandleAni() {
    // Keeps to one pulse at a time when a show starts it again.
    views::Stop(_handPulse);
    engine::Node* hand = _bind ? _bind->Hand.Get() : nullptr;
    if (!hand) {
        return;
    }
    engine::Ref<uiNoviceGuideView> self(this);
    const float s = kHandPulseScale;
    // The hand shrinks to 0.8 by 0.5 s and is back at 1 by 1.0 s; completion then calls HandleAni
    // for the next round.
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
