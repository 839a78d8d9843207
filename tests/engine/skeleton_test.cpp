// Skeleton: bone world placements, skins and their drawn triangles, animations, copies, the
// animator driving the skeleton, and skeleton documents that must be refused.
#include "engine/skeleton.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// Placements pass through float rotations and products, so they are compared with a tolerance.
// Angles in degrees get a wider one where they are checked.
constexpr float kEps = 1e-4f;

// Records what a camera would be asked to draw.
class RecordingContext : public RenderContext {
public:
    // Holds copies of the vertices and indices, because the spans handed to DrawTriangles own
    // nothing and the tests read the data after Render has returned.
    struct Triangles {
        const Texture* texture;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
    };
    void DrawSprite(const Sprite&, const Affine&, Color, bool) override { ++sprites; }
    void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override {
        calls.push_back(
            {texture, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}});
    }
    std::vector<Triangles> calls;
    int sprites = 0;
};

// Stands in where a test needs a texture to recognise by its address. Its size agrees with the 256
// x 256 atlas in kCharacter.
class FakeTexture : public Texture {
public:
    int Width() const override { return 256; }
    int Height() const override { return 256; }
};

// The round creature: a shadow and eyes that every skin shares, a body whose colour and an
// accessory (a hat, glasses) that each skin brings. The glasses are a mesh.
const char* const kCharacter = R"({
  "name": "character",
  "atlas": {"width": 256, "height": 256},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 0.5},
    {"name": "head", "parent": "body", "y": 0.4}
  ],
  "slots": [
    {"name": "shadow", "bone": "root", "attachment": "shadow", "color": "#00000066"},
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "eyes", "bone": "head", "attachment": "eyes_open"},
    {"name": "accessory", "bone": "head", "attachment": "accessory"}
  ],
  "skins": {
    "default": {
      "shadow": {"shadow": {"region": [0, 0, 64, 16], "width": 1, "height": 0.25}},
      "eyes": {"eyes_open": {"region": [128, 0, 64, 32], "width": 0.6, "height": 0.3},
               "eyes_closed": {"region": [128, 32, 64, 32], "width": 0.6, "height": 0.3}}
    },
    "s01": {
      "body": {"body": {"region": [0, 32, 128, 128], "width": 1.2, "height": 1.2, "color": "#F7A8C8"}},
      "accessory": {"accessory": {"region": [192, 0, 64, 64], "width": 0.7, "height": 0.7, "y": 0.45}}
    },
    "s02": {
      "body": {"body": {"region": [0, 32, 128, 128], "width": 1.2, "height": 1.2, "color": "#8FD3F4"}},
      "accessory": {"accessory": {"type": "mesh", "y": 0.05,
        "vertices": [[-0.4, -0.1], [0.4, -0.1], [0.4, 0.1], [-0.4, 0.1]],
        "uvs": [[192, 96], [256, 96], [256, 64], [192, 64]],
        "triangles": [0, 1, 2, 0, 2, 3]}}
    }
  },
  "animations": {
    "idle": {"duration": 1.2,
             "bones": {"body": {"scale": [[0, 1, 1], [0.6, 1.04, 0.96], [1.2, 1, 1]]}},
             "slots": {"eyes": {"attachment": [[0, "eyes_open"], [1, "eyes_closed"], [1.1, "eyes_open"]]}}},
    "hop": {"bones": {"body": {"translate": [[0, 0, 0], [0.15, 0, 0.4], [0.3, 0, 0]]},
                      "head": {"rotate": [[0, 0], [0.15, -10], [0.3, 0]]}}},
    "hop_long": {"bones": {"body": {"translate": [[0, 0, 0], [0.2, 0, 0.7], [0.4, 0, 0]]}}},
    "land": {"bones": {"body": {"scale": [[0, 1.15, 0.85], [0.2, 1, 1]]}},
             "slots": {"eyes": {"attachment": [[0, "eyes_closed"], [0.1, "eyes_open"]]}}}
  }
})";

// Vertices per slot in draw order: shadow, body, eyes, accessory (four each).
enum Part { kShadow = 0, kBody = 4, kEyes = 8, kAccessory = 12 };

