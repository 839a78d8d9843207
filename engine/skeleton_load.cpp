// Reading skeleton data from JSON (format: docs/skeleton-format.md).
#include <algorithm>
#include <unordered_set>

#include "engine/internal/anim_json.h"
#include "engine/log.h"
#include "engine/skeleton.h"

namespace engine {
namespace {

using internal::Child;
using internal::Fail;
using internal::Index;
using internal::Json;

// Sizes an author can mean; beyond them the document is broken, not big.
constexpr int kMaxAtlasSide = 16384;

// The insert reports false when the name is already in the set. Names must be unique within a list
// because parents, slots and timelines refer to entries by name.
void RequireUnique(std::unordered_set<std::string>& seen, const std::string& name,
                   const std::string& where) {
    if (!seen.insert(name).second) {
        Fail(where, Format("the name '{0}' is used twice", name));
    }
}

// The size check comes before any indexing. Here and throughout the reading code, the lines after
// a Fail call count on it not returning.
Vec2 ReadPoint(const Json& json, const std::string& where) {
    if (!json.is_array() || json.size() != 2) {
        Fail(where, "a point should be [x, y]");
    }
    return {internal::ReadFloat(json[0], Index(where, 0)),
            internal::ReadFloat(json[1], Index(where, 1))};
}

// Bones keep the document's order, and a bone's position in the list is the index that parents,
// slots and timelines store. At least one bone is required, though slots, skins and animations may
// all be left out.
void ReadBones(const Json& json, SkeletonData& data) {
    const Json& bones = internal::RequireArray(internal::Require(json, "bones", ""), "bones");
    if (bones.empty()) {
        Fail("bones", "a skeleton needs at least one bone");
    }
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const std::string at = Index("bones", i);
        const Json& b = internal::RequireObject(bones[i], at);
        BoneData bone;
        bone.name = internal::ReadName(internal::Require(b, "name", at), Child(at, "name"));
        RequireUnique(seen, bone.name, Child(at, "name"));
        if (const Json* parent = internal::Optional(b, "parent")) {
            const std::string name = internal::ReadName(*parent, Child(at, "parent"));
            // The search sees only the bones added so far, so a parent's index is always lower
            // than its child's: the bone at index 3 can only have parent 0, 1 or 2.
            bone.parent = data.FindBone(name);
            if (bone.parent < 0) {
                // Parents first: this also rules out cycles.
                Fail(Child(at, "parent"), Format("no bone named '{0}' listed before it", name));
            }
        }
        bone.x = internal::OptionalFloat(b, "x", at, 0);
        bone.y = internal::OptionalFloat(b, "y", at, 0);
        bone.rotation = internal::OptionalFloat(b, "rotation", at, 0);
        // Scale falls back to 1 rather than 0, so a bone that leaves it out keeps its size instead
        // of collapsing to a point.
        bone.scaleX = internal::OptionalFloat(b, "scaleX", at, 1);
        bone.scaleY = internal::OptionalFloat(b, "scaleY", at, 1);
        // Added last, so a bone that names itself as its parent is not found above and fails.
        data.bones.push_back(std::move(bone));
    }
}

// Needs the bones to be read already, since each slot's bone name is turned into an index here.
// The slots' order matters in turn: it is the order they are drawn in, and skins keep their
// attachments by slot index.
void ReadSlots(const Json& json, SkeletonData& data) {
    const Json* slots = internal::Optional(json, "slots");
    if (!slots) {
        return;
    }
    internal::RequireArray(*slots, "slots");
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < slots->size(); ++i) {
        const std::string at = Index("slots", i);
        const Json& s = internal::RequireObject((*slots)[i], at);
        SlotData slot;
        slot.name = internal::ReadName(internal::Require(s, "name", at), Child(at, "name"));
        RequireUnique(seen, slot.name, Child(at, "name"));
        const std::string bone =
            internal::ReadName(internal::Require(s, "bone", at), Child(at, "bone"));
        slot.bone = data.FindBone(bone);
        if (slot.bone < 0) {
            Fail(Child(at, "bone"), Format("no bone named '{0}'", bone));
        }
        // The name is only stored at this point, as no skin has been read yet to look it up in.
        // ReadSkeleton checks it once the skins are there.
        if (const Json* attachment = internal::Optional(s, "attachment")) {
            slot.attachment = internal::ReadName(*attachment, Child(at, "attachment"));
        }
        if (const Json* color = internal::Optional(s, "color")) {
            slot.color = internal::ReadColor(*color, Child(at, "color"));
        }
        data.slots.push_back(std::move(slot));
    }
}

