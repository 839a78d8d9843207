/*
 * Forwards text calls to the engine Text on the same node, looked up on each call, and keeps the
 * text found in Start for Refresh to restore.
 */
#include "ui/xui_text.h"

#include <utility>

#include "engine/node.h"
#include "engine/ui_rect.h"

engine::Text* XUI_Text::TextControl() const {
    return GetComponent<engine::Text>();
}

std::string XUI_Text::text() const {
    engine::Text* control = TextControl();
    return control ? control->GetText() : std::string();
}

void XUI_Text::SetText(std::string value) {
    if (engine::Text* control = TextControl()) {
        control->SetText(std::move(value));
    }
}

void XUI_Text::Start() {
    _srcText = text();
}

void XUI_Text::Refresh() {
    if (_isDestroyed) {
        return;
    }
    // Needs Start to have run, since _srcText is empty until then; text set after Start is
    // overwritten here.
    if (needLocalization) {
        SetText(_srcText);
    }
    if (engine::Text* control = TextControl()) {
        // A control that was already off stays off.
        const bool enabled = control->Enabled();
        control->SetEnabled(false);
        control->SetEnabled(enabled);
    }
}

float XUI_Text::Width() const {
    auto* rect = GetComponent<engine::RectTransform>();
    return rect ? rect->SizeDelta().x : 0;
}

void XUI_Text::SetWidth(float width) {
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->SetSizeDelta({width, rect->SizeDelta().y});
    }
}
