/*
 * Turns template JSON into a detached node tree in two passes. The first walks the document, makes
 * nodes and components, and queues a component's JSON fields instead of setting them; the second
 * runs through that queue once the whole tree stands, so a reference can name a node that comes
 * later in the text. Faults are thrown from wherever they are found up to ReadTemplate, which logs
 * one error and returns null while unwinding frees the unfinished tree. The queue points into both
 * the tree and the parsed document, so both have to stay alive until the second pass ends.
 */
#include "engine/template.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/internal/anim_json.h"
#include "engine/internal/template_values.h"
#include "engine/log.h"
#include "engine/ui_rect.h"

namespace engine {

using internal::Child;
using internal::Fail;
using internal::Index;
using internal::Json;

namespace {

// A component made in the first pass whose fields are set in the second, when every node a
// reference may name exists.
struct PendingFields {
    // Not owned: the node holds the component, and the tree holds the node.
    Component* component;
    const ComponentEntry* entry;
    // Points into the parsed document, which must not change or go away before ApplyFields has
    // run.
    const Json* fields;
    std::string where;
};

constexpr std::string_view kNodeKeys[] = {"name", "active",     "layer",   "transform",
                                          "rect", "components", "children"};
constexpr std::string_view kTransformKeys[] = {"position", "rotation", "scale"};
// These names must equal the field names RectTransform is registered with. ApplyFields looks up
// registered names only, so a key listed here without such a field would pass the check and then
// be ignored.
constexpr std::string_view kRectKeys[] = {"anchorMin", "anchorMax", "pivot", "sizeDelta",
                                          "anchoredPosition"};
// Keys of a component object that are not fields.
constexpr std::string_view kComponentKeys[] = {"type", "enabled"};

template <std::size_t N>
bool IsOneOf(std::string_view key, const std::string_view (&keys)[N]) {
    for (std::string_view k : keys) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

// Makes a misspelt key a fault. Without it "postion" would be skipped and the node would quietly
// stay at its default place.
template <std::size_t N>
void RejectUnknownKeys(const Json& object, const std::string_view (&keys)[N],
                       const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!IsOneOf(it.key(), keys)) {
            Fail(where, Format("unknown key '{0}'", it.key()));
        }
    }
}

// Serves one document per instance: pending_ is not emptied after Read, so a second call would
// apply the first document's fields again.
class TemplateReader {
public:
    TemplateReader(AssetResolver& resolver, const ComponentRegistry& registry)
        : resolver_(resolver), registry_(registry) {}

    std::unique_ptr<Node> Read(const Json& document) {
        internal::RequireObject(document, "");
        // "root" only marks the place in error messages until the real name is known; from then on
        // places start with that name.
        auto root = Node::CreateDetached(ReadNodeName(document, "root"));
        BuildNode(document, *root, root->Name(), 0);
        ApplyFields(*root);
        return root;
    }

private:
    static std::string ReadNodeName(const Json& node, const std::string& where) {
        internal::RequireObject(node, where);
        std::string name =
            internal::ReadName(internal::Require(node, "name", where), Child(where, "name"));
        if (name.find('/') != std::string::npos) {
            Fail(Child(where, "name"), Format("'{0}' should not hold '/' (paths use it)", name));
        }
        return name;
    }

    // Recurses into children, parent first, which also sets the order of pending_. The root has
    // depth 0, so depths 0 to 63 are accepted and a node at depth 64 fails, which bounds the
    // recursion whatever the input.
    void BuildNode(const Json& json, Node& node, const std::string& where, int depth) {
        if (depth >= kMaxTemplateDepth) {
            Fail(where, Format("nodes are nested deeper than {0} levels", kMaxTemplateDepth));
        }
        RejectUnknownKeys(json, kNodeKeys, where);
        if (const Json* active = internal::Optional(json, "active")) {
            node.SetActive(internal::ReadBool(*active, Child(where, "active")));
        }
        if (const Json* layer = internal::Optional(json, "layer")) {
            const int value = internal::ReadInt(*layer, Child(where, "layer"));
            if (value < 0 || value > 31) {
                Fail(Child(where, "layer"), "should be in 0..31");
            }
            node.SetLayer(value);
        }
        // Looked up before the transform is read, because a rect changes which transform keys are
        // allowed.
        const Json* rect = internal::Optional(json, "rect");
        if (const Json* transform = internal::Optional(json, "transform")) {
            ReadTransform(*transform, node, rect != nullptr, Child(where, "transform"));
        }
        // Comes before the components so that the rect's fields are queued, and later applied,
        // ahead of those of the node's other components.
        if (rect) {
            ReadRect(*rect, node, Child(where, "rect"));
        }
        if (const Json* components = internal::Optional(json, "components")) {
            ReadComponents(*components, node, rect != nullptr, Child(where, "components"));
        }
        if (const Json* children = internal::Optional(json, "children")) {
            const std::string at = Child(where, "children");
            internal::RequireArray(*children, at);
            for (std::size_t i = 0; i < children->size(); ++i) {
                const Json& child = (*children)[i];
                const std::string name = ReadNodeName(child, Index(at, i));
                Node* made = Node::Create(name, &node);
                // Places grow like paths: a child "Title" under "Menu" is reported as
                // "Menu/Title".
                BuildNode(child, *made, where + "/" + name, depth + 1);
            }
        }
    }