// Loads the document on first use and hands the same immutable data to every later caller, so
// tests share it and must keep their own state in the skeletons they build from it.
std::shared_ptr<const SkeletonData> Character() {
    static const auto data = [] {
        // Captures the loader's error so that a refused document explains itself in the test
        // output instead of leaving just a null pointer.
        LogCapture log;
        auto loaded = LoadSkeletonData(kCharacter, "character.json");
        EXPECT_TRUE(loaded) << (log.Entries().empty() ? "" : log.Entries()[0].message);
        return loaded;
    }();
    return data;
}

// Renders the component straight into a recorder, without a camera or a frame, and returns the
// single draw call. It reports a failure when nothing is drawn, so a test that expects an empty
// picture has to call Render itself.
RecordingContext::Triangles Draw(SkeletonAnimation& skeleton) {
    RecordingContext context;
    skeleton.Render(context);
    EXPECT_EQ(context.calls.size(), 1u) << "the whole character in one call";
    // The empty result keeps a failed expectation from indexing an empty list.
    return context.calls.empty() ? RecordingContext::Triangles{} : context.calls[0];
}

// Compares the four vertices that start at the given offset. Equality is exact because both
// drawings come from the same inputs through the same arithmetic. Both lists must reach at least
// four vertices past the offset, which callers make sure of by checking the size first.
void ExpectSamePart(const RecordingContext::Triangles& a, const RecordingContext::Triangles& b,
                    int first, const char* what) {
    for (int i = first; i < first + 4; ++i) {
        const Vertex& x = a.vertices[static_cast<std::size_t>(i)];
        const Vertex& y = b.vertices[static_cast<std::size_t>(i)];
        EXPECT_EQ(x.position, y.position) << what << " vertex " << i;
        EXPECT_EQ(x.uv, y.uv) << what << " vertex " << i;
        EXPECT_EQ(x.color, y.color) << what << " vertex " << i;
    }
}

void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
}

class SkeletonTest : public ::testing::Test {
protected:
    // The skin name goes in before the data so that it is known when the data arrives. A skeleton
    // that already has its data is dressed through Skeleton().SetSkin instead.
    SkeletonAnimation* AddCharacter(Node* on, const std::string& skin) {
        auto* skeleton = on->AddComponent<SkeletonAnimation>();
        skeleton->SetInitialSkin(skin);
        skeleton->SetData(Character());
        return skeleton;
    }

    // Members are initialised in the order they are declared, so the engine must stay above the
    // node: Node::Create runs while the fixture is being built.
    Engine engine;
    Node* node = Node::Create("Player");
};

