// Skeleton: the skinned character. A tree of bones carries slots (the draw order) that show
// attachments: textured quads or small meshes cut from one texture. A skin is a named set of
// attachments per slot ("s01", "s02", ...); the "default" skin holds the parts every skin
// shares, and a slot looks in the current skin first, then in the default one. Animations key
// bone rotation, translation and scale, and switch the attachment a slot shows.
//
// SkeletonData is read from JSON text (docs/skeleton-format.md) and shared by every copy of a
// character; a Skeleton is one posed instance of it; SkeletonAnimation is the component that
// plays animations on a Skeleton and draws it at its node, through RenderContext::DrawTriangles.
//
// Bone poses: an animation's rotation and translation are added to the bone's setup values and
// its scale multiplies them, so the same move suits any setup. World placements are composed
// parent first (the data lists parents before their children) and refreshed every frame.
//
// Limits: one texture per skeleton; no blending between animations (Play switches at once);
// no inverse kinematics, deformation or draw-order keys.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/math.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, or -1 for a root
    float x = 0, y = 0;
    float rotation = 0;  // degrees
    float scaleX = 1, scaleY = 1;
};

// Triangles in the space of the bone the slot hangs on (offset, rotation and size applied).
struct AttachmentData {
    std::string name;
    std::vector<Vec2> positions;
    std::vector<Vec2> uvs;     // 0..1 of the texture, y down
    std::vector<int> indices;  // three per triangle
    Color color;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty: nothing
    Color color;
};

struct SkinData {
    std::string name;
    // Per slot (by index): attachment name -> attachment.
    std::vector<std::map<std::string, AttachmentData, std::less<>>> slots;

    const AttachmentData* Find(int slot, std::string_view attachment) const;
};

struct Vec2Key {
    float time = 0;
    Vec2 value;
};

struct AttachmentKey {
    float time = 0;
    std::string attachment;  // empty: the slot shows nothing
};

struct BoneTimeline {
    int bone = 0;
    std::vector<FloatKey> rotate;    // degrees added to the setup rotation
    std::vector<Vec2Key> translate;  // units added to the setup position
    std::vector<Vec2Key> scale;      // factors of the setup scale
};

struct SlotTimeline {
    int slot = 0;
    std::vector<AttachmentKey> attachment;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;  // seconds
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

struct SkeletonData {
    static constexpr int kDefaultSkin = 0;
    static constexpr std::string_view kDefaultSkinName = "default";

    std::string name;
    int atlasWidth = 1, atlasHeight = 1;  // pixels of the texture the regions are cut from
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkinData> skins;  // [kDefaultSkin] is the default skin, always there
    std::vector<SkeletonAnimationData> animations;

    int FindBone(std::string_view boneName) const;
    int FindSlot(std::string_view slotName) const;
    int FindSkin(std::string_view skinName) const;
    const SkeletonAnimationData* FindAnimation(std::string_view animationName) const;
};

// Reads skeleton data. Bad data is logged as one error naming `sourceName` and the place in the
// document, and gives null.
std::shared_ptr<const SkeletonData> LoadSkeletonData(std::string_view json,
                                                     std::string_view sourceName);

// One posed instance of skeleton data.
class Skeleton {
public:
    struct BonePose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };

    Skeleton() = default;
    // In the setup pose, wearing `skin` (empty: the default skin alone).
    explicit Skeleton(std::shared_ptr<const SkeletonData> data, std::string_view skin = {});

    const std::shared_ptr<const SkeletonData>& Data() const { return data_; }

    // Changes the attachments drawn from now on. An unknown name is logged as an error and the
    // current skin stays; answers whether the skin was set.
    bool SetSkin(std::string_view name);
    const std::string& SkinName() const;

    // Bones and slots back to the data's setup values.
    void SetToSetupPose();
    // Poses bones and slots as `animation` has them `time` seconds in (from the setup pose;
    // bones and slots it does not key keep their setup values).
    void Apply(const SkeletonAnimationData& animation, float time);
    // Composes every bone's world placement (relative to the skeleton's origin).
    void UpdateWorldTransforms();

    int BoneCount() const { return static_cast<int>(pose_.size()); }
    int FindBone(std::string_view name) const;
    BonePose& LocalPose(int bone);
    const Affine& BoneWorld(int bone) const;

    int SlotCount() const { return static_cast<int>(slotAttachments_.size()); }
    const std::string& SlotAttachmentName(int slot) const;
    void SetAttachment(int slot, std::string attachment);
    // What the slot shows with the current skin (then the default one), or null.
    const AttachmentData* VisibleAttachment(int slot) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    int skin_ = SkeletonData::kDefaultSkin;
    std::vector<BonePose> pose_;
    std::vector<Affine> world_;
    std::vector<std::string> slotAttachments_;
};

// Plays a skeleton's animations at its node and draws it there.
class SkeletonAnimation final : public Cloneable<SkeletonAnimation, Renderable> {
public:
    SkeletonAnimation() = default;
    // A copy shares the data and the texture, and starts with a fresh skeleton wearing the
    // initial skin and playing the initial animation.
    SkeletonAnimation(const SkeletonAnimation& other);

    // What to draw: builds a fresh skeleton wearing the initial skin (an unknown one is logged
    // and the default skin alone shows) and starts the initial animation.
    void SetData(std::shared_ptr<const SkeletonData> data);
    const std::shared_ptr<const SkeletonData>& Data() const { return skeleton_.Data(); }
    // The texture the attachments are cut from (null draws them in plain colour).
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }

    // The skin a fresh skeleton starts with (SetData, copies). Setting it does not dress the
    // current skeleton: Skeleton().SetSkin does.
    const std::string& InitialSkin() const { return initialSkin_; }
    void SetInitialSkin(std::string skin) { initialSkin_ = std::move(skin); }
    // The animation a fresh skeleton starts playing (empty: the setup pose).
    void SetInitialAnimation(std::string animation, bool loop);

    engine::Skeleton& Skeleton() { return skeleton_; }
    const engine::Skeleton& Skeleton() const { return skeleton_; }

    // Starts an animation from its beginning; an unknown name is logged and the current one
    // keeps playing. A non-looping animation holds its last pose when done.
    bool Play(std::string_view animation, bool loop);
    const std::string& CurrentAnimation() const;
    bool Looping() const { return loop_; }
    // Seconds played of the current animation.
    float AnimationTime() const { return static_cast<float>(time_); }
    // A non-looping animation has reached its end.
    bool IsComplete() const;
    // Length in seconds of a named animation, or 0 (logged) when there is none.
    float Duration(std::string_view animation) const;
    void SetTimeScale(float scale) { timeScale_ = scale; }

    // Tint and opacity of the whole character.
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    // Advances the current animation by `seconds` and poses the skeleton (Update does this with
    // the frame time).
    void Advance(float seconds);

    void Update() override;
    void Render(RenderContext& context) override;

private:
    void Rebuild();
    void Pose();

    engine::Skeleton skeleton_;
    std::shared_ptr<Texture> texture_;
    std::string initialSkin_;
    std::string initialAnimation_;
    bool initialLoop_ = true;
    const SkeletonAnimationData* CurrentData() const;

    int current_ = -1;  // index into the data's animations, or -1
    bool loop_ = false;
    double time_ = 0;
    float timeScale_ = 1;
    Color color_ = Color::White();
    // Scratch of Render, kept to avoid reallocating each frame.
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
