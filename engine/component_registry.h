// Component registry: the table that turns a component type named in a template file into a
// component with its settings. Each registered class gives a factory and the list of its
// settable fields, declared once through its own setters (or public members):
//
//   registry.Add<Button>("Button")
//       .Field("interactable", &Button::SetInteractable, &Button::Interactable)
//       .Field("targetGraphic", &Button::SetTargetGraphic);
//
// The kind of a field follows from the setter's parameter type: int, float, bool, std::string,
// Vec2, Vec3, Color, a registered enum (by name), a reference into the same template (Node*,
// Ref<Node>, a component pointer or Ref<T>: by path), an asset (std::shared_ptr of Sprite,
// Texture, AudioClip, Font, SkeletonData, AnimatorController or TextAsset: by resource path,
// through an AssetResolver), or a std::vector of any of these (a JSON array). A setter of
// several parameters (SetShadow(Color, Vec2)) reads a JSON array of that many values. A getter
// is optional and only feeds DescribeFields (scene dumps).
//
// Fields are applied in the order the class declares them, whatever the order in the file, so
// a setter that depends on another (a skeleton's skin before its data) is declared after it.
//
// Bind components name their public members instead (.Member("OkBtn", &PanelBind::OkBtn)). A
// member that holds references (Ref<T>, T*, or a std::vector of them) is also how a copy finds
// its own controls: cloning a tree points such members of every component whose class
// Global() knows at the copies, after the component's own RemapReferences, so a bind declares
// each field once and writes no RemapReferences. Setters are not remapped: a component with
// setter fields keeps its own RemapReferences.
//
// The engine never depends on the resource layer: assets come through AssetResolver, which the
// resource layer implements (and tests fake). Limits: registration is start-up work on the main
// thread; lookups may then be made from anywhere.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/assert.h"
#include "engine/component.h"
#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

namespace engine {

class AudioClip;
class Font;
struct SkeletonData;
struct AnimatorController;

// A text file used as an asset (its resource path and its decoded text).
struct TextAsset {
    std::string name;
    std::string text;
};

enum class AssetKind { Sprite, Texture, AudioClip, Font, SkeletonData, AnimatorController, Text };
std::string_view AssetKindName(AssetKind kind);

// Finds the assets a template names by resource path. Each answer is null when the resource is
// missing or unreadable; the template reader then reports the missing asset. The defaults
// answer null, so a resolver provides only the kinds it knows.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    virtual std::shared_ptr<const Sprite> ResolveSprite(std::string_view path);
    virtual std::shared_ptr<Texture> ResolveTexture(std::string_view path);
    virtual std::shared_ptr<AudioClip> ResolveAudioClip(std::string_view path);
    virtual std::shared_ptr<Font> ResolveFont(std::string_view path);
    virtual std::shared_ptr<const SkeletonData> ResolveSkeletonData(std::string_view path);
    virtual std::shared_ptr<const AnimatorController> ResolveAnimatorController(
        std::string_view path);
    virtual std::shared_ptr<const TextAsset> ResolveText(std::string_view path);
};

enum class FieldKind {
    Int,
    Float,
    Bool,
    String,
    Vec2,
    Vec3,
    Color,
    Enum,
    NodeRef,
    ComponentRef,
    Asset,
    List,   // a JSON array of parts[0]
    Tuple,  // a JSON array of exactly parts.size() values, one per part
};

// A field's value once read: refs as the object they point at, assets type-erased, lists and
// tuples as their items. monostate is "none" (a null reference or asset).
struct FieldValue;
using FieldValues = std::vector<FieldValue>;
struct FieldValue {
    std::variant<std::monostate, int, float, bool, std::string, Vec2, Vec3, Color, Object*,
                 std::shared_ptr<const void>, FieldValues>
        value;
};

// What a field reads.
struct FieldShape {
    FieldKind kind = FieldKind::Int;
    AssetKind asset = AssetKind::Sprite;
    std::string typeName;  // the component class a ComponentRef wants (for messages)
    // ComponentRef: the component of the wanted type on a node, or null.
    std::function<Object*(Node&)> pick;
    std::vector<std::pair<std::string, int>> enumNames;
    std::vector<FieldShape> parts;
};

struct FieldEntry {
    std::string name;
    FieldShape shape;
    std::function<void(Component&, const FieldValue&)> set;
    std::function<FieldValue(const Component&)> get;  // empty when the class gave no getter
    // A member that holds references (Ref<T>, T*, or a list of them) points them into a clone's
    // copy; empty for every other field.
    std::function<void(Component&, const CloneMap&)> remap;
};

