// ScriptRunner: plays an input script into a running game, frame by frame, through the real
// input path (taps go through the UI raycast as a finger's would, keys into the input queue),
// so a control hidden or covered does not receive a scripted tap.
//
// The runner knows nothing of the game's views: the game binary gives it the lookups (the node
// of a loaded view class, the UI layer roots, showing a view by class). What the names of a
// script ask for is checked before the first frame (CheckScriptNames: view classes and bind
// fields the registries know); what can only be known when a line's frame comes is checked then:
// a view that is not loaded at that frame, a node path or child that is not there, a node that
// is no UI control, a view the UI manager cannot show. Such a line ends the script: it is
// logged as one error naming the file and the line, no later line runs, and Failed() says so
// (the game then ends the run with status 2). A script that taps what is not there has lost
// its way, and every later line would act on a screen other than the one it was written for.
//
// A control that is there but hidden, inactive or covered (the raycast at its centre would hit
// something else, or nothing) is another matter: that is logged as an error naming the line,
// the tap still lands where a finger's would (on what covers it, or on nothing), and the script
// goes on. A script written against one layout keeps telling where it no longer fits.
//
// The lines of a session record play through the same input: pointer, key and pad edges into
// the input queue, frame times and clock readings to their hooks, recorded messages into the
// log; a check line is handed to its hook after its frame (AfterFrame).
#pragma once

#include <functional>
#include <optional>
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
    // Frames from now on last this long (a frametime line).
    std::function<void(float seconds)> frameTime;
    // A clock reading a record noted (a clock line).
    std::function<void(const ScriptEvent& event)> clock;
    // The state after a frame against a record's digest (a check line).
    std::function<void(const ScriptEvent& event)> check;
};

class ScriptRunner {
public:
    // `source` names the script in messages (its file).
    ScriptRunner(std::vector<ScriptEvent> events, ScriptHooks hooks, std::string source = {})
        : events_(std::move(events)), hooks_(std::move(hooks)), source_(std::move(source)) {}

    // Feeds the events of `frame` (1 = the first frame); call before that frame runs. Nothing
    // more once the script has failed.
    void BeforeFrame(int frame, engine::Input& input);
    // Hands the check lines of `frame` to their hook; call after that frame ran.
    void AfterFrame(int frame);
    bool Finished() const { return next_ >= events_.size() && pendingKeyUps_.empty(); }
    // A line found nothing to act on when its frame came; Fault() is the line that was logged.
    bool Failed() const { return !fault_.empty(); }
    const std::string& Fault() const { return fault_; }

private:
    void Run(const ScriptEvent& event, engine::Input& input);
    engine::Node* FieldTarget(const ScriptEvent& event);
    engine::Node* PathTarget(const ScriptEvent& event);
    void Fail(const ScriptEvent& event, const std::string& reason);
    void TapControl(const ScriptEvent& event, engine::Node& target);
    std::string LineName(const ScriptEvent& event) const;

    std::vector<ScriptEvent> events_;
    ScriptHooks hooks_;
    std::string source_;
    std::string fault_;
    std::size_t next_ = 0;
    std::size_t nextCheck_ = 0;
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

// The names of a parsed script the game does not know, as refused lines: a view class the view
// registry lacks (tap VIEW.FIELD, show VIEW), a field the view's bind component does not
// declare, or one that refers to no control. Uses the global component registry: the game's
// components must be registered first.
std::vector<ScriptError> CheckScriptNames(const std::vector<ScriptEvent>& events);

// The script file at `path` read, parsed and checked whole, for a run whose last frame is
// `lastFrame` (0: no limit). Empty with `events` filled when it may run; otherwise the one line
// that says why not ("input script FILE line N: ..." or "input script FILE: ..."), and `events`
// is empty.
std::string LoadInputScript(const std::string& path, int lastFrame,
                            std::vector<ScriptEvent>& events);

// A script as loaded, with what its header lines said.
struct LoadedScript {
    std::vector<ScriptEvent> events;
    std::optional<unsigned> seed;
    std::string build;
    std::vector<StoredRow> store;
    bool cutShort = false;  // a record whose last line had no line end (dropped)
};
// The same for a script or, with `record`, a session record (app/session_record.h): read with
// the same checks, but a last line without its line end is dropped as a session cut short
// writes it, and the record must say its seed.
std::string LoadInputScript(const std::string& path, int lastFrame, LoadedScript& script,
                            bool record);

}  // namespace app