// Places the attachment's own points (around its centre) on the bone.
void PlaceOnBone(AttachmentData& attachment, const Json& json, const std::string& at) {
    // The offset is worked into the points once, at load, so drawing needs only the bone's
    // transform. With x 10, y 2 and no rotation, a corner at (-4, -3) ends up at (6, -1). The
    // scale is fixed at one: an attachment gets its size from its width and height or from its
    // mesh vertices.
    const Affine placement = Affine::FromTrs(
        {internal::OptionalFloat(json, "x", at, 0), internal::OptionalFloat(json, "y", at, 0), 0},
        internal::OptionalFloat(json, "rotation", at, 0), Vec3::One());
    for (Vec2& p : attachment.positions) {
        const Vec3 placed = placement.TransformPoint({p.x, p.y, 0});
        p = {placed.x, placed.y};
    }
}

// Turns atlas pixels into fractions of the atlas: x 256 in an atlas 1024 wide gives 0.25. The
// divisors cannot be zero, because ReadSkeleton refuses a side below 1 before any attachment is
// read.
Vec2 ToUv(Vec2 pixel, const SkeletonData& data) {
    return {pixel.x / static_cast<float>(data.atlasWidth),
            pixel.y / static_cast<float>(data.atlasHeight)};
}

void RequireInAtlas(Vec2 pixel, const SkeletonData& data, const std::string& where) {
    // The far edges are allowed, because these are positions on the border between pixels and not
    // pixel numbers. In an atlas 512 wide, a region from 448 with width 64 ends at exactly 512,
    // which becomes 1 in ToUv.
    if (pixel.x < 0 || pixel.y < 0 || pixel.x > static_cast<float>(data.atlasWidth) ||
        pixel.y > static_cast<float>(data.atlasHeight)) {
        Fail(where, Format("reaches outside the {0}x{1} atlas", data.atlasWidth, data.atlasHeight));
    }
}

// Builds a four-cornered quad from a rectangle of the atlas. The region says which pixels to show,
// while width and height say how large the quad is on the bone, so the same pixels can be drawn at
// another size.
void ReadRegion(AttachmentData& attachment, const Json& json, const std::string& at,
                const SkeletonData& data) {
    const std::string regionAt = Child(at, "region");
    const Json& region = internal::Require(json, "region", at);
    if (!region.is_array() || region.size() != 4) {
        Fail(regionAt, "a region should be [x, y, width, height] in atlas pixels");
    }
    float r[4];
    for (std::size_t i = 0; i < 4; ++i) {
        r[i] = internal::ReadFloat(region[i], Index(regionAt, i));
    }
    if (r[2] <= 0 || r[3] <= 0) {
        Fail(regionAt, "a region needs a width and height above 0");
    }
    // Two opposite corners are enough to test the whole rectangle, because the width and height
    // were just found to be above 0.
    RequireInAtlas({r[0], r[1]}, data, regionAt);
    RequireInAtlas({r[0] + r[2], r[1] + r[3]}, data, regionAt);
    const float w = internal::ReadFloat(internal::Require(json, "width", at), Child(at, "width"));
    const float h = internal::ReadFloat(internal::Require(json, "height", at), Child(at, "height"));
    // Corners counter-clockwise from the bottom left; the region's top row is the quad's top.
    attachment.positions = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    // Listed in the same corner order as the positions. Pixel y grows downwards in the atlas, so
    // the bottom corners take y plus height. Region [100, 50, 40, 20] in a 200x100 atlas gives
    // (0.5, 0.7) for the bottom left and (0.7, 0.5) for the top right.
    attachment.uvs = {ToUv({r[0], r[1] + r[3]}, data), ToUv({r[0] + r[2], r[1] + r[3]}, data),
                      ToUv({r[0] + r[2], r[1]}, data), ToUv({r[0], r[1]}, data)};
    // Two triangles that share the diagonal from bottom left to top right, both keeping the
    // corners' counter-clockwise order.
    attachment.indices = {0, 1, 2, 0, 2, 3};
}