TEST_F(SkeletonTest, BoneChainComposesWorldPlacementsAndTheNodePlacesTheDrawing) {
    LogCapture log;
    auto data = LoadSkeletonData(R"({"atlas": {"width": 10, "height": 10},
      "bones": [{"name": "a", "x": 1, "rotation": 90},
                {"name": "b", "parent": "a", "x": 2, "scaleX": 2, "scaleY": 2},
                {"name": "c", "parent": "b", "x": 1, "rotation": -90}],
      "slots": [{"name": "tip", "bone": "c", "attachment": "dot"}],
      "skins": {"default": {"tip": {"dot": {"region": [0, 0, 10, 10], "width": 1, "height": 1}}}}})",
                                 "chain");
    // The streamed message is evaluated only when the assertion fails. After a good load the log
    // has no entry, and at(0) would throw.
    ASSERT_TRUE(data) << log.Entries().at(0).message;
    Skeleton skeleton(data);
    struct Expect {
        int bone;
        Vec2 position;
        float rotation;
        float scale;
    };
    // Each offset is measured in the parent's turned and scaled axes. Bone a sits at (1, 0) and
    // points up, so b's x of 2 leads to (1, 2). Bone b doubles lengths, so c's x of 1 becomes 2
    // upwards, giving (1, 4). Rotations add, 90 - 90 = 0, and scales multiply, 1 * 2 * 1 = 2.
    const Expect setup[] = {{0, {1, 0}, 90, 1}, {1, {1, 2}, 90, 2}, {2, {1, 4}, 0, 2}};
    for (const Expect& e : setup) {
        const Affine& world = skeleton.BoneWorld(e.bone);
        ExpectNear({world.tx, world.ty}, e.position, "bone " + std::to_string(e.bone));
        EXPECT_NEAR(world.RotationDegrees(), e.rotation, 1e-3) << "bone " << e.bone;
        EXPECT_NEAR(world.Scale().x, e.scale, kEps) << "bone " << e.bone;
    }

    // Turning the root carries the whole chain once world placements are refreshed.
    skeleton.LocalPose(0).rotation = 0;
    // Writing to a local pose leaves the world placements as they were, so this call has to come
    // before they are read again.
    skeleton.UpdateWorldTransforms();
    // With a unturned the chain lies along x: 1 + 2 puts b at 3, and c follows 1 * 2 further at 5.
    // Only c's own -90 degrees remain.
    ExpectNear({skeleton.BoneWorld(2).tx, skeleton.BoneWorld(2).ty}, {5, 0}, "c after turning a");
    EXPECT_NEAR(skeleton.BoneWorld(2).RotationDegrees(), -90, 1e-3);

    // Drawn at a node moved right and halved: the dot's bottom-left corner sits on bone c
    // (1, 4) less half the dot at twice the size, then goes through the node's placement.
    node->SetLocalPosition({10, 0, 0});
    node->SetLocalScale({0.5f, 0.5f, 1});
    auto* component = node->AddComponent<SkeletonAnimation>();
    // The component gets the shared data, not the skeleton changed above, so it draws the setup
    // pose in which a is still turned by 90 degrees.
    component->SetData(data);
    const auto drawn = Draw(*component);
    ASSERT_EQ(drawn.vertices.size(), 4u);
    // A region becomes one quad of four corners, cut into two triangles along the diagonal from
    // corner 0 to corner 2.
    EXPECT_EQ(drawn.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // The dot is 1 wide and drawn at twice the size, so it reaches 1 to each side of (1, 4):
    // corners (0, 3) and (2, 5). Halved and moved by 10 these become (10, 1.5) and (11, 2.5).
    ExpectNear(drawn.vertices[0].position, {10, 1.5f}, "bottom left");
    ExpectNear(drawn.vertices[2].position, {11, 2.5f}, "top right");
    // The v coordinate runs downwards from the top of the atlas. The region fills the whole 10 x
    // 10 atlas, so its corners are plain zeros and ones.
    ExpectNear(drawn.vertices[0].uv, {0, 1}, "bottom left shows the region's bottom row");
    ExpectNear(drawn.vertices[2].uv, {1, 0}, "top right shows its top row");
}

