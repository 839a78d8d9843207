// Templates: node trees read from JSON text (docs/template-format.md) into a detached tree that
// the game copies into the scene with Node::Clone. A template lists per node its name, active
// flag, layer, placement (a transform, or a UI rect), its components with their fields, and its
// children. Components come from a ComponentRegistry; references to nodes and components inside
// the same template are written as paths and resolved once the whole tree is built (a clone then
// points them at its own copies); assets are written as resource paths and found through an
// AssetResolver.
//
// Bad input never crashes and never yields half a tree: the first fault (not JSON, an unknown
// key, component type or field, a value of the wrong kind, a path that names no node, a missing
// or unsafe asset path, nesting deeper than kMaxTemplateDepth) is logged as one error naming the
// source and the place in the document, and the result is null.
#pragma once

#include <memory>
#include <string_view>

#include "engine/component_registry.h"
#include "engine/node.h"

namespace engine {

inline constexpr int kMaxTemplateDepth = 64;

// Reads a template; null (with one logged error) when it cannot be read whole.
std::unique_ptr<Node> ReadTemplate(std::string_view json, std::string_view sourceName,
                                   AssetResolver& resolver,
                                   const ComponentRegistry& registry = ComponentRegistry::Global());

// Whether an asset's resource path stays inside the resources: relative, "/"-separated parts,
// none of them "." or "..", no backslash, drive letter or NUL.
bool IsSafeResourcePath(std::string_view path);

}  // namespace engine
