#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {
namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

bool ToInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ToFloat(const std::string& text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// One line into an event; the fault as text when it is not a good line.
std::string ParseLine(const std::vector<std::string>& w, ScriptEvent& e) {
    if (w.size() < 3 || w[0] != "at") {
        return "expected \"at FRAME ACTION ...\"";
    }
    if (!ToInt(w[1], e.frame) || e.frame < 1) {
        return "the frame must be a whole number from 1";
    }
    const std::string& action = w[2];
    auto want = [&](std::size_t n) { return w.size() == 3 + n; };
    if (action == "tap") {
        if (!want(1)) {
            return "tap takes one target: VIEW.FIELD or a node path";
        }
        const std::string& target = w[3];
        const auto dot = target.find('.');
        const auto slash = target.find('/');
        // VIEW.FIELD, or VIEW.FIELD/CHILD/... for a node below the field's node.
        if (dot != std::string::npos && (slash == std::string::npos || dot < slash)) {
            e.kind = ScriptEvent::Kind::TapField;
            e.view = target.substr(0, dot);
            const std::string rest = target.substr(dot + 1);
            const auto below = rest.find('/');
            e.field = rest.substr(0, below);
            e.childPath = below == std::string::npos ? std::string() : rest.substr(below + 1);
            if (e.view.empty() || e.field.empty()) {
                return "tap VIEW.FIELD needs both names";
            }
            if (below != std::string::npos && e.childPath.empty()) {
                return "tap VIEW.FIELD/CHILD needs a child name after the slash";
            }
        } else {
            e.kind = ScriptEvent::Kind::TapPath;
            e.path = target;
        }
    } else if (action == "tapxy") {
        if (!want(2) || !ToFloat(w[3], e.x) || !ToFloat(w[4], e.y)) {
            return "tapxy takes two numbers: X Y";
        }
        e.kind = ScriptEvent::Kind::TapXY;
    } else if (action == "key") {
        if (!want(1)) {
            return "key takes one key name";
        }
        auto key = engine::KeyFromName(w[3]);
        if (!key) {
            return "unknown key \"" + w[3] + "\"";
        }
        e.kind = ScriptEvent::Kind::Key;
        e.key = *key;
    } else if (action == "focus") {
        if (!want(1) || (w[3] != "lost" && w[3] != "gained")) {
            return "focus takes lost or gained";
        }
        e.kind = ScriptEvent::Kind::Focus;
        e.focused = w[3] == "gained";
    } else if (action == "show") {
        if (!want(1)) {
            return "show takes one view class name";
        }
        if (w[3].find_first_of("./") != std::string::npos) {
            return "show takes a view class name, not a field or path: \"" + w[3] + "\"";
        }
        e.kind = ScriptEvent::Kind::Show;
        e.view = w[3];
    } else if (action == "screenshot") {
        if (!want(1)) {
            return "screenshot takes one file name";
        }
        e.kind = ScriptEvent::Kind::Screenshot;
        e.path = w[3];
    } else if (action == "quit") {
        if (!want(0)) {
            return "quit takes nothing more";
        }
        e.kind = ScriptEvent::Kind::Quit;
    } else {
        return "unknown action \"" + action + "\"";
    }
    return {};
}

}  // namespace

ParsedScript ParseInputScript(std::string_view text) {
    ParsedScript script;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto words = Words(line);
        if (words.empty()) {
            continue;
        }
        ScriptEvent event;
        event.line = lineNumber;
        if (std::string fault = ParseLine(words, event); !fault.empty()) {
            script.errors.push_back("line " + std::to_string(lineNumber) + ": " + fault);
            continue;
        }
        script.events.push_back(std::move(event));
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

}  // namespace app
