// Reading one component field of a template: a JSON value turned into a FieldValue by the
// field's shape, with references looked up in the tree being built and assets asked of the
// resolver. Faults throw internal::DataError naming the place (the template reader logs it).
#pragma once

#include <string>

#include "engine/component_registry.h"
#include "engine/internal/anim_json.h"
#include "engine/node.h"

namespace engine::internal {

struct FieldContext {
    Node& own;   // the node of the component being read ("" refers to it)
    Node& root;  // the template's root (other paths start from it; "." is the root itself)
    AssetResolver& resolver;
};

FieldValue ReadFieldValue(const Json& value, const FieldShape& shape, const std::string& where,
                          FieldContext& context);

}  // namespace engine::internal
