/*
 * Draws images as textured or plain quads, turns pointer events into button clicks, and keeps a
 * scrollbar, its handle and the scrolled content in step. Images build their triangles in a
 * scratch mesh and hand them to the overlay context; a button shows its state by tinting a target
 * graphic. Scrolling runs both ways: a changed bar value moves the content through a listener, and
 * moved content writes its position back to the bar silently, which keeps the two from calling
 * each other forever.
 */
#include "engine/ui_controls.h"

#include <algorithm>

#include "engine/internal/render_gpu_texture.h"
#include "engine/internal/ui_geometry.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/services.h"

namespace engine {
namespace {

// Lets SpriteName return a reference even when there is no sprite.
const std::string kNoName;

void DrawMesh(const UiDrawArgs& args, const Texture* texture, internal::UiMesh& mesh) {
    if (!mesh.indices.empty()) {
        args.context.DrawTriangles(texture, mesh.vertices, mesh.indices);
    }
}

}  // namespace

// --- Image -----------------------------------------------------------------------------

const std::string& UiImage::SpriteName() const {
    return sprite_ ? sprite_->name : kNoName;
}

// A region without area stands for the whole texture. A 100x50 region whose sprite has twice the
// reference pixels per unit comes out as 50x25; a density of zero or less leaves the pixel size
// unscaled.
Vec2 UiImage::NativeSize() const {
    if (!sprite_) {
        return {};
    }
    RectI region = sprite_->region;
    if ((region.w <= 0 || region.h <= 0) && sprite_->texture) {
        region = {0, 0, sprite_->texture->Width(), sprite_->texture->Height()};
    }
    const float scale =
        sprite_->pixelsPerUnit > 0 ? kReferencePixelsPerUnit / sprite_->pixelsPerUnit : 1;
    return {static_cast<float>(region.w) * scale, static_cast<float>(region.h) * scale};
}

void UiImage::SetNativeSize() {
    if (!sprite_) {
        return;
    }
    RectTransform& rect = Rect();
    // The size delta is what the rect has beyond its anchor span; the span stays as it is.
    const Vec2 size = NativeSize();
    // With a parent 720 wide and anchors from 0 to 1 the span is 720, so a native width of 100
    // needs a size delta of -620. With both anchors on one point the span is 0 and the delta is
    // the size itself.
    const UiRect parent = rect.ParentRect();
    const Vec2 span{parent.width * (rect.AnchorMax().x - rect.AnchorMin().x),
                    parent.height * (rect.AnchorMax().y - rect.AnchorMin().y)};
    rect.SetSizeDelta({size.x - span.x, size.y - span.y});
}

// Follows DrawUi's own tests: a fully transparent image draws nothing, and one without a texture
// draws a plain quad.
const Texture* UiImage::ShownTexture(float groupAlpha) const {
    return sprite_ && DrawColor(groupAlpha).a > 0 ? sprite_->texture.get() : nullptr;
}

bool UiImage::PaintsRectOpaque(float groupAlpha) const {
    if (DrawColor(groupAlpha).a < 1) {
        return false;
    }
    if (!sprite_) {
        return true;  // a fill in the colour
    }
    // Simple and sliced images both stretch over the whole rect.
    const Sprite& sprite = *sprite_;
    if (!sprite.texture) {
        return false;
    }
    RectI region = sprite.region;
    if (region.w <= 0 || region.h <= 0) {
        region = {0, 0, sprite.texture->Width(), sprite.texture->Height()};
    }
    return internal::IsOpaqueRegion(sprite.texture.get(), region);
}

void UiImage::DrawUi(const UiDrawArgs& args) {
    const Color color = DrawColor(args.groupAlpha);
    if (color.a <= 0) {
        return;
    }
    internal::UiMesh& mesh = internal::ScratchMesh();
    // The scratch mesh may still hold an earlier graphic's triangles, which would be drawn again
    // with this texture.
    mesh.Clear();
    if (sprite_ && sprite_->texture) {
        internal::AppendSprite(mesh, args.localToDesign, args.rect, *sprite_,
                               type_ == ImageType::Sliced, color);
        DrawMesh(args, sprite_->texture.get(), mesh);
    } else {
        // Without a sprite or its texture the rect is filled with the plain colour.
        internal::AppendQuad(mesh, args.localToDesign, args.rect, {}, color);
        DrawMesh(args, nullptr, mesh);
    }
}

// --- RawImage --------------------------------------------------------------------------

void RawImage::SetNativeSize() {
    if (!texture_) {
        return;
    }
    // One texel per canvas unit, with no pixels-per-unit scaling as sprites have; the anchor span
    // is subtracted as in UiImage.
    RectTransform& rect = Rect();
    const UiRect parent = rect.ParentRect();
    const Vec2 span{parent.width * (rect.AnchorMax().x - rect.AnchorMin().x),
                    parent.height * (rect.AnchorMax().y - rect.AnchorMin().y)};
    rect.SetSizeDelta({static_cast<float>(texture_->Width()) - span.x,
                       static_cast<float>(texture_->Height()) - span.y});
}

const Texture* RawImage::ShownTexture(float groupAlpha) const {
    return DrawColor(groupAlpha).a > 0 ? texture_.get() : nullptr;
}

void RawImage::DrawUi(const UiDrawArgs& args) {
    const Color color = DrawColor(args.groupAlpha);
    // Unlike UiImage, a missing texture draws nothing here instead of a coloured fill.
    if (color.a <= 0 || !texture_) {
        return;
    }
    internal::UiMesh& mesh = internal::ScratchMesh();
    mesh.Clear();
    // The uv rect counts up from the picture's bottom; texture coordinates count down.
    const internal::UvBox uv{uvRect_.XMin(), 1 - uvRect_.YMax(), uvRect_.XMax(),
                             1 - uvRect_.YMin()};
    // For the bottom quarter of a picture, uv y from 0 to 0.25, the box runs from 0.75 to 1 in
    // texture coordinates.
    internal::AppendQuad(mesh, args.localToDesign, args.rect, uv, color);
    DrawMesh(args, texture_.get(), mesh);
}

// --- Button ----------------------------------------------------------------------------

Button::Button(const Button& other)
    : Cloneable(other), interactable_(other.interactable_), target_(other.target_) {}

// Returns an id for RemoveListener, or 0 when the listener was empty and nothing was added.
int Button::AddListener(Listener listener) {
    if (!listener) {
        log::Warning(Format("Button '{0}': an empty listener was not added",
                            IsLive() ? GetNode().Name() : std::string("?")));
        return 0;
    }
    // The counter only moves forward, so the id of a removed listener does not come to name a
    // later one.
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::SetInteractable(bool interactable) {
    interactable_ = interactable;
    ShowState();
}

// The button's own flag, its being live and every group that applies to its node must all allow
// it.
bool Button::IsInteractableInHierarchy() const {
    return interactable_ && IsLive() && GroupStateOf(GetNode()).interactable;
}

// An explicitly set graphic wins; when none is set or it no longer exists, the one on the button's
// own node is used.
Graphic* Button::TargetGraphic() const {
    if (Graphic* set = target_.Get()) {
        return set;
    }
    return GetComponent<Graphic>();
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = true;
    ShowState();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    ShowState();
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

// Pointer clicks and calls from code pass the same gate. The result tells whether the click was
// accepted, so it is true even when the button has no listeners.
bool Button::Click() {
    if (!IsInteractableInHierarchy()) {
        return false;
    }
    // Copies: a listener may replace the observer, add or remove listeners, or destroy this
    // button. The listeners stop once the button is gone.
    const ClickObserver observer = Services::Current().Get<ClickObserver>();
    Ref<Button> self(this);
    if (observer.before) {
        observer.before(*this);
    }
    // Because of the snapshot, a listener removed during this click still runs, and one added
    // during it waits for the next click.
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
        if (!self) {
            break;
        }
        entry.fn();
    }
    if (observer.after) {
        // Passes null when a listener has destroyed the button, so the observer must allow for
        // that.
        observer.after(self.Get());
    }
    return true;
}

// The observer lives in the current Services rather than in a button, so it sees the clicks of all
// buttons using those services, and setting a new one replaces the old.
void Button::SetClickObserver(ClickObserver observer) {
    Services::Current().Get<ClickObserver>() = std::move(observer);
}

void Button::ClearClickObserver() {
    Services::Current().Get<ClickObserver>() = {};
}

void Button::OnDisable() {
    // Ends a press in progress, so the button does not still look pressed when it is enabled
    // again.
    pressed_ = false;
    ShowState();
}

void Button::ShowState() {
    Graphic* target = TargetGraphic();
    if (!target) {
        return;
    }
    // The groups above are consulted only while the button is live; otherwise its own flag decides
    // alone. The disabled tint takes precedence over the pressed one.
    const bool interactable = interactable_ && (!IsLive() || GroupStateOf(GetNode()).interactable);
    target->SetStateTint(!interactable ? kDisabledTint : pressed_ ? kPressedTint : Color::White());
}

// --- Scrollbar -------------------------------------------------------------------------

Scrollbar::Scrollbar(const Scrollbar& other)
    : Cloneable(other), size_(other.size_), value_(other.value_), handle_(other.handle_) {}

void Scrollbar::SetSize(float size) {
    size_ = std::clamp(size, 0.0f, 1.0f);
    UpdateHandle();
}

void Scrollbar::SetValue(float value) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    // Listeners hear of real changes only. Comparing after clamping means that pushing past either
    // end, say from 1 to 1.2, notifies nobody.
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    UpdateHandle();
    // The value and handle are already updated when listeners run, and the copy lets them add or
    // remove listeners during the loop.
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
        entry.fn(value_);
    }
}

