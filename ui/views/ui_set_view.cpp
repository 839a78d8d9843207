/*
 * Connects the settings dialog's buttons to the settings manager and keeps the switch pictures in
 * step with it. Each show sets the panel's scale to zero, reads the three states through Init and
 * then zooms in. A switch press changes the manager first and redraws its picture from the state
 * read back, so the view holds no copy of the settings. Both close buttons share one handler,
 * which zooms the panel out.
 */
#include "ui/views/ui_set_view.h"

#include "engine/device.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/set_mgr.h"
#include "game/game_controller.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/view_helpers.h"

namespace {

// Looked up afresh at each call, and null while there is no game controller, so callers test the
// result before use.
SetMgr* Settings() {
    GameController* game = views::Game(uiSetview::kEntry.className);
    return game ? game->SetMgr.get() : nullptr;
}

}  // namespace

void uiSetview::Show() {
    UIMgr::Show<uiSetview>();
}

void uiSetview::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiSetViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->CloseBtn, this, &uiSetview::OnCloseBtn, "CloseBtn");
    views::OnClick(_bind->ExitBtn, this, &uiSetview::OnEixtBtn, "ExitBtn");
    views::OnClick(_bind->MusicBtn, this, &uiSetview::OnMusicBtn, "MusicBtn");
    views::OnClick(_bind->SoundBtn, this, &uiSetview::OnSoundBtn, "SoundBtn");
    views::OnClick(_bind->CloseBtn_Two, this, &uiSetview::OnCloseBtn, "CloseBtn_Two");
    views::OnClick(_bind->ShakeBtn, this, &uiSetview::OnShakeBtn, "ShakeBtn");
}

void uiSetview::OnShow() {
    UIInstance::OnShow();
    // The scale must be zero before ShowAni runs, or the panel could appear at full size ahead of
    // its zoom.
    if (engine::Node* bg = _bind ? _bind->Bg.Get() : nullptr) {
        bg->SetLocalScale({0, 0, 0});
    }
    Init();
    ShowAni();
}

void uiSetview::OnClose() {
    UIInstance::OnClose();
    if (engine::Node* bg = _bind ? _bind->Bg.Get() : nullptr) {
        bg->SetLocalScale({0, 0, 0});
    }
}

void uiSetview::Init() {
    SetMgr* settings = Settings();
    if (!_bind || !settings) {
        return;
    }
    SetSwitchImage(_bind->MusicBtn, settings->GetMusicState());
    SetSwitchImage(_bind->SoundBtn, settings->GetSoundState());
    SetSwitchImage(_bind->ShakeBtn, settings->GetShakeState());
}

void uiSetview::SetSwitchImage(const engine::Ref<engine::Button>& button, bool on) {
    if (engine::Button* control = button.Get()) {
        // The picture swapped is the UiImage on the button's own node; an unset button is skipped.
        UIUtility::SetSprite(control->GetNode().GetComponent<engine::UiImage>(), EImagePath::icon,
                             on ? kOnSprite : kOffSprite, false);
    }
}

void uiSetview::ShowAni() {
    views::ZoomIn(_scale, _bind ? _bind->Bg.Get() : nullptr, kScaleTime);
}

void uiSetview::CloseAni() {
    views::ZoomOutThenClose(*this, _scale, _bind ? _bind->Bg.Get() : nullptr, kScaleTime);
}

void uiSetview::OnMusicBtn() {
    // Both the manager and the bind are needed: without either, the press does nothing, so a
    // setting is not changed without its picture.
    if (SetMgr* settings = Settings(); settings && _bind) {
        settings->SetMusicState();
        // The setter takes no value, so the new state is asked for again instead of being worked
        // out here.
        SetSwitchImage(_bind->MusicBtn, settings->GetMusicState());
    }
}

void uiSetview::OnSoundBtn() {
    if (SetMgr* settings = Settings(); settings && _bind) {
        settings->SetSoundState();
        SetSwitchImage(_bind->SoundBtn, settings->GetSoundState());
    }
}

void uiSetview::OnShakeBtn() {
    if (SetMgr* settings = Settings(); settings && _bind) {
        settings->SetShakeState();
        SetSwitchImage(_bind->ShakeBtn, settings->GetShakeState());
    }
}

void uiSetview::OnEixtBtn() {
    engine::device::Quit();
}

void uiSetview::OnCloseBtn() {
    AudiosMgr::Instance()->PlayBtnSound("close");
    CloseAni();
}
