/*
 * Turns one JSON value of a template into the typed FieldValue its field shape asks for, or
 * reports the place in the template where it does not fit. ReadFieldValue is the way in: it
 * settles null first, then switches on the kind, calling itself for the elements of lists and
 * tuples with the index added to `where`. Nodes are looked up through the context's own and root
 * nodes, assets through its resolver. The code after each Fail uses the checked value directly, so
 * it relies on Fail not returning.
 */
#include "engine/internal/template_values.h"

#include "engine/log.h"
#include "engine/template.h"

namespace engine::internal {
namespace {

// Each phrase completes "should be ...", so it must stay a noun phrase; a tuple shape with four
// parts reads "an array of 4 values".
std::string ShapeName(const FieldShape& shape) {
    switch (shape.kind) {
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Float:
            return "a number";
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::String:
            return "a string";
        case FieldKind::Vec2:
            return "[x, y]";
        case FieldKind::Vec3:
            return "[x, y] or [x, y, z]";
        case FieldKind::Color:
            return "a colour";
        case FieldKind::Enum:
            return "a name";
        case FieldKind::NodeRef:
            return "a node path";
        case FieldKind::ComponentRef:
            return "a path to a node with a " + shape.typeName;
        case FieldKind::Asset:
            return "the resource path of a " + std::string(AssetKindName(shape.asset));
        case FieldKind::List:
            return "an array";
        case FieldKind::Tuple:
            return "an array of " + ToText(shape.parts.size()) + " values";
    }
    // Reached only by a kind without a case above. The switch has no default, which lets compiler
    // warnings point out a newly added kind.
    return "a value";
}

// Both bounds are inclusive, so a caller may index up to minCount - 1 without checking. `wanted`
// words the error for a wrong type or count; a bad element is reported by ReadFloat under its own
// index.
std::vector<float> ReadNumbers(const Json& value, std::size_t minCount, std::size_t maxCount,
                               const std::string& where, const std::string& wanted) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) {
        Fail(where, "should be " + wanted);
    }
    std::vector<float> numbers;
    for (std::size_t i = 0; i < value.size(); ++i) {
        numbers.push_back(ReadFloat(value[i], Index(where, i)));
    }
    return numbers;
}

Color ReadColorValue(const Json& value, const std::string& where) {
    if (value.is_string()) {
        return ReadColor(value, where);
    }
    const std::vector<float> c =
        ReadNumbers(value, 3, 4, where, "#RRGGBB, #RRGGBBAA or [r, g, b, a] in 0..1");
    // Components out of range are refused rather than clamped: [1, 0.5, 2] fails at index 2.
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] < 0 || c[i] > 1) {
            Fail(Index(where, i), "should be in 0..1");
        }
    }
    // Without a fourth number the colour is opaque: [1, 0, 0] becomes {1, 0, 0, 1}.
    return {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
}

int ReadEnum(const Json& value, const FieldShape& shape, const std::string& where) {
    const std::string name = ReadString(value, where);
    std::string known;
    // The list of names grows during the search, so a miss can report them all: "Tiled" against
    // Simple and Sliced ends in "(one of Simple, Sliced)".
    for (const auto& [candidate, number] : shape.enumNames) {
        if (candidate == name) {
            return number;
        }
        known += known.empty() ? candidate : ", " + candidate;
    }
    Fail(where, Format("unknown value '{0}' (one of {1})", name, known));
}

// An empty path means the context's own node and "." its root. Other paths start at the root, even
// when the reference is written on a deeper node.
Node& FindNode(const Json& value, const std::string& where, FieldContext& context) {
    const std::string path = ReadString(value, where);
    if (path.empty()) {
        return context.own;
    }
    if (path == ".") {
        return context.root;
    }
    Node* node = context.root.Find(path);
    if (!node) {
        Fail(where, Format("no node at path '{0}' in the template", path));
    }
    return *node;
}