// For callers that already know the position, as ScrollContent::Refresh does; notifying there
// would send the content's own move back to it.
void Scrollbar::SetValueSilently(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    UpdateHandle();
}

void Scrollbar::SetHandle(RectTransform* handle) {
    handle_ = handle;
    UpdateHandle();
}

int Scrollbar::AddValueListener(std::function<void(float)> listener) {
    if (!listener) {
        return 0;
    }
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Scrollbar::RemoveValueListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Scrollbar::UpdateHandle() {
    RectTransform* handle = handle_.Get();
    if (!handle) {
        return;
    }
    // Bottom to top: the handle covers `size` of the area, its bottom at value * (1 - size).
    const float bottom = value_ * (1 - size_);
    // With size 0.25, value 1 puts the handle at 0.75 to 1, the top of the area, and value 0 at 0
    // to 0.25. Moving anchors instead of positions keeps this right when the area is resized.
    handle->SetAnchors({0, bottom}, {1, bottom + size_});
}

void Scrollbar::OnDrag(const PointerEvent& event) {
    RectTransform* handle = handle_.Get();
    // The handle's parent serves as the sliding area.
    Node* area = handle ? handle->GetNode().Parent() : nullptr;
    const auto* areaRect = area ? area->GetComponent<RectTransform>() : nullptr;
    if (!areaRect) {
        return;
    }
    // The pointer's movement in the sliding area's units; the handle can travel the part of
    // the area it does not cover.
    Vec2 from, to;
    // The previous and current pointer positions are both converted, so the area's scale and
    // rotation are accounted for in the difference.
    if (!ui::DesignPointToLocal(*areaRect, event.position - event.delta, from) ||
        !ui::DesignPointToLocal(*areaRect, event.position, to)) {
        return;
    }
    // An area 400 high with size 0.25 leaves 300 of travel, so dragging up by 30 adds 0.1 to the
    // value. A handle filling the area leaves no travel, and returning then avoids a division by
    // zero.
    const float travel = areaRect->Rect().height * (1 - size_);
    if (travel <= 0) {
        return;
    }
    SetValue(value_ + (to.y - from.y) / travel);
}

// --- ScrollContent ---------------------------------------------------------------------

RectTransform* ScrollContent::Viewport() const {
    if (RectTransform* set = viewport_.Get()) {
        return set;
    }
    return GetComponent<RectTransform>();
}

void ScrollContent::SetVerticalScrollbar(Scrollbar* scrollbar) {
    // Has to come first, while the old registration is still on record. A scroll content that is
    // not live starts listening in OnEnable instead.
    StopListening();
    scrollbar_ = scrollbar;
    if (IsLive()) {
        Listen();
    }
}

void ScrollContent::OnEnable() {
    Listen();
}

void ScrollContent::OnDisable() {
    StopListening();
}

void ScrollContent::RemapReferences(const CloneMap& map) {
    content_ = map.Remap(content_);
    viewport_ = map.Remap(viewport_);
    scrollbar_ = map.Remap(scrollbar_);
}

void ScrollContent::Listen() {
    Scrollbar* bar = scrollbar_.Get();
    // Already listening to this bar: a second registration would move the content twice per change
    // and lose the first id.
    if (!bar || listenedTo_.Get() == bar) {
        return;
    }
    // The listener holds a reference that can turn null, so a bar that outlives this component
    // calls into nothing.
    Ref<ScrollContent> self(this);
    listenerId_ = bar->AddValueListener([self](float value) {
        if (ScrollContent* scroll = self.Get()) {
            scroll->SetVerticalNormalizedPosition(value);
        }
    });
    listenedTo_ = bar;
}

void ScrollContent::StopListening() {
    // Unregisters from the bar that was actually listened to, which need not be the one scrollbar_
    // now names.
    if (Scrollbar* bar = listenedTo_.Get()) {
        bar->RemoveValueListener(listenerId_);
    }
    listenedTo_.Reset();
    listenerId_ = 0;
}

// Gives the vertical extents of content and viewport in the viewport's space, where they can be
// compared directly. Returns false, with `span` untouched, when either is missing.
bool ScrollContent::Measure(Span& span) const {
    RectTransform* content = content_.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport) {
        return false;
    }
    const UiRect view = viewport->Rect();
    const auto corners = content->GetWorldCorners();
    const Affine toView = viewport->GetNode().WorldToLocal();
    float top = toView.TransformPoint(corners[0]).y, bottom = top;
    // Takes the extremes over the corners, so rotated or flipped content still gets a proper top
    // and bottom.
    for (const Vec3& c : corners) {
        const float y = toView.TransformPoint(c).y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
    }
    span = {top, bottom, view.YMax(), view.YMin()};
    return true;
}