// Reads a shape whose points, texture positions and triangles are all listed in the document. The
// texture positions are given in atlas pixels, like a region, and become fractions here.
void ReadMesh(AttachmentData& attachment, const Json& json, const std::string& at,
              const SkeletonData& data) {
    const std::string verticesAt = Child(at, "vertices");
    const Json& vertices =
        internal::RequireArray(internal::Require(json, "vertices", at), verticesAt);
    const std::string uvsAt = Child(at, "uvs");
    const Json& uvs = internal::RequireArray(internal::Require(json, "uvs", at), uvsAt);
    const std::string trianglesAt = Child(at, "triangles");
    const Json& triangles =
        internal::RequireArray(internal::Require(json, "triangles", at), trianglesAt);
    if (vertices.size() < 3) {
        Fail(verticesAt, "a mesh needs at least 3 vertices");
    }
    // Both lists are walked with one counter below, so they need the same length: point i of one
    // belongs to vertex i of the other.
    if (uvs.size() != vertices.size()) {
        Fail(uvsAt, Format("has {0} points for {1} vertices", uvs.size(), vertices.size()));
    }
    // Indices come in threes, so 6 make two triangles and 7 are refused. An empty list is refused
    // by name, as 0 would pass the remainder test.
    if (triangles.empty() || triangles.size() % 3 != 0) {
        Fail(trianglesAt, "should list three vertex indices per triangle");
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        attachment.positions.push_back(ReadPoint(vertices[i], Index(verticesAt, i)));
        const Vec2 pixel = ReadPoint(uvs[i], Index(uvsAt, i));
        RequireInAtlas(pixel, data, Index(uvsAt, i));
        attachment.uvs.push_back(ToUv(pixel, data));
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const int index = internal::ReadInt(triangles[i], Index(trianglesAt, i));
        // Render adds the part's offset to these numbers without checking them again. In a mesh of
        // 4 vertices, an index of 4 would reach into the vertices of the next part drawn.
        if (index < 0 || index >= static_cast<int>(vertices.size())) {
            Fail(Index(trianglesAt, i),
                 Format("vertex {0} is not one of the {1} vertices", index, vertices.size()));
        }
        attachment.indices.push_back(index);
    }
}

// Both kinds end up as the same three lists of positions, texture coordinates and indices, so
// drawing does not need to know which kind an attachment was. A new kind has to fill those lists
// too, with its positions still unplaced.
AttachmentData ReadAttachment(const std::string& name, const Json& json, const std::string& at,
                              const SkeletonData& data) {
    internal::RequireObject(json, at);
    AttachmentData attachment;
    attachment.name = name;
    const Json* type = internal::Optional(json, "type");
    // Without a type the attachment counts as a region, so the other fields are then checked by
    // the region's rules.
    const std::string kind = type ? internal::ReadString(*type, Child(at, "type")) : "region";
    if (kind == "region") {
        ReadRegion(attachment, json, at, data);
    } else if (kind == "mesh") {
        ReadMesh(attachment, json, at, data);
    } else {
        Fail(Child(at, "type"), Format("'{0}' is not an attachment type (region, mesh)", kind));
    }
    // Has to follow the branch above, which fills in the positions that this moves. Both kinds
    // accept x, y and rotation this way.
    PlaceOnBone(attachment, json, at);
    if (const Json* color = internal::Optional(json, "color")) {
        attachment.color = internal::ReadColor(*color, Child(at, "color"));
    }
    return attachment;
}

