// The skeleton component: plays animations on its skeleton and draws it at its node.
#include "engine/internal/anim_curve.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/skeleton.h"
#include "engine/time.h"

namespace engine {
namespace {
// CurrentAnimation hands out a reference, so its "nothing is playing" answer has to be a string
// that outlives the call.
const std::string kNoAnimation;
}

// Copies the settings but not the playback. The copy gets its own pose over the same data, and
// Rebuild then starts it from the initial skin and animation at time 0, even when the other one is
// halfway through a different clip.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Cloneable(other),
      skeleton_(other.skeleton_.Data()),
      texture_(other.texture_),
      initialSkin_(other.initialSkin_),
      initialAnimation_(other.initialAnimation_),
      initialLoop_(other.initialLoop_),
      timeScale_(other.timeScale_),
      color_(other.color_) {
    Rebuild();
}

void SkeletonAnimation::SetData(std::shared_ptr<const SkeletonData> data) {
    skeleton_ = engine::Skeleton(std::move(data));
    Rebuild();
}

// Only stores the choice: whatever plays now goes on until the next Rebuild reads it.
void SkeletonAnimation::SetInitialAnimation(std::string animation, bool loop) {
    initialAnimation_ = std::move(animation);
    initialLoop_ = loop;
}

// The index is dropped first, because after SetData it would still count into the previous data's
// animation list. The skin goes on before Play, since Play poses at once. The last Pose covers the
// cases where nothing started: no initial animation, or a name the data lacks.
void SkeletonAnimation::Rebuild() {
    current_ = -1;
    time_ = 0;
    if (!skeleton_.Data()) {
        return;
    }
    if (!initialSkin_.empty()) {
        skeleton_.SetSkin(initialSkin_);
    }
    if (!initialAnimation_.empty()) {
        Play(initialAnimation_, initialLoop_);
    }
    Pose();
}

// An unknown name is logged and leaves the current clip, its time and its loop flag untouched.
bool SkeletonAnimation::Play(std::string_view animation, bool loop) {
    const SkeletonData* data = skeleton_.Data().get();
    const SkeletonAnimationData* found = data ? data->FindAnimation(animation) : nullptr;
    if (!found) {
        log::Error(Format("Skeleton '{0}': no animation named '{1}' to play",
                          data ? data->name : "(no data)", animation));
        return false;
    }
    // The found entry lies inside the animations vector, so the pointer difference is its index:
    // the third entry gives 2.
    current_ = static_cast<int>(found - data->animations.data());
    loop_ = loop;
    time_ = 0;
    Pose();
    return true;
}

const SkeletonAnimationData* SkeletonAnimation::CurrentData() const {
    return current_ < 0 ? nullptr
                        : &skeleton_.Data()->animations[static_cast<std::size_t>(current_)];
}

const std::string& SkeletonAnimation::CurrentAnimation() const {
    const SkeletonAnimationData* current = CurrentData();
    return current ? current->name : kNoAnimation;
}

// Advance never clamps the time, so a 1.5 second clip played once is complete at 1.5 and stays so
// at 1.6. A looping clip never completes.
bool SkeletonAnimation::IsComplete() const {
    const SkeletonAnimationData* current = CurrentData();
    return current && !loop_ && time_ >= current->duration;
}

float SkeletonAnimation::Duration(std::string_view animation) const {
    const SkeletonData* data = skeleton_.Data().get();
    if (const SkeletonAnimationData* found = data ? data->FindAnimation(animation) : nullptr) {
        return found->duration;
    }
    log::Error(Format("Skeleton '{0}': no animation named '{1}'", data ? data->name : "(no data)",
                      animation));
    return 0;
}

void SkeletonAnimation::Advance(float seconds) {
    if (!CurrentData()) {
        return;
    }
    // With a time scale of 0.5, a step of 0.1 seconds moves the clip by 0.05. The sum stays
    // unwrapped here; Pose fits it to the clip.
    time_ += static_cast<double>(seconds) * timeScale_;
    Pose();
}

void SkeletonAnimation::Update() {
    Advance(time::Delta());
}

void SkeletonAnimation::Pose() {
    if (!skeleton_.Data()) {
        return;
    }
    // Either branch changes the bones' local pose, so the world transforms must be updated after
    // it; Render reads them through BoneWorld.
    if (const SkeletonAnimationData* current = CurrentData()) {
        skeleton_.Apply(*current, internal::ClipTime(time_, current->duration, loop_));
    } else {
        skeleton_.SetToSetupPose();
    }
    skeleton_.UpdateWorldTransforms();
}

void SkeletonAnimation::Render(RenderContext& context) {
    if (!skeleton_.Data() || color_.a <= 0) {
        return;
    }
    const SkeletonData& data = *skeleton_.Data();
    const Affine nodeWorld = GetNode().LocalToWorld();
    vertices_.clear();
    indices_.clear();
    for (int slot = 0; slot < skeleton_.SlotCount(); ++slot) {
        const AttachmentData* attachment = skeleton_.VisibleAttachment(slot);
        if (!attachment) {
            continue;
        }
        const SlotData& slotData = data.slots[static_cast<std::size_t>(slot)];
        const Color color = color_ * slotData.color * attachment->color;
        if (color.a <= 0) {
            continue;
        }
        const Affine toWorld = nodeWorld * skeleton_.BoneWorld(slotData.bone);
        // Attachment indices count from the attachment's own first vertex, but all parts share one
        // buffer. If 4 vertices are already there, a quad's 0, 1, 2 become 4, 5, 6. The offset has
        // to be taken before this part's vertices go in.
        const int first = static_cast<int>(vertices_.size());
        for (std::size_t i = 0; i < attachment->positions.size(); ++i) {
            const Vec2 p = attachment->positions[i];
            const Vec3 world = toWorld.TransformPoint({p.x, p.y, 0});
            vertices_.push_back({{world.x, world.y}, attachment->uvs[i], color});
        }
        for (int index : attachment->indices) {
            indices_.push_back(first + index);
        }
    }
    // One call for the whole character: every part comes from the same texture, and the
    // triangles keep the slots' draw order.
    if (!indices_.empty()) {
        context.DrawTriangles(texture_.get(), vertices_, indices_);
    }
}

}  // namespace engine
