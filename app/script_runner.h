// ScriptRunner: plays an input script into a running game, frame by frame, through the real
// input path (taps go through the UI raycast as a finger's would, keys into the input queue),
// so a control hidden or covered does not receive a scripted tap.
//
// The runner knows nothing of the game's views: the game binary gives it the lookups (the node
// of a loaded view class, the UI layer roots, showing a view by class). A line that names a
// view that is not loaded (or, to show, a class the game lacks), a field that does not exist or
// a node that is not there is logged as an error, and the run goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "engine/input.h"
#include "engine/node.h"

namespace app {

struct ScriptHooks {
    // The root node of the loaded view of this class name, or null.
    std::function<engine::Node*(const std::string& viewClass)> viewNode;
    // The roots that tap paths start from (the UI layers).
    std::function<std::vector<engine::Node*>()> layerRoots;
    // Shows the view of this class name through the UI manager; false when the game has no
    // view class of that name.
    std::function<bool(const std::string& viewClass)> showView;
    std::function<void(bool focused)> focus;
    std::function<void(const std::string& file)> screenshot;
    std::function<void()> quit;
};

class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptEvent> events, ScriptHooks hooks)
        : events_(std::move(events)), hooks_(std::move(hooks)) {}

    // Feeds the events of `frame` (1 = the first frame); call before that frame runs.
    void BeforeFrame(int frame, engine::Input& input);
    bool Finished() const { return next_ >= events_.size() && pendingKeyUps_.empty(); }

private:
    void Run(const ScriptEvent& event, engine::Input& input);
    engine::Node* FieldTarget(const ScriptEvent& event) const;
    engine::Node* PathTarget(const ScriptEvent& event) const;

    std::vector<ScriptEvent> events_;
    ScriptHooks hooks_;
    std::size_t next_ = 0;
    struct KeyUp {
        int frame;
        engine::Key key;
    };
    std::vector<KeyUp> pendingKeyUps_;
};

// The node a bind-component field of `viewRoot` refers to: the view's bind component (the one
// the view registry records for the class, else the class + "Bind") on the root (or below it), its
// field `field` (a node or component reference). Null with `why` set when there is no such bind,
// field or reference.
engine::Node* BindFieldNode(engine::Node& viewRoot, const std::string& viewClass,
                            const std::string& field, std::string& why);

}  // namespace app