TEST_F(SkeletonTest, SetSkinChangesTheSkinPartsAndKeepsTheSharedOnes) {
    SkeletonAnimation* skeleton = AddCharacter(node, "s01");
    FakeTexture texture;
    // The texture is a local variable, so the shared pointer gets a deleter that does nothing; the
    // default one would delete an object on the stack.
    skeleton->SetTexture(std::shared_ptr<Texture>(&texture, [](Texture*) {}));
    const auto pink = Draw(*skeleton);
    // Four visible slots with four vertices each make 16, and two triangles for each of them make
    // 24 indices. The part offsets hold only while all four slots are drawn.
    ASSERT_EQ(pink.vertices.size(), 16u);
    EXPECT_EQ(pink.texture, &texture);
    EXPECT_EQ(pink.indices.size(), 24u);
    // The colour belongs to the skin's attachment. The slot and the component add no tint here, so
    // it arrives unchanged.
    EXPECT_EQ(pink.vertices[kBody].color, Color::FromHex(0xF7A8C8));
    // The hat's region starts at (192, 0) and is 64 high, so its bottom-left pixel corner is (192,
    // 64); divided by 256 that is (0.75, 0.25).
    ExpectNear(pink.vertices[kAccessory].uv, {0.75f, 0.25f}, "the hat's bottom-left corner");

    EXPECT_TRUE(skeleton->Skeleton().SetSkin("s02"));
    EXPECT_EQ(skeleton->Skeleton().SkinName(), "s02");
    const auto blue = Draw(*skeleton);
    ASSERT_EQ(blue.vertices.size(), 16u);
    EXPECT_EQ(blue.vertices[kBody].color, Color::FromHex(0x8FD3F4));
    // Mesh uvs are given in atlas pixels and divided by the atlas size too: (192, 96) / 256 =
    // (0.75, 0.375).
    ExpectNear(blue.vertices[kAccessory].uv, {0.75f, 0.375f}, "the glasses' first vertex");
    // The head bone stands at 0.5 + 0.4 = 0.9. The attachment's own y of 0.05 and the vertex's
    // -0.1 bring the point to 0.85.
    ExpectNear(blue.vertices[kAccessory + 1].position, {0.4f, 0.85f}, "glasses on the head bone");
    ExpectSamePart(pink, blue, kShadow, "shadow");
    ExpectSamePart(pink, blue, kEyes, "eyes");
    // The shadow's black and its alpha of 0x66 come from the slot, not from a skin, and so survive
    // the change of skin.
    EXPECT_EQ(blue.vertices[kShadow].color, Color::FromHex(0x000000, 0x66 / 255.0f));

    // An unknown skin is reported and the character keeps what it wears.
    LogCapture log;
    EXPECT_FALSE(skeleton->Skeleton().SetSkin("s99"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Skeleton 'character': no skin named 's99'; it keeps wearing 's02'"));
    EXPECT_EQ(skeleton->Skeleton().SkinName(), "s02");
    const auto still = Draw(*skeleton);
    // The body and the accessory are compared as well, so a failed SetSkin may not leave the
    // character half changed.
    for (int part : {kShadow, kBody, kEyes, kAccessory}) {
        ExpectSamePart(blue, still, part, "after the unknown skin");
    }
}

TEST_F(SkeletonTest, AnUnknownInitialSkinShowsOnlyTheSharedParts) {
    // The capture has to exist before the character is added, because the unknown skin is reported
    // while that happens.
    LogCapture log;
    SkeletonAnimation* skeleton = AddCharacter(node, "s42");
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "Skeleton 'character': no skin named 's42'; it keeps wearing 'default'"));
    const auto drawn = Draw(*skeleton);
    // The default skin has nothing for the body and accessory slots, and a slot without an
    // attachment adds no vertices. The eyes therefore start at vertex 4 here, and the Part offsets
    // do not apply.
    EXPECT_EQ(drawn.vertices.size(), 8u) << "shadow and eyes";
}

