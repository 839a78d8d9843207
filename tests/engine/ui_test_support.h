// Shared set-up of the UI tests: an engine with input and pointer dispatch, a canvas, and
// helpers that build controls and move the pointer through engine::Input as a finger would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui.h"

namespace uitest {

using namespace engine;

inline constexpr float kDt = 1.0f / 60.0f;

class UiTest : public ::testing::Test {
public:
    UiTest() {
        engine.AddSystem(&input);
        engine.AddSystem(&ui);
    }
    ~UiTest() override {
        engine.RemoveSystem(&ui);
        engine.RemoveSystem(&input);
    }

    Canvas* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        Node* node = Node::Create(name);
        auto* canvas = node->AddComponent<Canvas>();
        canvas->SetSortOrder(order);
        return canvas;
    }

    // A rect under `parent` with centre anchors and pivot.
    static RectTransform* MakeRect(const std::string& name, Node& parent, Vec2 position,
                                   Vec2 size) {
        Node* node = Node::Create(name, &parent);
        auto* rect = node->AddComponent<RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return rect;
    }

    // An image with a button on it; `clicks` counts its clicks.
    static Button* MakeButton(const std::string& name, Node& parent, Vec2 position, Vec2 size,
                              int* clicks) {
        RectTransform* rect = MakeRect(name, parent, position, size);
        rect->GetNode().AddComponent<UiImage>();
        auto* button = rect->GetNode().AddComponent<Button>();
        if (clicks) {
            button->AddListener([clicks] { ++*clicks; });
        }
        return button;
    }

    void Frame() { engine.RunFrame(kDt); }
    // Each pointer step is one frame, as real input arrives.
    void Press(Vec2 p) {
        input.GetInput().InjectPointer(p, true);
        Frame();
    }
    void MoveTo(Vec2 p) {
        input.GetInput().InjectPointerMove(p);
        Frame();
    }
    void Release(Vec2 p) {
        input.GetInput().InjectPointer(p, false);
        Frame();
    }
    void TapAt(Vec2 p) {
        ui::TapAt(p);
        Frame();
    }

    Engine engine;
    InputSystem input;
    UISystem ui;
};

}  // namespace uitest
