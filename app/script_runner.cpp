/*
 * Plays a parsed input script into a running game and loads and checks such scripts beforehand.
 * LoadInputScript hands out events only when reading, parsing and the name checks found no fault.
 * During the run BeforeFrame feeds due events to the input object, the UI or the hooks, and
 * AfterFrame hands over the checks of that frame. Each keeps its own position in the shared event
 * list, so both need events sorted by frame. An event that cannot be carried out stops the script
 * through Fail.
 */
#include "app/script_runner.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/ui_canvas.h"
#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "ui/ui_view_registry.h"

namespace app {
namespace {

// Searches depth first: a node's own components come before its children, and children go in index
// order, so with duplicates the first in that order wins. Components marked for destruction are
// passed over. Null when the subtree has none.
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

}  // namespace

// Reads the field through its registered getter and gives the node behind the value, whether the
// field holds a node or a component. On null, why holds the reason; on success it is left
// untouched.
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
    // std::get throws on another alternative, hence the test. A null reference or another type of
    // value leaves object null, and both casts below then give null too.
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

// Key releases go in before this frame's events. For "at 5 key NAME" the press goes in before
// frame 5 and the release before frame 6, so a second "at 6 key NAME" gives release then press, a
// fresh press, rather than the reverse.
void ScriptRunner::BeforeFrame(int frame, engine::Input& input) {
    if (Failed()) {
        return;
    }
    for (auto it = pendingKeyUps_.begin(); it != pendingKeyUps_.end();) {
        if (it->frame <= frame) {
            input.InjectKey(it->key, false);
            it = pendingKeyUps_.erase(it);
        } else {
            ++it;
        }
    }
    // The position moves on before Run starts, so an event that fails is not tried again. The <=
    // also plays events whose frame was passed over.
    while (!Failed() && next_ < events_.size() && events_[next_].frame <= frame) {
        Run(events_[next_++], input);
    }
}

void ScriptRunner::Fail(const ScriptEvent& event, const std::string& reason) {
    fault_ = LineName(event) + ": " + reason + " at frame " + std::to_string(event.frame) +
             "; the script stops here";
    engine::log::Error(fault_);
}

// Focus, screenshot, quit, frame time and clock events do nothing when their hook is unset. Show
// fails instead, just as when its hook returns false, and so do taps by name when the hook that
// finds their nodes is unset.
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
            TapControl(event, *target);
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
                Fail(event, "the game cannot show view " + event.view);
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
        case Kind::Pointer:
            input.InjectPointer({event.x, event.y}, event.down);
            return;
        case Kind::PointerMove:
            input.InjectPointerMove({event.x, event.y});
            return;
        case Kind::KeyEdge:
            input.InjectKey(event.key, event.down);
            return;
        case Kind::Pad:
            input.InjectButton(event.button, event.down);
            return;
        case Kind::ReleaseAll:
            input.InjectReleaseAll();
            return;
        case Kind::FrameTime:
            if (hooks_.frameTime) {
                hooks_.frameTime(event.seconds);
            }
            return;
        case Kind::Clock:
            if (hooks_.clock) {
                hooks_.clock(event);
            }
            return;
        case Kind::Log:
            // What the recorded session's script or bot said, said again, so the log (and the
            // report's counts) tell the same.
            engine::log::Write(event.error ? engine::LogLevel::Error : engine::LogLevel::Warning,
                               "recorded: " + event.text);
            return;
        case Kind::Check:  // after the frame: AfterFrame
        case Kind::End:
            return;
    }
}

// Walks the whole list with its own cursor, stepping over other kinds of event. A check for an
// earlier frame is dropped rather than handed over late, since the state it describes has passed.
void ScriptRunner::AfterFrame(int frame) {
    while (nextCheck_ < events_.size() && events_[nextCheck_].frame <= frame) {
        const ScriptEvent& event = events_[nextCheck_++];
        if (event.kind == ScriptEvent::Kind::Check && event.frame == frame && hooks_.check) {
            hooks_.check(event);
        }
    }
}

std::string ScriptRunner::LineName(const ScriptEvent& event) const {
    return "input script " + (source_.empty() ? std::string() : source_ + " ") + "line " +
           std::to_string(event.line);
}

