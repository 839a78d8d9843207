// UI controls: images (UiImage, named apart from engine::Image, the pixels in memory: sprites,
// plain colour, nine-slice panels), raw images (any texture, a render texture included),
// buttons, and vertical scroll content with its scrollbar. Texts
// live in engine/ui_text.h; canvases, groups and the Graphic base in engine/ui_canvas.h.
//
// Sizes: a sprite's native size in canvas units is its pixel size scaled by
// kReferencePixelsPerUnit / the sprite's pixels per unit (a 100 ppu sprite is as many canvas
// units as it has pixels); nine-slice borders scale the same way, and shrink together when the
// rect is smaller than the two borders.
//
// Button: clicks when a press that began on it is released over it (engine/ui_events.h) while
// it and every canvas group above it are interactable; listeners run in the order added. A
// button tints its target graphic while pressed or not interactable. Click() is the same click
// from code (a key that stands for the button). One click observer per service home hears
// every click of every button, just before and just after its listeners (the game's button
// sounds are played there).
//
// Scroll content: a vertical drag moves the content rect within the viewport rect, clamped so
// that no gap opens at either end (content shorter than the viewport stays at its top). A
// linked scrollbar shows the visible share as its size and the position as its value, and
// dragging the bar scrolls the content.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/ui_canvas.h"
#include "engine/ui_events.h"

namespace engine {

inline constexpr float kReferencePixelsPerUnit = 100;

enum class ImageType { Simple, Sliced };

class UiImage final : public Cloneable<UiImage, Graphic> {
public:
    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    // The sprite's name, "" without one (scene dumps show it).
    const std::string& SpriteName() const;
    // Sliced draws a sprite with borders as nine slices; sprites without borders draw simple.
    ImageType Type() const { return type_; }
    void SetType(ImageType type) { type_ = type; }

    // The sprite's size in canvas units (0, 0 without a sprite).
    Vec2 NativeSize() const;
    // Resizes the rect to the native size (its size delta, for rects whose anchors meet).
    void SetNativeSize();

    void DrawUi(const UiDrawArgs& args) override;
    const Texture* ShownTexture(float groupAlpha) const override;
    bool PaintsRectOpaque(float groupAlpha) const override;
    std::string TypeName() const override { return "Image"; }

private:
    std::shared_ptr<const Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
};

class RawImage final : public Cloneable<RawImage, Graphic> {
public:
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    // The part of the texture shown, 0..1 from its bottom-left corner.
    UiRect UvRect() const { return uvRect_; }
    void SetUvRect(UiRect uv) { uvRect_ = uv; }
    // Resizes the rect to the texture's pixel size.
    void SetNativeSize();

    void DrawUi(const UiDrawArgs& args) override;
    const Texture* ShownTexture(float groupAlpha) const override;
    std::string TypeName() const override { return "RawImage"; }

private:
    std::shared_ptr<Texture> texture_;
    UiRect uvRect_{0, 0, 1, 1};
};

class Button final : public Cloneable<Button, PointerHandler> {
public:
    Button() = default;
    // A copy keeps the settings; listeners belong to the code that added them, not to a template.
    Button(const Button& other);

    using Listener = std::function<void()>;
    // Returns an id for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    // Own flag, live, and every canvas group above allows interaction.
    bool IsInteractableInHierarchy() const;

    // The graphic that shows the button's state; the first graphic on its node unless set.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { target_ = graphic; }

    bool IsPressed() const { return pressed_; }

    // Clicks as a released press would: nothing unless interactable in the hierarchy; then the
    // observer's before, the listeners, the observer's after. True when the click happened.
    bool Click();

    // Hears every button click of the current service home; an empty part is skipped. `after`
    // gets null when a listener destroyed the button. A new observer replaces the one before;
    // ClearClickObserver removes it.
    struct ClickObserver {
        std::function<void(Button&)> before;
        std::function<void(Button*)> after;
    };
    static void SetClickObserver(ClickObserver observer);
    static void ClearClickObserver();

    bool TakesPress() const override { return true; }
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void LateUpdate() override { ShowState(); }
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override { target_ = map.Remap(target_); }
    std::string TypeName() const override { return "Button"; }

    static constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1};
    static constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

private:
    void ShowState();

    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> target_;
};

class Scrollbar final : public Cloneable<Scrollbar, PointerHandler> {
public:
    Scrollbar() = default;
    Scrollbar(const Scrollbar& other);

    // The share of the sliding area the handle covers, 0..1 (clamped).
    float Size() const { return size_; }
    void SetSize(float size);
    // The handle's position, 0 (bottom) .. 1 (top), clamped; listeners hear changes.
    float Value() const { return value_; }
    void SetValue(float value);
    // Sets the value without telling listeners (the scroll content following its own content).
    void SetValueSilently(float value);

    // The handle rect: a child of the sliding area, laid out by its anchors.
    RectTransform* Handle() const { return handle_.Get(); }
    void SetHandle(RectTransform* handle);

    int AddValueListener(std::function<void(float)> listener);
    void RemoveValueListener(int id);

    bool TakesPress() const override { return true; }
    bool TakesDrag() const override { return true; }
    void OnDrag(const PointerEvent& event) override;
    void RemapReferences(const CloneMap& map) override { handle_ = map.Remap(handle_); }
    std::string TypeName() const override { return "Scrollbar"; }

private:
    void UpdateHandle();

    struct Entry {
        int id;
        std::function<void(float)> fn;
    };
    float size_ = 0.2f;
    float value_ = 0;
    Ref<RectTransform> handle_;
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

class ScrollContent final : public Cloneable<ScrollContent, PointerHandler> {
public:
    // The rect that moves; normally a child of the viewport.
    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* content) { content_ = content; }
    // The visible window; the scroll content's own node unless set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
    Scrollbar* VerticalScrollbar() const { return scrollbar_.Get(); }
    void SetVerticalScrollbar(Scrollbar* scrollbar);

    // 1 with the content's top at the viewport's top, 0 with its bottom at the viewport's bottom.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);

    // Clamps the content into the viewport and updates the scrollbar (LateUpdate does it each
    // frame; call it after changing the content to see the result at once).
    void Refresh();

    bool TakesDrag() const override { return true; }
    void OnDrag(const PointerEvent& event) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Refresh(); }
    void RemapReferences(const CloneMap& map) override;
    std::string TypeName() const override { return "ScrollContent"; }

private:
    struct Span {
        float contentTop = 0, contentBottom = 0, viewTop = 0, viewBottom = 0;
    };
    // Content and viewport edges in the viewport's local space; false without a content.
    bool Measure(Span& span) const;
    // Moves the content by `dy` units of the viewport's local space.
    void MoveContent(float dy);
    void Listen();
    void StopListening();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    Ref<Scrollbar> scrollbar_;
    Ref<Scrollbar> listenedTo_;
    int listenerId_ = 0;
};

}  // namespace engine