struct ComponentEntry {
    std::string typeName;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldEntry> fields;  // in application order
    const FieldEntry* FindField(std::string_view name) const;
    // Points every reference member of `component` (of this class) at the copies `map` holds.
    void RemapMembers(Component& component, const CloneMap& map) const;
};

class ComponentRegistry;

namespace registry_detail {

template <class>
inline constexpr bool kUnsupported = false;

template <class T>
struct RefTarget {
    using Type = void;
};
template <class X>
struct RefTarget<Ref<X>> {
    using Type = X;
};
template <class X>
struct RefTarget<X*> {
    using Type = std::remove_const_t<X>;
};

template <class T>
struct SharedTarget {
    using Type = void;
};
template <class X>
struct SharedTarget<std::shared_ptr<X>> {
    using Type = std::remove_const_t<X>;
};

template <class T>
struct VectorItem {
    using Type = void;
};
template <class X>
struct VectorItem<std::vector<X>> {
    using Type = X;
};

// Whether a member of type T holds references a clone must point into its copy.
template <class T>
constexpr bool HoldsReferences() {
    if constexpr (!std::is_void_v<typename RefTarget<T>::Type>) {
        return true;
    } else if constexpr (!std::is_void_v<typename VectorItem<T>::Type>) {
        return HoldsReferences<typename VectorItem<T>::Type>();
    } else {
        return false;
    }
}

template <class T>
void RemapValue(T& value, const CloneMap& map) {
    if constexpr (!std::is_void_v<typename VectorItem<T>::Type>) {
        for (auto& item : value) {
            RemapValue(item, map);
        }
    } else {
        value = map.Remap(value);
    }
}

template <class X>
constexpr AssetKind AssetKindOf() {
    if constexpr (std::is_same_v<X, Sprite>) {
        return AssetKind::Sprite;
    } else if constexpr (std::is_same_v<X, Texture>) {
        return AssetKind::Texture;
    } else if constexpr (std::is_same_v<X, AudioClip>) {
        return AssetKind::AudioClip;
    } else if constexpr (std::is_same_v<X, Font>) {
        return AssetKind::Font;
    } else if constexpr (std::is_same_v<X, SkeletonData>) {
        return AssetKind::SkeletonData;
    } else if constexpr (std::is_same_v<X, AnimatorController>) {
        return AssetKind::AnimatorController;
    } else if constexpr (std::is_same_v<X, TextAsset>) {
        return AssetKind::Text;
    } else {
        static_assert(kUnsupported<X>, "no asset kind for this shared_ptr field");
    }
}

// The class name without namespaces, for messages.
std::string ShortTypeName(const std::type_info& type);
const std::vector<std::pair<std::string, int>>& EnumNamesOf(const ComponentRegistry& registry,
                                                            std::type_index type);

template <class T>
FieldShape ShapeOf(const ComponentRegistry& registry) {
    using Ref = typename RefTarget<T>::Type;
    using Shared = typename SharedTarget<T>::Type;
    using Item = typename VectorItem<T>::Type;
    FieldShape shape;
    if constexpr (std::is_same_v<T, int>) {
        shape.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        shape.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, bool>) {
        shape.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, std::string>) {
        shape.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        shape.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        shape.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, Color>) {
        shape.kind = FieldKind::Color;
    } else if constexpr (std::is_enum_v<T>) {
        shape.kind = FieldKind::Enum;
        shape.enumNames = EnumNamesOf(registry, typeid(T));
    } else if constexpr (std::is_same_v<Ref, Node>) {
        shape.kind = FieldKind::NodeRef;
    } else if constexpr (std::is_base_of_v<Component, Ref>) {
        shape.kind = FieldKind::ComponentRef;
        shape.typeName = ShortTypeName(typeid(Ref));
        shape.pick = [](Node& node) -> Object* { return node.GetComponent<Ref>(); };
    } else if constexpr (!std::is_void_v<Shared>) {
        shape.kind = FieldKind::Asset;
        shape.asset = AssetKindOf<Shared>();
    } else if constexpr (!std::is_void_v<Item>) {
        shape.kind = FieldKind::List;
        shape.parts.push_back(ShapeOf<Item>(registry));
    } else {
        static_assert(kUnsupported<T>, "this field type cannot be read from a template");
    }
    return shape;
}

template <class T>
T FromValue(const FieldValue& v) {
    using Ref = typename RefTarget<T>::Type;
    using Shared = typename SharedTarget<T>::Type;
    using Item = typename VectorItem<T>::Type;
    if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(std::get<int>(v.value));
    } else if constexpr (!std::is_void_v<Ref>) {
        Object* object =
            std::holds_alternative<Object*>(v.value) ? std::get<Object*>(v.value) : nullptr;
        return T(static_cast<Ref*>(object));
    } else if constexpr (!std::is_void_v<Shared>) {
        if (!std::holds_alternative<std::shared_ptr<const void>>(v.value)) {
            return nullptr;
        }
        return std::const_pointer_cast<Shared>(
            std::static_pointer_cast<const Shared>(std::get<std::shared_ptr<const void>>(v.value)));
    } else if constexpr (!std::is_void_v<Item>) {
        T items;
        for (const FieldValue& item : std::get<FieldValues>(v.value)) {
            items.push_back(FromValue<Item>(item));
        }
        return items;
    } else {
        return std::get<T>(v.value);
    }
}