TEST_F(SkeletonTest, AnimationsPoseBonesAndSwitchAttachments) {
    SkeletonAnimation* skeleton = AddCharacter(node, "s01");
    Skeleton& bones = skeleton->Skeleton();
    const int body = bones.FindBone("body"), head = bones.FindBone("head");

    ASSERT_TRUE(skeleton->Play("hop", false));
    // Advance moves the animation without a frame of the engine and refreshes the world placements
    // too, so they can be read right away. 0.15 s is the hop's middle key.
    skeleton->Advance(0.15f);
    // Translation keys are offsets from the setup pose, not positions that replace it.
    EXPECT_NEAR(bones.BoneWorld(body).ty, 0.9f, kEps) << "setup 0.5 plus the hop's 0.4";
    EXPECT_NEAR(bones.BoneWorld(head).RotationDegrees(), -10, 1e-3);
    EXPECT_FALSE(skeleton->IsComplete());
    // The time is now 0.35 s, past the hop's last key at 0.3. The document gives the hop no
    // duration, so its keys decide when it is complete.
    skeleton->Advance(0.2f);
    EXPECT_TRUE(skeleton->IsComplete());
    EXPECT_NEAR(bones.BoneWorld(body).ty, 0.5f, kEps) << "holds the last pose";

    // Playing through the frame clock, looping, with the eyes blinking.
    ASSERT_TRUE(skeleton->Play("idle", true));
    // Draws again on each call, so the result follows the attachment shown at that moment. A uv
    // depends on the region alone, which lets it be compared while the body's scale is changing.
    auto eyes = [&] { return Draw(*skeleton).vertices[kEyes].uv; };
    const Vec2 open = eyes();
    engine.RunFrame(0.6f);
    EXPECT_NEAR(skeleton->AnimationTime(), 0.6f, kEps);
    // 0.6 s falls exactly on the middle key of the body's scale timeline, so no blending between
    // keys enters the expected value.
    EXPECT_NEAR(bones.LocalPose(body).scaleX, 1.04f, kEps);
    // The switch to closed eyes comes at 1 s. Attachments change at their key and do not blend
    // towards it.
    EXPECT_EQ(eyes(), open);
    engine.RunFrame(0.45f);  // 1.05 s
    // Slots are numbered in document order, which makes the eyes slot 2.
    EXPECT_EQ(bones.SlotAttachmentName(2), "eyes_closed");
    // The closed eyes' region is [128, 32, 64, 32], so its bottom-left corner is (128, 64), or
    // (0.5, 0.25) of the atlas.
    ExpectNear(eyes(), {0.5f, 0.25f}, "closed eyes' region, bottom-left corner");
    engine.RunFrame(0.1f);  // 1.15 s: open again
    EXPECT_EQ(eyes(), open);
    engine.RunFrame(1.1f);  // 2.25 s = 1.05 s into the second round
    EXPECT_EQ(bones.SlotAttachmentName(2), "eyes_closed");
    // A looping animation does not count as complete, even after its first round.
    EXPECT_FALSE(skeleton->IsComplete());

    LogCapture log;
    EXPECT_FALSE(skeleton->Play("fly", true));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Skeleton 'character': no animation named 'fly' to play"));
    // A refused Play leaves the running animation in place.
    EXPECT_EQ(skeleton->CurrentAnimation(), "idle");
}

TEST_F(SkeletonTest, ColourAndOpacityTintEveryPart) {
    SkeletonAnimation* skeleton = AddCharacter(node, "s01");
    // The component's colour is multiplied into each part channel by channel, on top of the slot's
    // and the attachment's colours. The body's green is 0.5 * 0xA8 / 255, about 0.33, and the
    // shadow's alpha is 0.5 * 0.4 = 0.2.
    skeleton->SetColor({1, 0.5f, 1, 0.5f});
    const auto drawn = Draw(*skeleton);
    EXPECT_NEAR(drawn.vertices[kBody].color.a, 0.5f, kEps);
    EXPECT_NEAR(drawn.vertices[kBody].color.g, 0.5f * 0xA8 / 255.0f, kEps);
    EXPECT_NEAR(drawn.vertices[kShadow].color.a, 0.5f * 0x66 / 255.0f, kEps);

    skeleton->SetColor({1, 1, 1, 0});
    RecordingContext context;
    // Render is called directly because the Draw helper expects exactly one call, and here there
    // must be none.
    skeleton->Render(context);
    EXPECT_TRUE(context.calls.empty()) << "fully transparent: nothing drawn";
}

TEST_F(SkeletonTest, CopiesShareTheDataAndWearTheirOwnSkins) {
    // The prefab is detached and owned by this test through the unique_ptr, while its clones come
    // back as plain pointers.
    std::unique_ptr<Node> prefab = Node::CreateDetached("role");
    auto* original = prefab->AddComponent<SkeletonAnimation>();
    original->SetInitialSkin("s02");
    original->SetInitialAnimation("idle", true);
    original->SetData(Character());

    Node* first = prefab->Clone();
    Node* second = prefab->Clone();
    auto* a = first->GetComponent<SkeletonAnimation>();
    auto* b = second->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(a && b);
    // Compares pointers: a clone refers to the same data object and does not copy the document's
    // contents.
    EXPECT_EQ(a->Data(), original->Data());
    // No frame has run yet, so a clone must wear its skin and play its animation as soon as it is
    // made.
    EXPECT_EQ(a->Skeleton().SkinName(), "s02");
    EXPECT_EQ(a->CurrentAnimation(), "idle");
    EXPECT_TRUE(a->Looping());

    // The game dresses one model: it records the skin as initial and sets it.
    a->SetInitialSkin("s01");
    // Changing one clone must touch neither its sibling nor the prefab: skin, animation and pose
    // belong to the single skeleton, and only the data is shared.
    a->Skeleton().SetSkin("s01");
    a->Play("hop", false);
    engine.RunFrame(kDt);
    EXPECT_EQ(b->Skeleton().SkinName(), "s02");
    EXPECT_EQ(b->CurrentAnimation(), "idle");
    EXPECT_EQ(original->Skeleton().SkinName(), "s02");
    EXPECT_EQ(first->Clone()->GetComponent<SkeletonAnimation>()->Skeleton().SkinName(), "s01")
        << "a copy wears its source's initial skin";
}

