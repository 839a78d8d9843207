/*
 * Checks the reading of JSON templates from text to cloned nodes. A good document is read into a
 * tree outside the scene, the tree is cloned, and the clone's nodes are looked up by path and
 * compared field by field. A bad document must return null, log exactly one error and leave the
 * count of live objects as it was. Every read takes its sprites from a resolver that knows two
 * paths and its component types from one registry shared by the tests. A log capture has to exist
 * before the read whose messages it should hold.
 */
#include "engine/template.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace engine {
namespace {

// Sprites by resource path; every request is noted so tests see what a template asked for.
class FakeResolver : public AssetResolver {
public:
    FakeResolver() {
        // Only these two paths resolve. Any other, such as ui/atlas/missing.png in the bad
        // templates, takes the missing sprite route.
        for (const char* path : {"ui/atlas/btn.png", "ui/atlas/icon.png"}) {
            auto sprite = std::make_shared<Sprite>();
            sprite->name = path;
            sprite->region = {0, 0, 64, 32};
            sprites[path] = sprite;
        }
    }
    std::shared_ptr<const Sprite> ResolveSprite(std::string_view path) override {
        // Noted before the lookup, so a path that is not found is recorded as well, and repeated
        // requests stay visible as repeats.
        requests.emplace_back(path);
        auto it = sprites.find(std::string(path));
        // Null is how a miss is reported; the reader turns it into its "missing sprite" error.
        return it == sprites.end() ? nullptr : it->second;
    }
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
    std::vector<std::string> requests;
};

// Stands for a view's bind component: references to controls of its own template.
class PanelBind final : public Cloneable<PanelBind> {
public:
    Ref<Button> OkBtn;
    Ref<Text> Title;
    std::vector<Ref<Node>> Items;
    int Count = 0;
    // A cloned component starts with references to the template's nodes, and this swaps each one
    // for its counterpart in the copy. A reference member added to the class needs a line here
    // too, or copies would go on pointing into the template. Count is a plain value and needs
    // none.
    void RemapReferences(const CloneMap& map) override {
        OkBtn = map.Remap(OkBtn);
        Title = map.Remap(Title);
        // Taken by reference so that the remapped value is stored back into the vector.
        for (Ref<Node>& item : Items) {
            item = map.Remap(item);
        }
    }
};

// Builds the registry on the first call and returns the same one afterwards. It is never deleted,
// so it stays usable until the process ends, whatever the order in which statics are destroyed.
ComponentRegistry& TestRegistry() {
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry;
        RegisterEngineComponents(*r);
        // The strings are the keys used in the JSON, and the type of each member decides what its
        // value may be: a node path for a Ref, an array of paths for the vector, a whole number
        // for the int.
        r->Add<PanelBind>("PanelBind")
            .Member("OkBtn", &PanelBind::OkBtn)
            .Member("Title", &PanelBind::Title)
            .Member("Items", &PanelBind::Items)
            .Member("Count", &PanelBind::Count);
        return r;
    }();
    return *registry;
}

// Paths start below the root, so it is "Panel/Ok" and not "Brick/Panel/Ok". PanelBind names Ok and
// Title, and the Button names Icon, before those nodes appear in the text, so references can only
// be resolved once the later nodes exist.
constexpr const char* kBrickAndPanel = R"({
  "name": "Brick",
  "layer": 3,
  "transform": {"position": [1, 2], "rotation": 90, "scale": [2, 2, 1]},
  "children": [
    {"name": "Logic", "components": [{"type": "RigidBody2D", "bodyType": "Kinematic",
                                      "gravityScale": 0.5}]},
    {"name": "Box", "components": [{"type": "BoxCollider2D", "size": [4.3, 1],
                                    "offset": [0, -0.5], "attachedBody": "Logic"}]},
    {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [
       {"type": "PanelBind", "OkBtn": "Panel/Ok", "Title": "Panel/Title",
        "Items": ["Panel/Ok", ".", ""], "Count": 2}],
     "children": [
       {"name": "Ok", "rect": {"pivot": [0, 1], "sizeDelta": [200, 80],
                               "anchoredPosition": [10, -20]},
        "components": [
          {"type": "Image", "sprite": "ui/atlas/btn.png"},
          {"type": "Button", "targetGraphic": "Panel/Ok/Icon", "interactable": false}],
        "children": [
          {"name": "Icon", "active": false,
           "components": [{"type": "Image", "sprite": "ui/atlas/icon.png", "color": "#5BC85B80",
                           "raycastTarget": false}]}]},
       {"name": "Title", "components": [
          {"type": "Text", "text": "开始", "fontSize": 40, "alignment": "MiddleCenter",
           "color": [1, 1, 1, 0.5], "shadow": ["#00000080", [2, -3]], "enabled": false}]}]}]
})";