namespace {

// Where a finger aimed at the control lands, in design pixels: its rect's centre through its
// root canvas, also when that canvas is not live (a closed view's controls are still where
// they were drawn). False when no canvas holds it.
bool FingerPoint(const engine::RectTransform& rect, engine::Vec2& point) {
    if (engine::ui::DesignCentreOf(rect, point)) {
        return true;
    }
    engine::Canvas* root = nullptr;
    // The walk goes on to the top without stopping at a match, so root ends as the outermost
    // enabled canvas, not the nearest.
    for (const engine::Node* n = &rect.GetNode(); n; n = n->Parent()) {
        if (auto* canvas = n->GetComponent<engine::Canvas>(); canvas && canvas->Enabled()) {
            root = canvas;
        }
    }
    if (!root) {
        return false;
    }
    const engine::Vec2 centre = rect.Rect().Centre();
    const engine::Vec3 world = rect.GetNode().TransformPoint({centre.x, centre.y, 0});
    const engine::Vec3 p = root->WorldToDesign().TransformPoint(world);
    point = {p.x, p.y};
    return true;
}

bool SelfOrBelow(const engine::Node& node, const engine::Node& target) {
    return &node == &target || node.IsChildOf(&target);
}

}  // namespace

// Taps the centre of the control. A target without a RectTransform or a canvas stops the script;
// one that is inactive, shut off by a canvas group or covered is only logged as an error, and the
// tap is still sent to that point.
void ScriptRunner::TapControl(const ScriptEvent& event, engine::Node& target) {
    auto* rect = target.GetComponent<engine::RectTransform>();
    if (!rect) {
        Fail(event, "\"" + target.Name() + "\" is not a UI control");
        return;
    }
    engine::Vec2 point;
    if (!FingerPoint(*rect, point)) {
        Fail(event, "\"" + target.Name() + "\" is on no canvas");
        return;
    }
    // What the finger would meet there now: the control itself (or a part of it), or the
    // button it is a part of; anything else means the player could not have tapped it.
    std::string miss;
    const std::string at = engine::Format("({0}, {1})", point.x, point.y);
    const engine::CanvasGroup* shut = nullptr;
    // Climbs from the target and keeps the nearest enabled group that hides it or refuses input.
    // The break leaves only the inner loop; the !shut condition ends the climb.
    for (const engine::Node* n = &target; n && !shut; n = n->Parent()) {
        for (const auto& component : n->Components()) {
            auto* group = dynamic_cast<const engine::CanvasGroup*>(component.get());
            if (group && group->Enabled() &&
                (group->Alpha() <= 0 || !group->BlocksRaycasts() || !group->Interactable())) {
                shut = group;
                break;
            }
        }
    }
    if (!target.ActiveInHierarchy()) {
        miss = "is inactive";
    } else if (shut) {
        miss = std::string(shut->Alpha() <= 0 ? "is hidden" : "takes no input") +
               " (the canvas group on \"" + shut->GetNode().Name() + "\")";
    } else {
        const engine::Graphic* hit = engine::ui::Raycast(point);
        const engine::PointerHandler* handler = engine::ui::PressTargetAt(point);
        // Three cases count as reaching the target: the graphic hit is the target or inside it;
        // the press handler is the target or inside it, as with a button within the panel aimed
        // at; or the target is inside the handler, as with the label of a button.
        const bool reaches = (hit && SelfOrBelow(hit->GetNode(), target)) ||
                             (handler && (SelfOrBelow(handler->GetNode(), target) ||
                                          target.IsChildOf(&handler->GetNode())));
        if (!hit) {
            miss = "is hidden: nothing takes a tap at its centre " + at;
        } else if (!reaches) {
            miss = "is covered by \"" + hit->GetNode().Name() + "\" at its centre " + at;
        }
    }
    if (!miss.empty()) {
        engine::log::Error(LineName(event) + ": the control \"" + target.Name() + "\" " + miss +
                           " at frame " + std::to_string(event.frame) +
                           "; the tap lands there as a finger's would");
    }
    engine::ui::TapAt(point);
}

// For "uiShopView.Content/RoleItem2" the hook gives the root of uiShopView, BindFieldNode gives
// the node behind Content, and Find looks up RoleItem2 from there. Null means that Fail was
// already called, so the caller just returns.
engine::Node* ScriptRunner::FieldTarget(const ScriptEvent& event) {
    engine::Node* root = hooks_.viewNode ? hooks_.viewNode(event.view) : nullptr;
    if (!root) {
        Fail(event, "view " + event.view + " is not loaded");
        return nullptr;
    }
    std::string why;
    engine::Node* node = BindFieldNode(*root, event.view, event.field, why);
    if (!node) {
        Fail(event, why);
        return nullptr;
    }
    if (event.childPath.empty()) {
        return node;
    }
    engine::Node* child = node->Find(event.childPath);
    if (!child) {
        Fail(event, "no node " + event.childPath + " below " + event.view + "." + event.field);
    }
    return child;
}