TEST_F(SkeletonTest, AnimatorStatesPlayTheSkeletonsMoves) {
    SkeletonAnimation* skeleton = AddCharacter(node, "s01");
    skeleton->SetInitialAnimation("idle", true);
    LogCapture log;
    // Each state names a move of the skeleton. The "*" transitions can start from any state, so
    // Step alone picks the hop, and going back to 0 leads through the landing to idle.
    auto controller = LoadAnimatorController(R"({"parameters": {"Step": 0},
      "states": [
        {"name": "Idle", "skeletonAnimation": "idle", "skeletonLoop": true},
        {"name": "Hop", "skeletonAnimation": "hop"},
        {"name": "HopLong", "skeletonAnimation": "hop_long"},
        {"name": "Land", "skeletonAnimation": "land"}],
      "transitions": [
        {"from": "*", "to": "Hop", "conditions": [{"parameter": "Step", "mode": "equals", "value": 1}]},
        {"from": "*", "to": "HopLong", "conditions": [{"parameter": "Step", "mode": "equals", "value": 2}]},
        {"from": "Hop", "to": "Land", "conditions": [{"parameter": "Step", "mode": "equals", "value": 0}]},
        {"from": "HopLong", "to": "Land", "conditions": [{"parameter": "Step", "mode": "equals", "value": 0}]},
        {"from": "Land", "to": "Idle", "exitTime": 1}]})",
                                             "character");
    ASSERT_TRUE(controller) << log.Entries().at(0).message;
    auto* animator = node->AddComponent<Animator>(controller);
    // One frame lets the animator enter its first state and start that state's move on the
    // skeleton.
    engine.RunFrame(kDt);
    EXPECT_EQ(skeleton->CurrentAnimation(), "idle");

    animator->SetInteger("Step", 2);
    engine.RunFrame(kDt);
    EXPECT_EQ(skeleton->CurrentAnimation(), "hop_long");
    // HopLong does not mention skeletonLoop, and a state without it plays its move once.
    EXPECT_FALSE(skeleton->Looping());
    // The state takes its length from the skeleton's animation, whose last key is at 0.4 s.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).length, 0.4f) << "the skeleton's move";
    // 24 frames of 1/60 s are the 0.4 s of the hop. Step is still 2 all this time, so reaching the
    // end also shows that the "*" transition does not keep restarting the state it is already in.
    engine.RunFrames(24, kDt);
    EXPECT_GE(animator->GetCurrentStateInfo(0).normalizedTime, 1);

    animator->SetInteger("Step", 0);
    engine.RunFrame(kDt);
    EXPECT_EQ(skeleton->CurrentAnimation(), "land");
    // An exitTime of 1 means the full length of the state, so no parameter is needed to leave the
    // landing: 12 frames are 0.2 s.
    engine.RunFrames(12, kDt);  // the 0.2 s landing
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle");
    EXPECT_EQ(skeleton->CurrentAnimation(), "idle");
    EXPECT_TRUE(skeleton->Looping());
    EXPECT_EQ(log.CountOf(LogLevel::Error), 0u);
}