// Must run after ReadSlots: every skin gets one entry per slot, found by the slot's index, so the
// number of slots has to be final.
void ReadSkins(const Json& json, SkeletonData& data) {
    SkinData defaultSkin;
    defaultSkin.name = SkeletonData::kDefaultSkinName;
    defaultSkin.slots.resize(data.slots.size());
    // The default skin is added before the document's skins are looked at. It therefore always
    // exists, at index 0, even if it stays empty.
    data.skins.push_back(std::move(defaultSkin));
    const Json* skins = internal::Optional(json, "skins");
    if (!skins) {
        return;
    }
    internal::RequireObject(*skins, "skins");
    for (const auto& [skinName, skinJson] : skins->items()) {
        const std::string skinAt = Child("skins", skinName);
        if (skinName.empty()) {
            Fail("skins", "a skin needs a name");
        }
        internal::RequireObject(skinJson, skinAt);
        // A skin in the document with the default skin's name is found here and fills the entry
        // made above, instead of becoming a second skin of that name.
        int index = data.FindSkin(skinName);
        if (index < 0) {
            index = static_cast<int>(data.skins.size());
            data.skins.push_back({skinName, {}});
            data.skins.back().slots.resize(data.slots.size());
        }
        // Taken only after the possible push_back, which may move the vector's elements and would
        // leave an earlier reference dangling. Nothing adds a skin while this one is in use.
        SkinData& skin = data.skins[static_cast<std::size_t>(index)];
        for (const auto& [slotName, slotJson] : skinJson.items()) {
            const std::string slotAt = Child(skinAt, slotName);
            const int slot = data.FindSlot(slotName);
            if (slot < 0) {
                Fail(slotAt, Format("no slot named '{0}'", slotName));
            }
            internal::RequireObject(slotJson, slotAt);
            for (const auto& [attachmentName, attachmentJson] : slotJson.items()) {
                if (attachmentName.empty()) {
                    Fail(slotAt, "an attachment needs a name");
                }
                skin.slots[static_cast<std::size_t>(slot)].emplace(
                    attachmentName, ReadAttachment(attachmentName, attachmentJson,
                                                   Child(slotAt, attachmentName), data));
            }
        }
    }
}

// An attachment name some skin offers for the slot, so that a typo fails at load time.
void RequireAttachmentKnown(const SkeletonData& data, int slot, const std::string& name,
                            const std::string& where) {
    // An empty name means the slot starts with nothing shown, so there is nothing to look up.
    if (name.empty()) {
        return;
    }
    // One skin offering the name is enough. The skins need not all have it, so an attachment can
    // belong to a single outfit.
    for (const SkinData& skin : data.skins) {
        if (skin.Find(slot, name)) {
            return;
        }
    }
    Fail(where, Format("no skin has an attachment '{0}' for slot '{1}'", name,
                       data.slots[static_cast<std::size_t>(slot)].name));
}