TEST(TemplateTest, CloneCarriesComponentsFieldsAndInternalReferences) {
    Engine engine;
    FakeResolver resolver;
    LogCapture capture;
    auto tree = ReadTemplate(kBrickAndPanel, "brick.prefab", resolver, TestRegistry());
    // The first logged message explains a failed read; the check for an empty list keeps the index
    // valid when nothing was logged.
    ASSERT_TRUE(tree) << (capture.Entries().empty() ? "" : capture.Entries()[0].message);
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_FALSE(tree->InScene());
    // One request for each Image, in document order, and checked before cloning so that it covers
    // the read alone.
    EXPECT_EQ(resolver.requests,
              (std::vector<std::string>{"ui/atlas/btn.png", "ui/atlas/icon.png"}));

    Node* copy = tree->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Layer(), 3);
    // The document gives only two numbers for the position, so z is 0.
    EXPECT_EQ(copy->LocalPosition(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(copy->LocalRotation(), 90);
    EXPECT_EQ(copy->LocalScale(), Vec3(2, 2, 1));

    Node* logic = copy->Find("Logic");
    Node* box = copy->Find("Box");
    // Find and GetComponent results are asserted before use, since a null one would crash the test
    // rather than fail it.
    ASSERT_TRUE(logic && box);
    auto* body = logic->GetComponent<RigidBody2D>();
    auto* collider = box->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(body && collider);
    EXPECT_EQ(body->BodyType(), RigidBody2D::Type::Kinematic);
    EXPECT_FLOAT_EQ(body->GravityScale(), 0.5f);
    EXPECT_EQ(collider->Size(), Vec2(4.3f, 1));
    EXPECT_EQ(collider->Offset(), Vec2(0, -0.5f));
    // The document names the node Logic, but the field holds a body, so the reference resolves to
    // the RigidBody2D on that node, here the copy's own.
    EXPECT_EQ(collider->AttachedBody(), body);

    Node* ok = copy->Find("Panel/Ok");
    Node* icon = copy->Find("Panel/Ok/Icon");
    Node* title = copy->Find("Panel/Title");
    ASSERT_TRUE(ok && icon && title);
    auto* button = ok->GetComponent<Button>();
    auto* iconImage = icon->GetComponent<UiImage>();
    ASSERT_TRUE(button && iconImage);
    // Ok carries an Image too; the path must lead to the one on Icon, not to the image beside the
    // button.
    EXPECT_EQ(button->TargetGraphic(), iconImage);
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(ok->GetComponent<UiImage>()->SpriteName(), "ui/atlas/btn.png");
    EXPECT_FALSE(icon->ActiveSelf());
    // The last two hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_EQ(iconImage->GetColor(), Color::FromHex(0x5BC85B, 128 / 255.0f));
    EXPECT_FALSE(iconImage->RaycastTarget());

    auto* rect = ok->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Pivot(), Vec2(0, 1));
    EXPECT_EQ(rect->SizeDelta(), Vec2(200, 80));
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(10, -20));

    auto* text = title->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "开始");
    EXPECT_EQ(text->FontSize(), 40);
    EXPECT_EQ(text->Alignment(), TextAnchor::MiddleCenter);
    // A colour given as an array is taken as fractions, so alpha is exactly 0.5 here and not 128 /
    // 255.
    EXPECT_FLOAT_EQ(text->Alpha(), 0.5f);
    EXPECT_FALSE(text->Enabled());

    auto* bind = copy->Find("Panel")->GetComponent<PanelBind>();
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->OkBtn.Get(), button);
    EXPECT_EQ(bind->Title.Get(), text);
    // Asserted, because the next lines index the vector.
    ASSERT_EQ(bind->Items.size(), 3u);
    EXPECT_EQ(bind->Items[0].Get(), ok);
    EXPECT_EQ(bind->Items[1].Get(), copy);                 // "." is the template's root
    EXPECT_EQ(bind->Items[2].Get(), copy->Find("Panel"));  // "" is the component's own node
    EXPECT_EQ(bind->Count, 2);

    // The template itself still points at its own nodes, so every copy is independent.
    EXPECT_EQ(tree->Find("Panel/Ok")->GetComponent<Button>()->TargetGraphic(),
              tree->Find("Panel/Ok/Icon")->GetComponent<UiImage>());
    // Values come back as text, with fields missing from the document, such as wrap and bold,
    // shown at their defaults. Alpha 0.5 is 127.5 of 255 and is written rounded up as 80 in hex.
    EXPECT_EQ(TestRegistry().DescribeFields(*text),
              (std::vector<std::pair<std::string, std::string>>{{"color", "#FFFFFF80"},
                                                                {"raycastTarget", "true"},
                                                                {"fontSize", "40"},
                                                                {"alignment", "MiddleCenter"},
                                                                {"wrap", "true"},
                                                                {"bold", "false"},
                                                                {"text", "开始"}}));
}