// Expects a viewport to exist; callers establish that through Measure or their own check before
// coming here.
void ScrollContent::MoveContent(float dy) {
    RectTransform* content = content_.Get();
    if (!content || dy == 0) {
        return;
    }
    // A step in the viewport's space, as a step in the space of the content's parent.
    const Node& view = Viewport()->GetNode();
    const Node* parent = content->GetNode().Parent();
    const Affine viewToParent = (parent ? parent->WorldToLocal() : Affine{}) * view.LocalToWorld();
    // Subtracting two transformed points cancels the translation and leaves only the step, turned
    // and scaled for the parent.
    const Vec3 a = viewToParent.TransformPoint({0, 0, 0});
    const Vec3 b = viewToParent.TransformPoint({0, dy, 0});
    content->SetAnchoredPosition(content->AnchoredPosition() + Vec2{b.x - a.x, b.y - a.y});
}

// 1 is the top and 0 the bottom. With content 1000 high in a view of 400, 600 is hidden; a content
// top 150 above the view's top gives 1 - 150 / 600 = 0.75. Content that fits counts as being at
// the top.
float ScrollContent::VerticalNormalizedPosition() const {
    Span s;
    if (!Measure(s)) {
        return 1;
    }
    const float hidden = (s.contentTop - s.contentBottom) - (s.viewTop - s.viewBottom);
    if (hidden <= 0) {
        return 1;
    }
    return std::clamp(1 - (s.contentTop - s.viewTop) / hidden, 0.0f, 1.0f);
}