// Reads one timeline of any key type. Each key is an array of a time followed by valueCount
// values; readValue gets the whole key and picks its values from position 1 on. lastTime is raised
// but never reset here, so a caller can pass the same variable to several timelines.
template <class Key, class ReadValue>
std::vector<Key> ReadKeys(const Json& json, const std::string& at, std::size_t valueCount,
                          ReadValue readValue, float& lastTime) {
    internal::RequireArray(json, at);
    if (json.empty()) {
        Fail(at, "a timeline needs at least one key");
    }
    std::vector<Key> keys;
    float previous = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const std::string keyAt = Index(at, i);
        const Json& key = json[i];
        // The time takes one place of its own: a valueCount of 1 wants arrays of 2, and a
        // valueCount of 2 wants arrays of 3. readValue relies on this check when it indexes the
        // key.
        if (!key.is_array() || key.size() != valueCount + 1) {
            Fail(keyAt, valueCount == 1 ? "a key should be [time, value]"
                                        : "a key should be [time, x, y]");
        }
        const float time = internal::ReadFloat(key[0], Index(keyAt, 0));
        if (time < 0) {
            Fail(Index(keyAt, 0), "a key time cannot be negative");
        }
        // Each time is checked against the one before it, the first against 0.
        internal::RequireAscending(previous, time, keyAt);
        previous = time;
        lastTime = std::max(lastTime, time);
        keys.push_back({time, readValue(key, keyAt)});
    }
    return keys;
}

// Turns bone and slot names into indices while reading, so an unknown name fails the load. That is
// why the bones, slots and skins must be complete before the first animation is read.
SkeletonAnimationData ReadAnimation(const std::string& name, const Json& json,
                                    const std::string& at, const SkeletonData& data) {
    internal::RequireObject(json, at);
    SkeletonAnimationData animation;
    animation.name = name;
    // The latest key time over all of this animation's timelines. If a rotation ends at 0.8 and a
    // slot's last key is at 1.2, it ends up as 1.2, whichever was read first.
    float lastKey = 0;
    auto vec2 = [](const Json& key, const std::string& keyAt) {
        return Vec2{internal::ReadFloat(key[1], Index(keyAt, 1)),
                    internal::ReadFloat(key[2], Index(keyAt, 2))};
    };
    auto number = [](const Json& key, const std::string& keyAt) {
        return internal::ReadFloat(key[1], Index(keyAt, 1));
    };
    if (const Json* bones = internal::Optional(json, "bones")) {
        const std::string bonesAt = Child(at, "bones");
        internal::RequireObject(*bones, bonesAt);
        for (const auto& [boneName, timelines] : bones->items()) {
            const std::string boneAt = Child(bonesAt, boneName);
            BoneTimeline timeline;
            timeline.bone = data.FindBone(boneName);
            if (timeline.bone < 0) {
                Fail(boneAt, Format("no bone named '{0}'", boneName));
            }
            internal::RequireObject(timelines, boneAt);
            // A kind that the document leaves out keeps its empty key list. Only a kind that is
            // present must have at least one key.
            for (const auto& [kind, keys] : timelines.items()) {
                const std::string keysAt = Child(boneAt, kind);
                if (kind == "rotate") {
                    timeline.rotate = ReadKeys<FloatKey>(keys, keysAt, 1, number, lastKey);
                } else if (kind == "translate") {
                    timeline.translate = ReadKeys<Vec2Key>(keys, keysAt, 2, vec2, lastKey);
                } else if (kind == "scale") {
                    timeline.scale = ReadKeys<Vec2Key>(keys, keysAt, 2, vec2, lastKey);
                } else {
                    Fail(keysAt, "a bone timeline is rotate, translate or scale");
                }
            }
            animation.bones.push_back(std::move(timeline));
        }
    }
    if (const Json* slots = internal::Optional(json, "slots")) {
        const std::string slotsAt = Child(at, "slots");
        internal::RequireObject(*slots, slotsAt);
        for (const auto& [slotName, timelines] : slots->items()) {
            const std::string slotAt = Child(slotsAt, slotName);
            SlotTimeline timeline;
            timeline.slot = data.FindSlot(slotName);
            if (timeline.slot < 0) {
                Fail(slotAt, Format("no slot named '{0}'", slotName));
            }
            internal::RequireObject(timelines, slotAt);
            const std::string keysAt = Child(slotAt, "attachment");
            // This loop reads nothing; it only refuses kinds other than attachment, which would
            // otherwise go unnoticed. If the object is empty the loop passes, and the Require
            // below reports the gap.
            for (const auto& [kind, keys] : timelines.items()) {
                if (kind != "attachment") {
                    Fail(Child(slotAt, kind), "a slot timeline is attachment");
                }
            }
            // A null value becomes an empty name, meaning that the slot shows nothing from that
            // key on. Other names are checked against the skins like a slot's starting attachment.
            // The lambda refers to timeline, so it must be used before timeline is moved into the
            // list.
            auto attachment = [&](const Json& key, const std::string& keyAt) {
                if (key[1].is_null()) {
                    return std::string();
                }
                std::string named = internal::ReadName(key[1], Index(keyAt, 1));
                RequireAttachmentKnown(data, timeline.slot, named, Index(keyAt, 1));
                return named;
            };
            timeline.attachment = ReadKeys<AttachmentKey>(
                internal::Require(timelines, "attachment", slotAt), keysAt, 1, attachment, lastKey);
            animation.slots.push_back(std::move(timeline));
        }
    }
    // Without a duration the animation ends at its last key, or at 0 if it has no keys. A given
    // value replaces that: with the last key at 1.2 and a duration of 2, the clip runs 0.8 seconds
    // past its last key.
    animation.duration = internal::OptionalFloat(json, "duration", at, lastKey);
    if (animation.duration < 0) {
        Fail(Child(at, "duration"), "a duration cannot be negative");
    }
    return animation;
}