TEST(SkeletonLoad, MalformedSkeletonsAreRefusedWithOneClearError) {
    // Puts a document together from four JSON fragments around a 16 x 16 atlas, so that a case can
    // replace one fragment and leave the others valid.
    auto doc = [](const std::string& bones, const std::string& slots, const std::string& skins,
                  const std::string& animations) {
        return R"({"atlas": {"width": 16, "height": 16}, "bones": )" + bones + R"(, "slots": )" +
               slots + R"(, "skins": )" + skins + R"(, "animations": )" + animations + "}";
    };
    // These fragments are valid together: one bone, one slot on it and a default skin with the
    // attachment the slot asks for. A case built from them fails only through the piece it
    // replaces.
    const std::string bones = R"([{"name": "root"}])";
    const std::string slots = R"([{"name": "tip", "bone": "root", "attachment": "dot"}])";
    const std::string dot = R"({"region": [0, 0, 8, 8], "width": 1, "height": 1})";
    auto skinWith = [](const std::string& attachment) {
        return R"({"default": {"tip": {"dot": )" + attachment + "}}}";
    };
    const std::string skins = skinWith(dot);
    auto withSkin = [&](const std::string& attachment) {
        return doc(bones, slots, skinWith(attachment), "{}");
    };
    auto withAnimation = [&](const std::string& animation) {
        return doc(bones, slots, skins, R"({"a": )" + animation + "}");
    };
    // This fragment has neither braces nor uvs and triangles. Each mesh case adds its own, to be
    // matched against these three vertices.
    const std::string mesh = R"("type": "mesh", "vertices": [[0, 0], [1, 0], [0, 1]])";
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    // A message names the path of the faulty element and then the fault. Bounds are checked in
    // atlas pixels: the region [8, 8, 16, 4] ends at 8 + 16 = 24, and a uv of 17 lies beyond 16 as
    // well. The deeply nested text must come back as a parse error instead of exhausting the
    // stack.
    const Case cases[] = {
        {"empty", "", "not valid JSON"},
        {"deeply nested", std::string(100000, '['), "not valid JSON"},
        {"a string", R"("skeleton")", "the document: should be an object, found a string"},
        {"no atlas", R"({"bones": [{"name": "root"}]})", "atlas: is missing"},
        {"empty atlas", R"({"atlas": {"width": 0, "height": 16}, "bones": []})",
         "atlas: a size of 0x16 pixels cannot be right"},
        {"no bones", doc("[]", "[]", "{}", "{}"), "bones: a skeleton needs at least one bone"},
        {"parent listed later",
         doc(R"([{"name": "a", "parent": "b"}, {"name": "b"}])", "[]", "{}", "{}"),
         "bones[0].parent: no bone named 'b' listed before it"},
        {"own parent", doc(R"([{"name": "a", "parent": "a"}])", "[]", "{}", "{}"),
         "bones[0].parent: no bone named 'a' listed before it"},
        {"bone twice", doc(R"([{"name": "a"}, {"name": "a"}])", "[]", "{}", "{}"),
         "bones[1].name: the name 'a' is used twice"},
        {"bone position text", doc(R"([{"name": "a", "x": "left"}])", "[]", "{}", "{}"),
         "bones[0].x: should be a number, found a string"},
        {"slot on no bone", doc(bones, R"([{"name": "tip", "bone": "arm"}])", "{}", "{}"),
         "slots[0].bone: no bone named 'arm'"},
        {"bad colour",
         doc(bones, R"([{"name": "tip", "bone": "root", "color": "#GG0000"}])", "{}", "{}"),
         "slots[0].color: '#GG0000' is not a colour"},
        {"setup attachment nobody has", doc(bones, slots, "{}", "{}"),
         "slots[0].attachment: no skin has an attachment 'dot' for slot 'tip'"},
        {"skin for no slot", doc(bones, slots, R"({"s01": {"hat": {}}})", "{}"),
         "skins.s01.hat: no slot named 'hat'"},
        {"region outside the atlas",
         withSkin(R"({"region": [8, 8, 16, 4], "width": 1, "height": 1})"),
         "skins.default.tip.dot.region: reaches outside the 16x16 atlas"},
        {"empty region", withSkin(R"({"region": [0, 0, 0, 4], "width": 1, "height": 1})"),
         "skins.default.tip.dot.region: a region needs a width and height above 0"},
        {"region without size", withSkin(R"({"region": [0, 0, 4, 4], "height": 1})"),
         "skins.default.tip.dot.width: is missing"},
        {"unknown attachment type", withSkin(R"({"type": "sprite"})"),
         "skins.default.tip.dot.type: 'sprite' is not an attachment type"},
        {"mesh index out of range",
         withSkin("{" + mesh + R"(, "uvs": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1, 3]})"),
         "skins.default.tip.dot.triangles[2]: vertex 3 is not one of the 3 vertices"},
        {"mesh uvs missing",
         withSkin("{" + mesh + R"(, "uvs": [[0, 0], [1, 0]], "triangles": [0, 1, 2]})"),
         "skins.default.tip.dot.uvs: has 2 points for 3 vertices"},
        {"mesh half a triangle",
         withSkin("{" + mesh + R"(, "uvs": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1]})"),
         "skins.default.tip.dot.triangles: should list three vertex indices per triangle"},
        {"mesh uv outside",
         withSkin("{" + mesh + R"(, "uvs": [[0, 0], [17, 0], [0, 1]], "triangles": [0, 1, 2]})"),
         "skins.default.tip.dot.uvs[1]: reaches outside the 16x16 atlas"},
        {"animated bone unknown", withAnimation(R"({"bones": {"arm": {"rotate": [[0, 1]]}}})"),
         "animations.a.bones.arm: no bone named 'arm'"},
        {"bone timeline unknown", withAnimation(R"({"bones": {"root": {"shear": [[0, 1]]}}})"),
         "animations.a.bones.root.shear: a bone timeline is rotate, translate or scale"},
        {"translate key short", withAnimation(R"({"bones": {"root": {"translate": [[0, 1]]}}})"),
         "animations.a.bones.root.translate[0]: a key should be [time, x, y]"},
        {"keys out of order",
         withAnimation(R"({"bones": {"root": {"rotate": [[1, 0], [0.5, 1]]}}})"),
         "animations.a.bones.root.rotate[1]: key time 0.5 comes before the previous key's 1"},
        {"empty timeline", withAnimation(R"({"bones": {"root": {"scale": []}}})"),
         "animations.a.bones.root.scale: a timeline needs at least one key"},
        {"switch to nothing known",
         withAnimation(R"({"slots": {"tip": {"attachment": [[0, "nope"]]}}})"),
         "animations.a.slots.tip.attachment[0][1]: no skin has an attachment 'nope' for slot "
         "'tip'"},
        {"slot timeline unknown", withAnimation(R"({"slots": {"tip": {"color": [[0, 1]]}}})"),
         "animations.a.slots.tip.color: a slot timeline is attachment"},
        {"negative duration", withAnimation(R"({"duration": -1})"),
         "animations.a.duration: a duration cannot be negative"},
    };
    for (const Case& c : cases) {
        // A new capture for each case makes the count below belong to that case alone.
        LogCapture log;
        EXPECT_EQ(LoadSkeletonData(c.json, "bad.json"), nullptr) << c.what;
        // Loading stops at one error and does not report what follows from it. The assertion also
        // protects the reads of entry 0 below.
        ASSERT_EQ(log.Entries().size(), 1u) << c.what;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error) << c.what;
        EXPECT_NE(log.Entries()[0].message.find(c.message), std::string::npos)
            << c.what << ": " << log.Entries()[0].message;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the document's name.
        EXPECT_EQ(log.Entries()[0].message.rfind("Skeleton 'bad.json': ", 0), 0u) << c.what;
    }

    // The same document without its faults loads, and hides a slot with a null switch.
    LogCapture log;
    auto good = LoadSkeletonData(
        withAnimation(R"({"slots": {"tip": {"attachment": [[0, null]]}}})"), "good.json");
    ASSERT_TRUE(good) << log.Entries().at(0).message;
    Skeleton skeleton(good);
    // Before an animation is applied the slot shows the attachment named in its setup.
    EXPECT_TRUE(skeleton.VisibleAttachment(0));
    // The pose is applied at time 0, where the null key already holds and takes the setup
    // attachment away.
    skeleton.Apply(*good->FindAnimation("a"), 0);
    EXPECT_FALSE(skeleton.VisibleAttachment(0));
}

}  // namespace
}  // namespace engine
