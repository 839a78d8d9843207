#include "app/script_runner.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "ui/ui_view_registry.h"

namespace app {
namespace {

engine::Component* FindBind(engine::Node& node, const std::string& bindType) {
    for (const auto& component : node.Components()) {
        if (!component->DestroyRequested() && component->TypeName() == bindType) {
            return component.get();
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (engine::Component* found = FindBind(*node.GetChild(i), bindType)) {
            return found;
        }
    }
    return nullptr;
}

std::string Where(const ScriptEvent& event) {
    return "input script line " + std::to_string(event.line) + ": ";
}

}  // namespace

engine::Node* BindFieldNode(engine::Node& viewRoot, const std::string& viewClass,
                            const std::string& field, std::string& why) {
    const std::string bindName = UIViewRegistry::BindName(viewClass);
    engine::Component* bind = FindBind(viewRoot, bindName);
    if (!bind) {
        why = "view " + viewClass + " has no " + bindName + " component";
        return nullptr;
    }
    const engine::ComponentEntry* entry = engine::ComponentRegistry::Global().FindFor(*bind);
    const engine::FieldEntry* fieldEntry = entry ? entry->FindField(field) : nullptr;
    if (!fieldEntry || !fieldEntry->get) {
        why = bindName + " has no field " + field;
        return nullptr;
    }
    const engine::FieldValue value = fieldEntry->get(*bind);
    auto* object = std::holds_alternative<engine::Object*>(value.value)
                       ? std::get<engine::Object*>(value.value)
                       : nullptr;
    if (auto* node = dynamic_cast<engine::Node*>(object)) {
        return node;
    }
    if (auto* component = dynamic_cast<engine::Component*>(object)) {
        return &component->GetNode();
    }
    why = bindName + "." + field + " refers to no control";
    return nullptr;
}

void ScriptRunner::BeforeFrame(int frame, engine::Input& input) {
    for (auto it = pendingKeyUps_.begin(); it != pendingKeyUps_.end();) {
        if (it->frame <= frame) {
            input.InjectKey(it->key, false);
            it = pendingKeyUps_.erase(it);
        } else {
            ++it;
        }
    }
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        Run(events_[next_++], input);
    }
}

void ScriptRunner::Run(const ScriptEvent& event, engine::Input& input) {
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
        case Kind::TapField:
        case Kind::TapPath: {
            engine::Node* target =
                event.kind == Kind::TapField ? FieldTarget(event) : PathTarget(event);
            if (!target) {
                return;
            }
            auto* rect = target->GetComponent<engine::RectTransform>();
            // Tap logs its own fault when the control is on no live canvas.
            if (!rect) {
                engine::log::Error(Where(event) + "\"" + target->Name() + "\" is not a UI control");
            } else {
                engine::ui::Tap(*rect);
            }
            return;
        }
        case Kind::TapXY:
            engine::ui::TapAt({event.x, event.y});
            return;
        case Kind::Key:
            input.InjectKey(event.key, true);
            pendingKeyUps_.push_back({event.frame + 1, event.key});
            return;
        case Kind::Focus:
            if (hooks_.focus) {
                hooks_.focus(event.focused);
            }
            return;
        case Kind::Show:
            if (!hooks_.showView || !hooks_.showView(event.view)) {
                engine::log::Error(Where(event) + "no view class " + event.view + " to show");
            }
            return;
        case Kind::Screenshot:
            if (hooks_.screenshot) {
                hooks_.screenshot(event.path);
            }
            return;
        case Kind::Quit:
            if (hooks_.quit) {
                hooks_.quit();
            }
            return;
    }
}

engine::Node* ScriptRunner::FieldTarget(const ScriptEvent& event) const {
    engine::Node* root = hooks_.viewNode ? hooks_.viewNode(event.view) : nullptr;
    if (!root) {
        engine::log::Error(Where(event) + "view " + event.view + " is not loaded");
        return nullptr;
    }
    std::string why;
    engine::Node* node = BindFieldNode(*root, event.view, event.field, why);
    if (!node) {
        engine::log::Error(Where(event) + why);
        return nullptr;
    }
    if (event.childPath.empty()) {
        return node;
    }
    engine::Node* child = node->Find(event.childPath);
    if (!child) {
        engine::log::Error(Where(event) + "no node " + event.childPath + " below " + event.view +
                           "." + event.field);
    }
    return child;
}

engine::Node* ScriptRunner::PathTarget(const ScriptEvent& event) const {
    const std::string& path = event.path;
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    if (hooks_.layerRoots) {
        for (engine::Node* root : hooks_.layerRoots()) {
            if (!root) {
                continue;
            }
            // A path may start at a layer root itself or at one of its children.
            if (root->Name() == first) {
                engine::Node* found =
                    slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
                if (found) {
                    return found;
                }
            }
            if (engine::Node* found = root->Find(path)) {
                return found;
            }
        }
    }
    engine::log::Error(Where(event) + "no node at " + path);
    return nullptr;
}

}  // namespace app
