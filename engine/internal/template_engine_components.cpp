// The engine's own components as templates name them, with the fields an author may set. The
// order of each list is the order fields are applied in (see engine/component_registry.h).
#include <cstdint>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/component_registry.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/skeleton.h"
#include "engine/ui.h"

namespace engine {
namespace {

// Colour and raycast target: every graphic has them.
template <class G>
void AddGraphicFields(ComponentType<G>& type) {
    // Both accessors are Graphic's own members, so one template serves each G derived from it. It
    // returns nothing and adds to the caller's variable, so these two fields take the next places
    // in that type's list: an Image is applied as color, raycastTarget, sprite, imageType.
    type.Field("color", &Graphic::SetColor, &Graphic::GetColor)
        .Field("raycastTarget", &Graphic::SetRaycastTarget, &Graphic::RaycastTarget);
}

// Enum names go in ahead of the components whose fields take them: ImageType for Image, TextAnchor
// for Text.
void RegisterUi(ComponentRegistry& r) {
    // The strings are the spelling templates use and stand apart from the C++ names: renaming an
    // enumerator leaves old templates readable, while a new enumerator has no name until it gets a
    // pair here.
    r.AddEnum<ImageType>({{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}});
    r.AddEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                           {"UpperCenter", TextAnchor::UpperCenter},
                           {"UpperRight", TextAnchor::UpperRight},
                           {"MiddleLeft", TextAnchor::MiddleLeft},
                           {"MiddleCenter", TextAnchor::MiddleCenter},
                           {"MiddleRight", TextAnchor::MiddleRight},
                           {"LowerLeft", TextAnchor::LowerLeft},
                           {"LowerCenter", TextAnchor::LowerCenter},
                           {"LowerRight", TextAnchor::LowerRight}});

    // Anchors and pivot are applied before sizeDelta and anchoredPosition, so the last two setters
    // run on a rect whose anchoring is already the authored one.
    r.Add<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::SetAnchorMin, &RectTransform::AnchorMin)
        .Field("anchorMax", &RectTransform::SetAnchorMax, &RectTransform::AnchorMax)
        .Field("pivot", &RectTransform::SetPivot, &RectTransform::Pivot)
        .Field("sizeDelta", &RectTransform::SetSizeDelta, &RectTransform::SizeDelta)
        .Field("anchoredPosition", &RectTransform::SetAnchoredPosition,
               &RectTransform::AnchoredPosition);

    // The camera is given a setter only, so the registry gets no way to read it back; the same
    // holds for the other one-accessor fields below.
    r.Add<Canvas>("Canvas")
        .Field("sortOrder", &Canvas::SetSortOrder, &Canvas::SortOrder)
        .Field("camera", &Canvas::SetCamera);

    // These values act on the whole subtree, through CombineGroups. Alphas multiply on the way
    // down, so 0.5 inside 0.5 gives 0.25, and the two flags are ANDed, so a child cannot switch
    // back on what a parent switched off. With ignoreParentGroups the group's own three values
    // replace the inherited ones.
    r.Add<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::SetAlpha, &CanvasGroup::Alpha)
        .Field("interactable", &CanvasGroup::SetInteractable, &CanvasGroup::Interactable)
        .Field("blocksRaycasts", &CanvasGroup::SetBlocksRaycasts, &CanvasGroup::BlocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::SetIgnoreParentGroups,
               &CanvasGroup::IgnoreParentGroups);

    // No fields: being present and enabled is enough. WalkUiNode then clips the node's children to
    // its design-space bounds, cut with any outer clip, while the node itself is still visited
    // with its parent's clip.
    r.Add<RectMask>("RectMask");

    // Held in a variable because AddGraphicFields returns nothing: the chain stops there and is
    // taken up again on the same object.
    auto image = r.Add<UiImage>("Image");
    AddGraphicFields(image);
    image.Field("sprite", &UiImage::SetSprite)
        .Field("imageType", &UiImage::SetType, &UiImage::Type);

    auto raw = r.Add<RawImage>("RawImage");
    AddGraphicFields(raw);
    // The uvRect setter is wrapped in a lambda because SetUvRect takes one rectangle, while the
    // field is written as four numbers in the order x, y, w, h. It has no getter.
    raw.Field("texture", &RawImage::SetTexture)
        .Field("uvRect", [](RawImage& c, float x, float y, float w, float h) {
            c.SetUvRect({x, y, w, h});
        });

    auto text = r.Add<Text>("Text");
    AddGraphicFields(text);
    // The string comes last, so a template that sets several of these has its font, size,
    // alignment and wrapping in place before SetText runs.
    text.Field("font", &Text::SetFont)
        .Field("fontSize", &Text::SetFontSize, &Text::FontSize)
        .Field("alignment", &Text::SetAlignment, &Text::Alignment)
        .Field("wrap", &Text::SetWrap, &Text::Wrap)
        .Field("bold", &Text::SetBold, &Text::Bold)
        .Field("shadow", &Text::SetShadow)
        .Field("outline", &Text::SetOutline)
        .Field("text", &Text::SetText, &Text::GetText);

    r.Add<Button>("Button")
        .Field("interactable", &Button::SetInteractable, &Button::Interactable)
        .Field("targetGraphic", &Button::SetTargetGraphic);

    // The handle is applied first, so SetSize and SetValue run with it already known.
    r.Add<Scrollbar>("Scrollbar")
        .Field("handle", &Scrollbar::SetHandle)
        .Field("size", &Scrollbar::SetSize, &Scrollbar::Size)
        .Field("value", &Scrollbar::SetValue, &Scrollbar::Value);

    r.Add<ScrollContent>("ScrollContent")
        .Field("content", &ScrollContent::SetContent)
        .Field("viewport", &ScrollContent::SetViewport)
        .Field("verticalScrollbar", &ScrollContent::SetVerticalScrollbar);
}