template <class T>
FieldValue ToValue(const T& value) {
    using Ref = typename RefTarget<T>::Type;
    using Shared = typename SharedTarget<T>::Type;
    using Item = typename VectorItem<T>::Type;
    FieldValue v;
    if constexpr (std::is_enum_v<T>) {
        v.value = static_cast<int>(value);
    } else if constexpr (std::is_pointer_v<T>) {
        v.value = static_cast<Object*>(const_cast<Ref*>(value));
    } else if constexpr (!std::is_void_v<Ref>) {
        v.value = static_cast<Object*>(value.Get());
    } else if constexpr (!std::is_void_v<Shared>) {
        v.value = std::shared_ptr<const void>(value);
    } else if constexpr (!std::is_void_v<Item>) {
        FieldValues items;
        for (const Item& item : value) {
            items.push_back(ToValue<Item>(item));
        }
        v.value = std::move(items);
    } else {
        v.value = value;
    }
    return v;
}

// Parameter types of a setter: a member function of the component, or a callable taking the
// component first.
template <class F>
struct MemberSetter;
template <class C, class R, class... A>
struct MemberSetter<R (C::*)(A...)> {
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class F>
struct CallableSetter;
template <class L, class R, class C, class... A>
struct CallableSetter<R (L::*)(C&, A...) const> {
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class L, class R, class C, class... A>
struct CallableSetter<R (L::*)(C&, A...)> {
    using Args = std::tuple<std::decay_t<A>...>;
};

template <class S>
auto SetterArgsOf() {
    if constexpr (std::is_member_function_pointer_v<S>) {
        return typename MemberSetter<S>::Args{};
    } else {
        return typename CallableSetter<decltype(&S::operator())>::Args{};
    }
}

template <class C, class Setter, class... A, std::size_t... I>
void CallWithItems(Setter& setter, C& component, const FieldValues& items,
                   std::index_sequence<I...>) {
    std::invoke(setter, component, FromValue<A>(items[I])...);
}

}  // namespace registry_detail

// Builder of one class's field list; see the top of this file.
template <class C>
class ComponentType {
public:
    ComponentType(ComponentRegistry& registry, ComponentEntry& entry)
        : registry_(registry), entry_(entry) {}

    // A field set through `setter` (a member function or a callable (C&, values...)), read
    // back for dumps through the optional `getter` (a const member function or (const C&)).
    template <class Setter, class Getter = std::nullptr_t>
    ComponentType& Field(std::string name, Setter setter, Getter getter = nullptr) {
        using Args = decltype(registry_detail::SetterArgsOf<Setter>());
        FieldEntry field;
        field.name = std::move(name);
        field.shape = ShapeOfArgs(static_cast<Args*>(nullptr));
        field.set = MakeSetter(setter, static_cast<Args*>(nullptr));
        if constexpr (!std::is_same_v<Getter, std::nullptr_t>) {
            static_assert(std::tuple_size_v<Args> == 1, "getters serve one-value fields only");
            using Value = std::tuple_element_t<0, Args>;
            field.get = [getter](const Component& c) {
                return registry_detail::ToValue<Value>(
                    std::invoke(getter, static_cast<const C&>(c)));
            };
        }
        return Add(std::move(field));
    }