// The order of the steps follows what each one looks up: attachments need the atlas size, slots
// need bones, skins need slots, and animations need all three. Changing it would make valid names
// fail as unknown.
SkeletonData ReadSkeleton(const Json& json, std::string_view sourceName) {
    internal::RequireObject(json, "");
    SkeletonData data;
    const Json* name = internal::Optional(json, "name");
    // The source name stands in for a missing name, so messages about this skeleton can still say
    // which one they mean.
    data.name = name ? internal::ReadName(*name, "name") : std::string(sourceName);

    const Json& atlas = internal::RequireObject(internal::Require(json, "atlas", ""), "atlas");
    data.atlasWidth = internal::ReadInt(internal::Require(atlas, "width", "atlas"), "atlas.width");
    data.atlasHeight =
        internal::ReadInt(internal::Require(atlas, "height", "atlas"), "atlas.height");
    // Checked before anything divides by these sizes or compares a pixel with them.
    if (data.atlasWidth < 1 || data.atlasHeight < 1 || data.atlasWidth > kMaxAtlasSide ||
        data.atlasHeight > kMaxAtlasSide) {
        Fail("atlas",
             Format("a size of {0}x{1} pixels cannot be right", data.atlasWidth, data.atlasHeight));
    }

    ReadBones(json, data);
    ReadSlots(json, data);
    ReadSkins(json, data);
    // Left until now because a slot's starting attachment may come from any skin.
    for (std::size_t i = 0; i < data.slots.size(); ++i) {
        RequireAttachmentKnown(data, static_cast<int>(i), data.slots[i].attachment,
                               Child(Index("slots", i), "attachment"));
    }
    if (const Json* animations = internal::Optional(json, "animations")) {
        internal::RequireObject(*animations, "animations");
        for (const auto& [animationName, animation] : animations->items()) {
            if (animationName.empty()) {
                Fail("animations", "an animation needs a name");
            }
            data.animations.push_back(
                ReadAnimation(animationName, animation, Child("animations", animationName), data));
        }
    }
    return data;
}

}  // namespace

// The result is const because components share it: copying a SkeletonAnimation passes the same
// data on. The lambda captures sourceName by reference, so it is valid only during this call.
std::shared_ptr<const SkeletonData> LoadSkeletonData(std::string_view json,
                                                     std::string_view sourceName) {
    return internal::ReadDocumentLogged<SkeletonData>(
        json, "Skeleton", sourceName,
        [&](const internal::Json& document) { return ReadSkeleton(document, sourceName); });
}

}  // namespace engine
