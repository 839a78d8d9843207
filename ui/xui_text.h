// XUI_Text: the game's text control. It sits beside an engine Text on the same node and adds a
// localisation hook (Refresh re-applies the text the control first had, then rebuilds the
// control) and the width of the control's rect.
//
// Limits: the engine's Text cannot be extended, so XUI_Text forwards to the first Text on its
// node; without one, text reads empty and writes are ignored.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ui_text.h"

class XUI_Text final : public engine::Cloneable<XUI_Text> {
public:
    // Set in the template: Refresh writes the first-frame text back.
    bool needLocalization = false;

    // The text (as the engine text's).
    std::string text() const;
    void SetText(std::string value);
    std::string GetBaseText() const { return text(); }

    // Nothing once destroyed; else the first-frame text again (when localised), then the
    // control is switched off and on so that it is rebuilt.
    void Refresh();

    // The x of the rect's size delta; writing keeps its y.
    float Width() const;
    void SetWidth(float width);

    engine::Text* TextControl() const;
    void SetNeedLocalization(bool value) { needLocalization = value; }
    bool NeedLocalization() const { return needLocalization; }

    void Start() override;
    void OnDestroy() override { _isDestroyed = true; }

private:
    bool _isDestroyed = false;
    std::string _srcText;
};