    // Sets its values at once rather than queueing them, since numbers and vectors refer to no
    // other node. With a rect only position is refused; rotation and scale still apply.
    static void ReadTransform(const Json& json, Node& node, bool hasRect,
                              const std::string& where) {
        internal::RequireObject(json, where);
        RejectUnknownKeys(json, kTransformKeys, where);
        internal::FieldContext none{node, node, NoAssets()};
        if (const Json* position = internal::Optional(json, "position")) {
            if (hasRect) {
                Fail(Child(where, "position"),
                     "a node with a rect is placed by rect.anchoredPosition");
            }
            node.SetLocalPosition(Vec3Of(*position, Child(where, "position"), none));
        }
        if (const Json* rotation = internal::Optional(json, "rotation")) {
            node.SetLocalRotation(internal::ReadFloat(*rotation, Child(where, "rotation")));
        }
        if (const Json* scale = internal::Optional(json, "scale")) {
            node.SetLocalScale(Vec3Of(*scale, Child(where, "scale"), none));
        }
    }

    // Queues the whole rect block as the fields of a RectTransform, so it takes the same second
    // pass as a listed component. A caller's own registry therefore has to include RectTransform.
    void ReadRect(const Json& json, Node& node, const std::string& where) {
        internal::RequireObject(json, where);
        RejectUnknownKeys(json, kRectKeys, where);
        // The rect is the node's RectTransform with its fields written in a block of their own.
        const ComponentEntry* entry = registry_.Find("RectTransform");
        BH_ASSERT(entry, "RectTransform is registered with the engine's components");
        auto* rect = node.AddComponent<RectTransform>();
        pending_.push_back({rect, entry, &json, where});
    }

    void ReadComponents(const Json& list, Node& node, bool hasRect, const std::string& where) {
        internal::RequireArray(list, where);
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string at = Index(where, i);
            const Json& json = internal::RequireObject(list[i], at);
            const std::string type =
                internal::ReadName(internal::Require(json, "type", at), Child(at, "type"));
            const ComponentEntry* entry = registry_.Find(type);
            if (!entry) {
                Fail(Child(at, "type"), Format("unknown component type '{0}'", type));
            }
            if (hasRect && type == "RectTransform") {
                Fail(at, "the node's rect is given twice (rect and a RectTransform component)");
            }
            // Later messages show the type next to the index, as in "(Text)".
            at += "(" + type + ")";
            for (auto it = json.begin(); it != json.end(); ++it) {
                // Checked here because the second pass asks only for registered names and would
                // never notice an extra key.
                if (!IsOneOf(it.key(), kComponentKeys) && !entry->FindField(it.key())) {
                    Fail(at, Format("unknown field '{0}' of {1}", it.key(), type));
                }
            }
            std::unique_ptr<Component> component = entry->create();
            // Set before attaching, so the node receives the component with its final flag.
            if (const Json* enabled = internal::Optional(json, "enabled")) {
                component->SetEnabled(internal::ReadBool(*enabled, Child(at, "enabled")));
            }
            Component* raw = node.AttachComponent(std::move(component));
            pending_.push_back({raw, entry, &json, std::move(at)});
        }
    }

    // Second pass, in the order components were made (parents before children, so a child's
    // rect is laid out against its parent's finished rect).
    void ApplyFields(Node& root) {
        for (const PendingFields& p : pending_) {
            internal::FieldContext context{p.component->GetNode(), root, resolver_};
            // Fields are set in registry order, not in the order the document writes them. One
            // that is absent keeps the value the component was created with.
            for (const FieldEntry& field : p.entry->fields) {
                const auto it = p.fields->find(field.name);
                if (it == p.fields->end()) {
                    continue;
                }
                FieldValue value =
                    internal::ReadFieldValue(*it, field.shape, Child(p.where, field.name), context);
                field.set(*p.component, value);
            }
        }
    }

    // Goes through the component field reader, so transform vectors are written and checked like
    // Vec3 fields.
    static Vec3 Vec3Of(const Json& json, const std::string& where,
                       internal::FieldContext& context) {
        FieldShape shape;
        shape.kind = FieldKind::Vec3;
        return std::get<Vec3>(internal::ReadFieldValue(json, shape, where, context).value);
    }

    // Fills the resolver slot a FieldContext needs where no asset can be read.
    static AssetResolver& NoAssets() {
        static AssetResolver none;
        return none;
    }

    AssetResolver& resolver_;
    const ComponentRegistry& registry_;
    std::vector<PendingFields> pending_;
};

}  // namespace

bool IsSafeResourcePath(std::string_view path) {
    // The trailing slash has to be caught here: after the "a" of "a/" the loop below is left with
    // an empty rest and ends without seeing an empty part. An empty path would likewise skip the
    // loop and be accepted.
    if (path.empty() || path.front() == '/' || path.back() == '/' ||
        path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos ||
        (path.size() >= 2 && path[1] == ':')) {
        return false;
    }
    // Takes one part per turn: "ui/../a" gives "ui", then "..", and is refused; "ui//a" fails on
    // the empty part in the middle. The check is on text alone and does not look at the disk.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return true;
}

std::unique_ptr<Node> ReadTemplate(std::string_view json, std::string_view sourceName,
                                   AssetResolver& resolver, const ComponentRegistry& registry) {
    try {
        const Json document = internal::ParseDocument(json);
        // The document is a local that outlives the temporary reader, as the reader's queue needs.
        return TemplateReader(resolver, registry).Read(document);
    } catch (const internal::DataError& e) {
        log::Error(Format("Template {0}: {1}", sourceName, e.what()));
    } catch (const std::exception& e) {
        log::Error(Format("Template {0}: cannot be read ({1})", sourceName, e.what()));
    }
    return nullptr;
}

}  // namespace engine
