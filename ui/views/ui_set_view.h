// uiSetview: the settings dialog. Three switches, background music, sound effects and
// vibration, each a button whose picture ("on" or "off", from the icon set) shows its state;
// a press flips the switch, which takes effect and is stored at once. The exit button ends the
// game through the app's normal exit (progress is saved as at a loss of focus). Either close
// button plays "close" and zooms the panel out before the dialog hides. Single instance,
// Dialog layer.
//
// The panel zooms in from nothing on every show (the first one too): closing leaves it at zero.
//
// uiSetViewBind is the bind component its template carries (the name differs from the view's
// in the case of one letter; the view registry records it, so scripts find it all the same).
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiSetViewBind final : public engine::Cloneable<uiSetViewBind> {
public:
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> CloseBtn_Two;  // a second close button
    engine::Ref<engine::Button> MusicBtn;
    engine::Ref<engine::Button> SoundBtn;
    engine::Ref<engine::Button> ShakeBtn;
    engine::Ref<engine::Button> ExitBtn;
    engine::Ref<engine::Node> Bg;  // the panel that zooms in and out

    static void Describe(engine::ComponentType<uiSetViewBind>& type) {
        type.Member("CloseBtn", &uiSetViewBind::CloseBtn)
            .Member("CloseBtn_Two", &uiSetViewBind::CloseBtn_Two)
            .Member("MusicBtn", &uiSetViewBind::MusicBtn)
            .Member("SoundBtn", &uiSetViewBind::SoundBtn)
            .Member("ShakeBtn", &uiSetViewBind::ShakeBtn)
            .Member("ExitBtn", &uiSetViewBind::ExitBtn)
            .Member("Bg", &uiSetViewBind::Bg);
    }
};

class uiSetview final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiSetview", "UISetView.prefab", UILayer::Dialog};
    static constexpr float kScaleTime = 0.5f;
    static constexpr const char* kOnSprite = "on";
    static constexpr const char* kOffSprite = "off";

    static void Show();
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void Init();
    void ShowAni();
    void CloseAni();
    void OnMusicBtn();
    void OnSoundBtn();
    void OnShakeBtn();
    void OnEixtBtn();
    void OnCloseBtn();

    uiSetViewBind* Bind() const { return _bind.Get(); }

private:
    static void SetSwitchImage(const engine::Ref<engine::Button>& button, bool on);

    engine::Ref<uiSetViewBind> _bind;
    engine::Ref<engine::Sequence> _scale;
};