void RegisterWorld(ComponentRegistry& r) {
    // Like the UI enums, these precede their users: CameraClear for the camera's clearMode,
    // RigidBody2D::Type for bodyType.
    r.AddEnum<CameraClear>(
        {{"SolidColor", CameraClear::SolidColor}, {"Nothing", CameraClear::Nothing}});
    r.AddEnum<RigidBody2D::Type>({{"Dynamic", RigidBody2D::Type::Dynamic},
                                  {"Kinematic", RigidBody2D::Type::Kinematic},
                                  {"Static", RigidBody2D::Type::Static}});

    // The colour is bound directly, as AddGraphicFields names Graphic's members and serves the UI
    // graphics. The sorting order comes from the Renderable base, through the same pair
    // SkeletonAnimation uses.
    r.Add<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::SetSprite)
        .Field("color", &SpriteRenderer::SetColor, &SpriteRenderer::GetColor)
        .Field("flipX", &SpriteRenderer::SetFlipX, &SpriteRenderer::FlipX)
        .Field("sortingOrder", &Renderable::SetSortingOrder, &Renderable::SortingOrder);

    // The culling mask is a bit set of layers; templates write it as an int (-1: every layer).
    r.Add<Camera>("Camera")
        .Field("orthographicSize", &Camera::SetOrthographicSize, &Camera::OrthographicSize)
        .Field(
            "cullingMask",
            [](Camera& c, int mask) { c.SetCullingMask(static_cast<std::uint32_t>(mask)); },
            [](const Camera& c) { return static_cast<int>(c.CullingMask()); })
        .Field("depth", &Camera::SetDepth, &Camera::Depth)
        .Field("clearMode", &Camera::SetClearMode, &Camera::ClearMode)
        .Field("backgroundColor", &Camera::SetBackgroundColor, &Camera::BackgroundColor)
        .Field("main", &Camera::SetMainTagged, &Camera::IsMainTagged);

    // The body type leads the list, so the remaining setters act on a body that already has its
    // authored type.
    r.Add<RigidBody2D>("RigidBody2D")
        .Field("bodyType", &RigidBody2D::SetBodyType, &RigidBody2D::BodyType)
        .Field("simulated", &RigidBody2D::SetSimulated, &RigidBody2D::Simulated)
        .Field("gravityScale", &RigidBody2D::SetGravityScale, &RigidBody2D::GravityScale)
        .Field("freezePositionX", &RigidBody2D::SetFreezePositionX, &RigidBody2D::FreezePositionX)
        .Field("freezeRotation", &RigidBody2D::SetFreezeRotation, &RigidBody2D::FreezeRotation);

    // The attached body comes last, when size, offset, friction and passThrough have been applied.
    r.Add<BoxCollider2D>("BoxCollider2D")
        .Field("size", &BoxCollider2D::SetSize, &BoxCollider2D::Size)
        .Field("offset", &BoxCollider2D::SetOffset, &BoxCollider2D::Offset)
        .Field("friction", &BoxCollider2D::SetFriction, &BoxCollider2D::Friction)
        .Field("passThrough", &BoxCollider2D::SetPassThrough, &BoxCollider2D::PassThrough)
        .Field("attachedBody", &BoxCollider2D::SetAttachedBody);

    r.Add<Animator>("Animator").Field("controller", &Animator::SetController);

    // Skin and first animation before the data: SetData dresses the fresh skeleton with them.
    r.Add<SkeletonAnimation>("SkeletonAnimation")
        .Field("skin", &SkeletonAnimation::SetInitialSkin, &SkeletonAnimation::InitialSkin)
        .Field("animation", &SkeletonAnimation::SetInitialAnimation)
        .Field("texture", &SkeletonAnimation::SetTexture)
        .Field("data", &SkeletonAnimation::SetData)
        .Field("color", &SkeletonAnimation::SetColor, &SkeletonAnimation::GetColor)
        .Field("timeScale", &SkeletonAnimation::SetTimeScale)
        .Field("sortingOrder", &Renderable::SetSortingOrder, &Renderable::SortingOrder);

    // playOnCreation follows clip, loop and volume, so by the time it is set the sound is fully
    // described.
    r.Add<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::SetClip)
        .Field("loop", &AudioSource::SetLoop, &AudioSource::Loop)
        .Field("volume", &AudioSource::SetVolume, &AudioSource::Volume)
        .Field("playOnCreation", &AudioSource::SetPlayOnCreation, &AudioSource::PlayOnCreation);
}

}  // namespace

// The one function here visible to other sources. A registry knows these names only after this
// call, so it has to come before any template using them is read with that registry.
void RegisterEngineComponents(ComponentRegistry& registry) {
    // Each half registers the enums its own fields use, so neither relies on enum names from the
    // other.
    RegisterUi(registry);
    RegisterWorld(registry);
}

}  // namespace engine