// Takes the first match in root order. With "Canvas/StartBtn" and a root named Canvas, "StartBtn"
// is looked up from that root; if that finds nothing, or the root has another name, the whole path
// is looked up from it. With no slash the root itself can be the match.
engine::Node* ScriptRunner::PathTarget(const ScriptEvent& event) {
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
    Fail(event, "no node at " + path);
    return nullptr;
}

// Checks against the registries alone, so it needs no loaded view. An event adds at most one
// error. Names below a field and plain node paths are not checked here, since they depend on the
// nodes present when the tap is played.
std::vector<ScriptError> CheckScriptNames(const std::vector<ScriptEvent>& events) {
    std::vector<ScriptError> errors;
    const engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    for (const ScriptEvent& event : events) {
        auto refuse = [&](std::string reason) {
            errors.push_back({event.line, std::move(reason)});
        };
        if (event.kind == ScriptEvent::Kind::Show) {
            if (!UIViewRegistry::Contains(event.view)) {
                refuse("the game has no view class " + event.view + " to show");
            }
            continue;
        }
        if (event.kind != ScriptEvent::Kind::TapField) {
            continue;
        }
        if (!UIViewRegistry::Contains(event.view)) {
            refuse("the game has no view class " + event.view);
            continue;
        }
        const std::string bindName = UIViewRegistry::BindName(event.view);
        const engine::ComponentEntry* bind = registry.Find(bindName);
        const engine::FieldEntry* field = bind ? bind->FindField(event.field) : nullptr;
        if (!bind) {
            refuse("view " + event.view + " has no bind component (" + bindName + ")");
        } else if (!field || !field->get) {
            refuse(bindName + " has no field " + event.field);
        } else if (field->shape.kind != engine::FieldKind::NodeRef &&
                   field->shape.kind != engine::FieldKind::ComponentRef) {
            refuse(bindName + "." + event.field + " is not a control reference");
        }
    }
    return errors;
}

std::string LoadInputScript(const std::string& path, int lastFrame,
                            std::vector<ScriptEvent>& events) {
    LoadedScript script;
    std::string fault = LoadInputScript(path, lastFrame, script, false);
    events = std::move(script.events);
    return fault;
}

// Returns an empty text on success, else the fault as one line. The script is cleared first and
// its contents are filled in only after the last check, so a refused file leaves no events;
// cutShort alone may be set.
std::string LoadInputScript(const std::string& path, int lastFrame, LoadedScript& script,
                            bool record) {
    script = {};
    const std::string kind = record ? "session record " : "input script ";
    std::string text;
    if (std::string fault = ReadInputScript(path, text, record ? kMaxRecordBytes : kMaxScriptBytes);
        !fault.empty()) {
        return kind + path + ": " + fault;
    }
    // A record whose last line lacks its newline loses that line: "seed 7\nat 3 e" has its last
    // newline at index 6 and is cut to 7 bytes, keeping the seed line. With no newline at all the
    // text becomes empty, and the missing seed then refuses it.
    if (record && !text.empty() && text.back() != '\n') {
        text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        script.cutShort = true;
    }
    ParsedScript parsed = ParseInputScript(text, lastFrame);
    std::vector<ScriptError> names = CheckScriptNames(parsed.events);
    parsed.errors.insert(parsed.errors.end(), names.begin(), names.end());
    if (!parsed.errors.empty()) {
        std::string line = ScriptFaultLine(path, parsed.errors);
        if (record) {
            // This relies on ScriptFaultLine beginning its text with exactly "input script ", as
            // that many characters are replaced unseen.
            line.replace(0, std::string("input script ").size(), kind);
        }
        return line;
    }
    if (record && !parsed.seed) {
        return kind + path + ": no seed line: not a session record";
    }
    script.events = std::move(parsed.events);
    script.seed = parsed.seed;
    script.build = std::move(parsed.build);
    script.store = std::move(parsed.store);
    return {};
}

}  // namespace app