void ScrollContent::SetVerticalNormalizedPosition(float position) {
    Span s;
    if (!Measure(s)) {
        return;
    }
    const float hidden = (s.contentTop - s.contentBottom) - (s.viewTop - s.viewBottom);
    // The inverse of VerticalNormalizedPosition: 0.75 with 600 hidden puts the content's top 150
    // above the view's top. Content shorter than the view has nothing hidden and is aligned to the
    // top.
    const float wantedTop =
        s.viewTop + std::max(hidden, 0.0f) * (1 - std::clamp(position, 0.0f, 1.0f));
    MoveContent(wantedTop - s.contentTop);
    Refresh();
}

void ScrollContent::OnDrag(const PointerEvent& event) {
    RectTransform* viewport = Viewport();
    if (!viewport || !content_) {
        return;
    }
    Vec2 from, to;
    if (!ui::DesignPointToLocal(*viewport, event.position - event.delta, from) ||
        !ui::DesignPointToLocal(*viewport, event.position, to)) {
        return;
    }
    // The content follows the pointer one to one in the viewport's space; Refresh then pulls it
    // back if it went past an end.
    MoveContent(to.y - from.y);
    Refresh();
}

void ScrollContent::Refresh() {
    Span s;
    if (!Measure(s)) {
        return;
    }
    const float contentHeight = s.contentTop - s.contentBottom;
    const float viewHeight = s.viewTop - s.viewBottom;
    float dy = 0;
    // Content that fits is pinned to the top, wherever it was dragged. This case is tested first
    // because short content could never close the gap below as well.
    if (contentHeight <= viewHeight || s.contentTop < s.viewTop) {
        dy = s.viewTop - s.contentTop;  // no gap above
    } else if (s.contentBottom > s.viewBottom) {
        // A content bottom 20 above the view's bottom moves the content down by 20.
        dy = s.viewBottom - s.contentBottom;  // no gap below
    }
    if (dy != 0) {
        MoveContent(dy);
    }
    // Updated after the correction, so the bar shows the final position. A view of 400 over
    // content of 1000 gives a handle size of 0.4; content without height gives a full-size handle.
    if (Scrollbar* bar = scrollbar_.Get()) {
        bar->SetSize(contentHeight > 0 ? std::min(1.0f, viewHeight / contentHeight) : 1.0f);
        bar->SetValueSilently(VerticalNormalizedPosition());
    }
}

}  // namespace engine