    // A field that is a public member of the component (bind components).
    template <class T>
    ComponentType& Member(std::string name, T C::*member) {
        FieldEntry field;
        field.name = std::move(name);
        field.shape = registry_detail::ShapeOf<T>(registry_);
        field.set = [member](Component& c, const FieldValue& v) {
            static_cast<C&>(c).*member = registry_detail::FromValue<T>(v);
        };
        field.get = [member](const Component& c) {
            return registry_detail::ToValue<T>(static_cast<const C&>(c).*member);
        };
        if constexpr (registry_detail::HoldsReferences<T>()) {
            field.remap = [member](Component& c, const CloneMap& map) {
                registry_detail::RemapValue(static_cast<C&>(c).*member, map);
            };
        }
        return Add(std::move(field));
    }

private:
    ComponentType& Add(FieldEntry field) {
        BH_ASSERT(!entry_.FindField(field.name), "a component field is declared twice");
        // A template's component object spells its type and enabled flag under these keys.
        BH_ASSERT(field.name != "type" && field.name != "enabled" && !field.name.empty(),
                  "a component field may not be named \"type\" or \"enabled\"");
        entry_.fields.push_back(std::move(field));
        return *this;
    }

    template <class... A>
    FieldShape ShapeOfArgs(std::tuple<A...>*) {
        static_assert(sizeof...(A) >= 1, "a setter takes at least one value");
        if constexpr (sizeof...(A) == 1) {
            return registry_detail::ShapeOf<A...>(registry_);
        } else {
            FieldShape shape;
            shape.kind = FieldKind::Tuple;
            (shape.parts.push_back(registry_detail::ShapeOf<A>(registry_)), ...);
            return shape;
        }
    }

    template <class Setter, class... A>
    static std::function<void(Component&, const FieldValue&)> MakeSetter(Setter setter,
                                                                         std::tuple<A...>*) {
        return [setter](Component& c, const FieldValue& v) mutable {
            C& component = static_cast<C&>(c);
            if constexpr (sizeof...(A) == 1) {
                std::invoke(setter, component, registry_detail::FromValue<A...>(v));
            } else {
                registry_detail::CallWithItems<C, Setter, A...>(setter, component,
                                                                std::get<FieldValues>(v.value),
                                                                std::index_sequence_for<A...>{});
            }
        };
    }

    ComponentRegistry& registry_;
    ComponentEntry& entry_;
};

class ComponentRegistry {
public:
    // The registry templates are read with by default, holding every engine component (the game
    // adds its own at start-up).
    static ComponentRegistry& Global();

    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // Registers class C under `typeName` (made with its default constructor) and returns the
    // builder of its fields. Adding the same class again starts its field list afresh; a name
    // taken by another class is a programmer bug.
    template <class C>
    ComponentType<C> Add(std::string typeName) {
        static_assert(std::is_base_of_v<Component, C>, "only components can be registered");
        ComponentEntry& entry = Insert(std::move(typeName), typeid(C),
                                     [] { return std::unique_ptr<Component>(new C()); });
        return ComponentType<C>(*this, entry);
    }

    // The names of an enum's values as templates spell them; register an enum before a field
    // that uses it.
    template <class E>
    void AddEnum(std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, int>> table;
        for (const auto& [name, value] : names) {
            table.emplace_back(name, static_cast<int>(value));
        }
        enums_[typeid(E)] = std::move(table);
    }

    const ComponentEntry* Find(std::string_view typeName) const;
    // The entry of a component's own class, or null.
    const ComponentEntry* FindFor(const Component& component) const;
    // Registered type names, sorted.
    std::vector<std::string> TypeNames() const;

    // The fields of a component that have getters, as text (numbers, names, colours as
    // #RRGGBBAA; references and assets are left out), in declaration order.
    std::vector<std::pair<std::string, std::string>> DescribeFields(
        const Component& component) const;

private:
    friend const std::vector<std::pair<std::string, int>>& registry_detail::EnumNamesOf(
        const ComponentRegistry&, std::type_index);
    ComponentEntry& Insert(std::string typeName, std::type_index type,
                          std::function<std::unique_ptr<Component>()> create);

    std::unordered_map<std::string, std::unique_ptr<ComponentEntry>> types_;
    std::unordered_map<std::type_index, ComponentEntry*> byType_;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums_;
};

// Registers the engine's components (and their enums) with `registry`; Global() has them.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