TEST(TemplateTest, FieldsApplyInDeclaredOrderWhateverTheDocumentOrder) {
    // A rect laid out after its parent's rect: the child's stretch follows the parent's size
    // even though the parent's fields come later in the text than the child's.
    FakeResolver resolver;
    // Anchors from 0 to 1 with a zero sizeDelta make the child as large as its parent: 300 * (1 -
    // 0) + 0 = 300 wide and 100 high. The child's own sizeDelta also stands before its anchors in
    // the text.
    auto tree = ReadTemplate(R"({"name": "Root",
        "children": [{"name": "Parent",
           "children": [{"name": "Child", "rect": {"sizeDelta": [0, 0], "anchorMax": [1, 1],
                                                   "anchorMin": [0, 0]}}],
           "rect": {"sizeDelta": [300, 100]}}]})",
                             "order.prefab", resolver, TestRegistry());
    ASSERT_TRUE(tree);
    auto* child = tree->Find("Parent/Child")->GetComponent<RectTransform>();
    EXPECT_EQ(child->Size(), Vec2(300, 100));
}

// Gives a chain of `levels` nodes named n with one leaf inside the last, so levels + 1 nodes in
// all. For 1 it is an n whose only child is leaf.
std::string DeeplyNested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += R"({"name": "n", "children": [)";
    }
    text += R"({"name": "leaf"})";
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    return text;
}