// The typed pointers are erased to const void but still share ownership of the asset. The type is
// then known only from the kind, so whoever reads the value must cast by the same kind.
std::shared_ptr<const void> ResolveAsset(AssetKind kind, const std::string& path,
                                         AssetResolver& resolver) {
    switch (kind) {
        case AssetKind::Sprite:
            return resolver.ResolveSprite(path);
        case AssetKind::Texture:
            return resolver.ResolveTexture(path);
        case AssetKind::AudioClip:
            return resolver.ResolveAudioClip(path);
        case AssetKind::Font:
            return resolver.ResolveFont(path);
        case AssetKind::SkeletonData:
            return resolver.ResolveSkeletonData(path);
        case AssetKind::AnimatorController:
            return resolver.ResolveAnimatorController(path);
        case AssetKind::Text:
            return resolver.ResolveText(path);
    }
    return nullptr;
}

}  // namespace

FieldValue ReadFieldValue(const Json& value, const FieldShape& shape, const std::string& where,
                          FieldContext& context) {
    FieldValue result;
    // Only references may be null; numbers, strings, lists and the like must be given a real
    // value.
    const bool nullable = shape.kind == FieldKind::NodeRef ||
                          shape.kind == FieldKind::ComponentRef || shape.kind == FieldKind::Asset;
    if (value.is_null()) {
        if (!nullable) {
            Fail(where, "should be " + ShapeName(shape) + ", found null");
        }
        // The result is still default-constructed, which stands for "no reference".
        return result;  // none
    }
    switch (shape.kind) {
        case FieldKind::Int:
            result.value = ReadInt(value, where);
            break;
        case FieldKind::Float:
            result.value = ReadFloat(value, where);
            break;
        case FieldKind::Bool:
            result.value = ReadBool(value, where);
            break;
        case FieldKind::String:
            result.value = ReadString(value, where);
            break;
        case FieldKind::Vec2: {
            const auto v = ReadNumbers(value, 2, 2, where, ShapeName(shape));
            result.value = Vec2{v[0], v[1]};
            break;
        }
        case FieldKind::Vec3: {
            const auto v = ReadNumbers(value, 2, 3, where, ShapeName(shape));
            // Two numbers are enough: [3, 4] becomes (3, 4, 0).
            result.value = Vec3{v[0], v[1], v.size() == 3 ? v[2] : 0.0f};
            break;
        }
        case FieldKind::Color:
            result.value = ReadColorValue(value, where);
            break;
        case FieldKind::Enum:
            result.value = ReadEnum(value, shape, where);
            break;
        case FieldKind::NodeRef:
            // Converted to Object* so that node and component references are stored as the same
            // pointer type.
            result.value = static_cast<Object*>(&FindNode(value, where, context));
            break;
        case FieldKind::ComponentRef: {
            Node& node = FindNode(value, where, context);
            // The shape's own function finds the component on the node; null means the node lacks
            // one.
            Object* component = shape.pick(node);
            if (!component) {
                Fail(where, Format("node '{0}' has no {1}", node.Name(), shape.typeName));
            }
            result.value = component;
            break;
        }
        case FieldKind::Asset: {
            const std::string path = ReadString(value, where);
            // Checked before the resolver sees the path, so a rejected path leads to no lookup.
            if (!IsSafeResourcePath(path)) {
                Fail(where, Format("'{0}' is not a resource path inside the resources", path));
            }
            std::shared_ptr<const void> asset = ResolveAsset(shape.asset, path, context.resolver);
            if (!asset) {
                Fail(where, Format("missing {0} '{1}'", AssetKindName(shape.asset), path));
            }
            result.value = std::move(asset);
            break;
        }
        case FieldKind::List: {
            RequireArray(value, where);
            FieldValues items;
            for (std::size_t i = 0; i < value.size(); ++i) {
                // All items share the single element shape in parts[0], and null items follow the
                // same rule as above. An empty array gives an empty list and does not touch parts.
                items.push_back(ReadFieldValue(value[i], shape.parts[0], Index(where, i), context));
            }
            result.value = std::move(items);
            break;
        }
        case FieldKind::Tuple: {
            // The count must match exactly, since item i is read with parts[i]; types may differ
            // by position.
            if (!value.is_array() || value.size() != shape.parts.size()) {
                Fail(where, "should be " + ShapeName(shape));
            }
            FieldValues items;
            for (std::size_t i = 0; i < value.size(); ++i) {
                items.push_back(ReadFieldValue(value[i], shape.parts[i], Index(where, i), context));
            }
            result.value = std::move(items);
            break;
        }
    }
    return result;
}

}  // namespace engine::internal
