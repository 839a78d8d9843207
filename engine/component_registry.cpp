/*
 * Keeps the table of component types and answers questions about it. types_ owns each
 * ComponentEntry by name and byType_ points at an entry by C++ class; Insert fills both, the
 * header's builder then appends fields to the entry, and lookups hand out pointers to it.
 * DescribeFields goes from a live component to its entry, reads the fields that have getters and
 * lets each field's shape decide how the value becomes text.
 */
#include "engine/component_registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

std::string_view AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::AudioClip:
            return "audio clip";
        case AssetKind::Font:
            return "font";
        case AssetKind::SkeletonData:
            return "skeleton data";
        case AssetKind::AnimatorController:
            return "animator controller";
        case AssetKind::Text:
            return "text";
    }
    return "asset";
}

std::shared_ptr<const Sprite> AssetResolver::ResolveSprite(std::string_view) {
    return nullptr;
}
std::shared_ptr<Texture> AssetResolver::ResolveTexture(std::string_view) {
    return nullptr;
}
std::shared_ptr<AudioClip> AssetResolver::ResolveAudioClip(std::string_view) {
    return nullptr;
}
std::shared_ptr<Font> AssetResolver::ResolveFont(std::string_view) {
    return nullptr;
}
std::shared_ptr<const SkeletonData> AssetResolver::ResolveSkeletonData(std::string_view) {
    return nullptr;
}
std::shared_ptr<const AnimatorController> AssetResolver::ResolveAnimatorController(
    std::string_view) {
    return nullptr;
}
std::shared_ptr<const TextAsset> AssetResolver::ResolveText(std::string_view) {
    return nullptr;
}

// The result points into the fields vector, so declaring another field or registering the class
// again can leave it dangling.
const FieldEntry* ComponentEntry::FindField(std::string_view name) const {
    for (const FieldEntry& field : fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

// Only Member() fields of a reference type carry a remap. That function casts to the entry's class
// without a check, so `component` must really be of this class.
void ComponentEntry::RemapMembers(Component& component, const CloneMap& map) const {
    for (const FieldEntry& field : fields) {
        if (field.remap) {
            field.remap(component, map);
        }
    }
}

namespace registry_detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates with malloc, so its buffer is released with free once copied; a
    // null result is harmless here.
    std::free(demangled);
    // Keeps what follows the last scope mark: in "engine::Button" the mark is at 6, so the name
    // starts at 8.
    if (auto colon = name.rfind("::"); colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return name;
}

const std::vector<std::pair<std::string, int>>& EnumNamesOf(const ComponentRegistry& registry,
                                                            std::type_index type) {
    auto it = registry.enums_.find(type);
    // ShapeOf copies this table into the field's shape, so the names must exist before the field
    // is declared, and a later AddEnum does not change fields already declared.
    BH_ASSERT(it != registry.enums_.end(), "an enum field's names must be registered first");
    return it->second;
}

}  // namespace registry_detail

ComponentRegistry& ComponentRegistry::Global() {
    // Never freed: templates may be read while static objects are torn down at exit.
    static ComponentRegistry* global = [] {
        auto* registry = new ComponentRegistry;
        // The registry is passed in because `global` is still being initialised; calling Global()
        // from in there would re-enter that initialisation, which is undefined.
        RegisterEngineComponents(*registry);
        return registry;
    }();
    return *global;
}

ComponentEntry& ComponentRegistry::Insert(std::string typeName, std::type_index type,
                                         std::function<std::unique_ptr<Component>()> create) {
    BH_ASSERT(!typeName.empty(), "a component type needs a name");
    auto it = types_.find(typeName);
    if (it != types_.end()) {
        BH_ASSERT(it->second->type == type, "a component type name is taken by another class");
        // Adding a class again under its name reuses the entry, so pointers to the entry stay good
        // and the first factory is kept. Without the clear, the builder would assert on a field
        // declared again.
        it->second->fields.clear();
        return *it->second;
    }
    auto entry = std::make_unique<ComponentEntry>();
    entry->typeName = typeName;
    entry->type = type;
    entry->create = std::move(create);
    // The entry lives on the heap, so this reference and the pointer in byType_ survive both the
    // move into types_ and a rehash of it.
    ComponentEntry& ref = *entry;
    byType_[type] = &ref;
    types_.emplace(std::move(typeName), std::move(entry));
    return ref;
}

const ComponentEntry* ComponentRegistry::Find(std::string_view typeName) const {
    auto it = types_.find(std::string(typeName));
    return it == types_.end() ? nullptr : it->second.get();
}

const ComponentEntry* ComponentRegistry::FindFor(const Component& component) const {
    // typeid gives the object's dynamic class and the match is exact: an unregistered subclass of
    // a registered class finds nothing.
    auto it = byType_.find(typeid(component));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : types_) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string ColorText(Color c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08X", static_cast<unsigned>(PackRgba(c)));
    return buffer;
}

std::string NumberList(std::initializer_list<float> numbers) {
    std::string text(1, '[');
    for (float n : numbers) {
        if (text.size() > 1) {
            text += ", ";
        }
        text += ToText(n);
    }
    text += ']';
    return text;
}

// Text of a value, or nothing for what a dump does not show (references, assets).
bool ValueText(const FieldValue& v, const FieldShape& shape, std::string& out) {
    // std::get throws if the value holds another type than the kind says; the two agree because
    // ShapeOf and ToValue are instantiated for the same field type.
    switch (shape.kind) {
        case FieldKind::Int:
            out = ToText(std::get<int>(v.value));
            return true;
        case FieldKind::Float:
            out = ToText(std::get<float>(v.value));
            return true;
        case FieldKind::Bool:
            out = std::get<bool>(v.value) ? "true" : "false";
            return true;
        case FieldKind::String:
            out = std::get<std::string>(v.value);
            return true;
        case FieldKind::Vec2: {
            const Vec2 p = std::get<Vec2>(v.value);
            out = NumberList({p.x, p.y});
            return true;
        }
        case FieldKind::Vec3: {
            const Vec3 p = std::get<Vec3>(v.value);
            out = NumberList({p.x, p.y, p.z});
            return true;
        }
        case FieldKind::Color:
            out = ColorText(std::get<Color>(v.value));
            return true;
        case FieldKind::Enum: {
            const int value = std::get<int>(v.value);
            for (const auto& [name, number] : shape.enumNames) {
                if (number == value) {
                    out = name;
                    return true;
                }
            }
            // A value without a registered name shows as its number.
            out = ToText(value);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ComponentRegistry::DescribeFields(
    const Component& component) const {
    std::vector<std::pair<std::string, std::string>> fields;
    const ComponentEntry* entry = FindFor(component);
    if (!entry) {
        return fields;
    }
    for (const FieldEntry& field : entry->fields) {
        std::string text;
        // Calling an empty std::function throws, so the getter is tested first.
        if (field.get && ValueText(field.get(component), field.shape, text)) {
            fields.emplace_back(field.name, std::move(text));
        }
    }
    return fields;
}

}  // namespace engine
