// Skeleton data lookups and the posed skeleton instance.
#include "engine/skeleton.h"

#include "engine/assert.h"
#include "engine/internal/anim_curve.h"
#include "engine/log.h"

namespace engine {
namespace {

// A linear search where the first of several equal names wins.
template <class Item>
int FindByName(const std::vector<Item>& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// SkinName returns a reference, so it needs a string that outlives the call when there is no data.
const std::string kNoSkin;

}  // namespace

const AttachmentData* SkinData::Find(int slot, std::string_view attachment) const {
    // A skin may list fewer slots than the skeleton has; a slot beyond its list counts as having
    // no attachment.
    if (slot < 0 || slot >= static_cast<int>(slots.size())) {
        return nullptr;
    }
    const auto& byName = slots[static_cast<std::size_t>(slot)];
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = byName.find(attachment);
    return it == byName.end() ? nullptr : &it->second;
}

int SkeletonData::FindBone(std::string_view boneName) const {
    return FindByName(bones, boneName);
}
int SkeletonData::FindSlot(std::string_view slotName) const {
    return FindByName(slots, slotName);
}
int SkeletonData::FindSkin(std::string_view skinName) const {
    return FindByName(skins, skinName);
}

const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view animationName) const {
    const int index = FindByName(animations, animationName);
    // Points into the data's own vector, so it is valid only as long as the data is.
    return index < 0 ? nullptr : &animations[static_cast<std::size_t>(index)];
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data, std::string_view skin)
    : data_(std::move(data)) {
    // Without data the skeleton stays empty, with zero bones and slots, so the loops over them do
    // nothing.
    if (!data_) {
        return;
    }
    pose_.resize(data_->bones.size());
    world_.resize(data_->bones.size());
    slotAttachments_.resize(data_->slots.size());
    SetToSetupPose();
    if (!skin.empty()) {
        SetSkin(skin);
    }
    UpdateWorldTransforms();
}

bool Skeleton::SetSkin(std::string_view name) {
    const int index = data_ ? data_->FindSkin(name) : -1;
    if (index < 0) {
        log::Error(Format("Skeleton '{0}': no skin named '{1}'; it keeps wearing '{2}'",
                          data_ ? data_->name : "(no data)", name, SkinName()));
        return false;
    }
    // Only the index changes. Slots keep their attachment names, which VisibleAttachment looks up
    // in the new skin at the next call.
    skin_ = index;
    return true;
}

const std::string& Skeleton::SkinName() const {
    // The index is in range because skin_ starts at the default skin, which the data must have,
    // and SetSkin stores only an index it found.
    return data_ ? data_->skins[static_cast<std::size_t>(skin_)].name : kNoSkin;
}

// Touches local poses and slots only; world placements stay as they were until
// UpdateWorldTransforms.
void Skeleton::SetToSetupPose() {
    if (!data_) {
        return;
    }
    for (std::size_t i = 0; i < pose_.size(); ++i) {
        const BoneData& bone = data_->bones[i];
        pose_[i] = {bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY};
    }
    for (std::size_t i = 0; i < slotAttachments_.size(); ++i) {
        slotAttachments_[i] = data_->slots[i].attachment;
    }
}

void Skeleton::Apply(const SkeletonAnimationData& animation, float time) {
    // Starting from the setup pose keeps repeated calls from piling up: with a setup rotation of
    // 10 and a sampled 30, each call gives 40, where adding to the last pose would reach 70 on the
    // second.
    SetToSetupPose();
    for (const BoneTimeline& timeline : animation.bones) {
        BonePose& pose = LocalPose(timeline.bone);
        if (!timeline.rotate.empty()) {
            pose.rotation += internal::Sample(timeline.rotate, time);
        }
        if (!timeline.translate.empty()) {
            const Vec2 offset = internal::Sample(timeline.translate, time);
            pose.x += offset.x;
            pose.y += offset.y;
        }
        if (!timeline.scale.empty()) {
            const Vec2 factor = internal::Sample(timeline.scale, time);
            // Scale multiplies the setup value: a setup scale of 2 with a factor of 0.5 gives 1.
            pose.scaleX *= factor.x;
            pose.scaleY *= factor.y;
        }
    }
    for (const SlotTimeline& timeline : animation.slots) {
        // Attachments switch from key to key with nothing in between, so one key is picked by time
        // instead of sampling a curve. The timeline needs at least one key.
        SetAttachment(
            timeline.slot,
            timeline.attachment[internal::KeyAtOrBefore(timeline.attachment, time)].attachment);
    }
}

void Skeleton::UpdateWorldTransforms() {
    for (std::size_t i = 0; i < pose_.size(); ++i) {
        const BonePose& p = pose_[i];
        const Affine local = Affine::FromTrs({p.x, p.y, 0}, p.rotation, {p.scaleX, p.scaleY, 1});
        const int parent = data_->bones[i].parent;
        // The loader only accepts parents listed before their children, so theirs is fresh.
        world_[i] = parent < 0 ? local : world_[static_cast<std::size_t>(parent)] * local;
    }
}

int Skeleton::FindBone(std::string_view name) const {
    return data_ ? data_->FindBone(name) : -1;
}

// The reference allows posing a bone by hand. BoneWorld shows the change only after
// UpdateWorldTransforms, and the next Apply or SetToSetupPose overwrites it.
Skeleton::BonePose& Skeleton::LocalPose(int bone) {
    BH_ASSERT(bone >= 0 && bone < BoneCount(), "bone index out of range");
    return pose_[static_cast<std::size_t>(bone)];
}

const Affine& Skeleton::BoneWorld(int bone) const {
    BH_ASSERT(bone >= 0 && bone < BoneCount(), "bone index out of range");
    return world_[static_cast<std::size_t>(bone)];
}

const std::string& Skeleton::SlotAttachmentName(int slot) const {
    BH_ASSERT(slot >= 0 && slot < SlotCount(), "slot index out of range");
    return slotAttachments_[static_cast<std::size_t>(slot)];
}

// The name is not checked against any skin; one that neither the current nor the default skin has
// makes the slot show nothing.
void Skeleton::SetAttachment(int slot, std::string attachment) {
    BH_ASSERT(slot >= 0 && slot < SlotCount(), "slot index out of range");
    slotAttachments_[static_cast<std::size_t>(slot)] = std::move(attachment);
}

const AttachmentData* Skeleton::VisibleAttachment(int slot) const {
    const std::string& name = SlotAttachmentName(slot);
    // An empty name means the slot is deliberately bare, so the default skin is not consulted.
    if (name.empty()) {
        return nullptr;
    }
    // data_ needs no null test here: without data there are no slots, so no index is in range.
    if (const AttachmentData* own =
            data_->skins[static_cast<std::size_t>(skin_)].Find(slot, name)) {
        return own;
    }
    return data_->skins[SkeletonData::kDefaultSkin].Find(slot, name);
}

}  // namespace engine