// The place in a message is the node's path, then the component's index, its type in brackets once
// that is known, and the field, as in A.components[0](Text).color[1]. A child whose name cannot
// serve in a path is given by index instead, as A.children[0].
TEST(TemplateTest, BadTemplatesLogOneErrorNamingThePlaceAndGiveNothing) {
    struct Case {
        std::string json;
        std::string message;  // after "Template bad.prefab: "
    };
    // These three prefixes stop after a comma, inside an open component. A case adds one field and
    // then }]} to close the component, the array and the node.
    const std::string button = R"({"name": "A", "components": [{"type": "Button", )";
    const std::string image = R"({"name": "A", "components": [{"type": "Image", )";
    const std::string text = R"({"name": "A", "components": [{"type": "Text", )";
    // Messages are compared whole, so a change of wording in the reader must be repeated here. In
    // the nesting case the expected path ends in n and not in leaf: reading stops before the
    // innermost node is reached.
    const Case cases[] = {
        {"[1, 2]", "the document: should be an object, found an array"},
        {"{}", "root.name: is missing"},
        {R"({"name": "A", "colour": 1})", "A: unknown key 'colour'"},
        {R"({"name": "A", "components": [{"type": "Imag"}]})",
         "A.components[0].type: unknown component type 'Imag'"},
        {R"({"name": "A", "components": [{"enabled": true}]})", "A.components[0].type: is missing"},
        {image + R"("colour": "#FFFFFF"}]})",
         "A.components[0](Image): unknown field 'colour' of Image"},
        {text + R"("fontSize": "big"}]})",
         "A.components[0](Text).fontSize: should be a whole number, found a string"},
        {text + R"("color": "#12"}]})",
         "A.components[0](Text).color: '#12' is not a colour (#RRGGBB or #RRGGBBAA)"},
        {text + R"("color": [1, 2, 0]}]})", "A.components[0](Text).color[1]: should be in 0..1"},
        {text + R"("alignment": "Middle"}]})",
         "A.components[0](Text).alignment: unknown value 'Middle' (one of UpperLeft, UpperCenter, "
         "UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight)"},
        {text + R"("shadow": ["#000000"]}]})",
         "A.components[0](Text).shadow: should be an array of 2 values"},
        {text + R"("text": null}]})", "A.components[0](Text).text: should be a string, found null"},
        {button + R"("targetGraphic": "Nope"}]})",
         "A.components[0](Button).targetGraphic: no node at path 'Nope' in the template"},
        {button + R"("targetGraphic": ""}]})",
         "A.components[0](Button).targetGraphic: node 'A' has no Graphic"},
        {image + R"("sprite": "ui/atlas/missing.png"}]})",
         "A.components[0](Image).sprite: missing sprite 'ui/atlas/missing.png'"},
        {image + R"("sprite": "../secret.png"}]})",
         "A.components[0](Image).sprite: '../secret.png' is not a resource path inside the "
         "resources"},
        {image + R"("sprite": "/etc/x.png"}]})",
         "A.components[0](Image).sprite: '/etc/x.png' is not a resource path inside the "
         "resources"},
        {R"({"name": "A", "components": [{"type": "RawImage", "texture": "ui/t.png"}]})",
         "A.components[0](RawImage).texture: missing texture 'ui/t.png'"},
        {R"({"name": "A", "rect": {}, "components": [{"type": "RectTransform"}]})",
         "A.components[0]: the node's rect is given twice (rect and a RectTransform component)"},
        {R"({"name": "A", "rect": {}, "transform": {"position": [1, 1]}})",
         "A.transform.position: a node with a rect is placed by rect.anchoredPosition"},
        {R"({"name": "A", "transform": {"position": [1]}})",
         "A.transform.position: should be [x, y] or [x, y, z]"},
        {R"({"name": "A", "layer": 32})", "A.layer: should be in 0..31"},
        {R"({"name": "A", "children": [{"name": "b/c"}]})",
         "A.children[0].name: 'b/c' should not hold '/' (paths use it)"},
        {R"({"name": "A", "children": [{"name": "B", "rect": {"pivot": "top"}}]})",
         "A/B.rect.pivot: should be [x, y]"},
        {DeeplyNested(kMaxTemplateDepth + 1),
         "n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/"
         "n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/"
         "n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n/n: nodes are "
         "nested deeper than 64 levels"},
    };
    Engine engine;
    FakeResolver resolver;
    for (const Case& c : cases) {
        // Measured afresh for each case, so objects left over by one document are not blamed on
        // the next.
        const std::size_t liveBefore = detail::LiveObjectCount();
        // A new capture for each case keeps the count of one error tied to this document.
        LogCapture capture;
        EXPECT_EQ(ReadTemplate(c.json, "bad.prefab", resolver, TestRegistry()), nullptr) << c.json;
        // Asserted, because the entry at index 0 is read next.
        ASSERT_EQ(capture.Entries().size(), 1u) << c.json;
        EXPECT_EQ(capture.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(capture.Entries()[0].message, "Template bad.prefab: " + c.message) << c.json;
        EXPECT_EQ(detail::LiveObjectCount(), liveBefore) << "half a tree left behind: " << c.json;
    }
    LogCapture capture;
    // The text ends where the value of "name" should begin, so parsing fails before there is any
    // node to name.
    EXPECT_EQ(ReadTemplate("{\"name\": ", "cut.prefab", resolver, TestRegistry()), nullptr);
    ASSERT_EQ(capture.Entries().size(), 1u);
    // rfind with position 0 can only match at the start, which makes this a prefix test. The rest
    // of the message is left free and is printed if the test fails.
    EXPECT_EQ(capture.Entries()[0].message.rfind("Template cut.prefab: not valid JSON", 0), 0u)
        << capture.Entries()[0].message;
}

TEST(TemplateTest, SafeResourcePaths) {
    // Dots matter only when they are a whole part of the path: c..d is an ordinary name and
    // passes, while a part that is just . or .. is refused below.
    for (const char* ok : {"ui/x.png", "a", "ui/prefabs/external/Main.prefab", "a.b/c..d"}) {
        EXPECT_TRUE(IsSafeResourcePath(ok)) << ok;
    }
    // Refused here are empty parts (the empty path, a leading, doubled or trailing slash), the
    // parts . and .., backslashes and a drive prefix.
    for (const char* bad :
         {"", "/ui/x.png", "ui/../x.png", "..", "./x", "ui//x", "ui\\x.png", "C:/x.png", "ui/"}) {
        EXPECT_FALSE(IsSafeResourcePath(bad)) << bad;
    }
}

}  // namespace
}  // namespace engine
