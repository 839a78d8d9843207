#include "app/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "resources/text_decoding.h"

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

// Where a line stops being text: the first byte that is a control character (other than a tab
// or the carriage return of a CRLF line end) or not part of well-formed UTF-8. Empty when the
// whole line is text.
std::string NotText(std::string_view line) {
    auto fault = [&](std::size_t at, const char* what) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(line[at]));
        return std::string("byte ") + hex + " at column " + std::to_string(at + 1) + " " + what;
    };
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
                return fault(i, "is a control character, not script text");
            }
            ++i;
            continue;
        }
        const std::size_t length = text_decoding::Utf8SequenceLength(
            reinterpret_cast<const std::uint8_t*>(line.data()) + i, line.size() - i);
        if (length == 0) {
            // A lead byte whose sequence runs past the end of the line, or no sequence at all.
            const std::size_t wanted = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            const bool cutShort = c >= 0xC2 && c <= 0xF4 && i + wanted > line.size();
            return fault(
                i, cutShort ? "starts a UTF-8 sequence the line cuts short" : "is not UTF-8 text");
        }
        i += length;
    }
    return {};
}

std::string SystemError(int error) {
    return std::strerror(error);
}

}  // namespace

ParsedScript ParseInputScript(std::string_view text, int lastFrame) {
    ParsedScript script;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    int lineNumber = 0;
    // The last good line, for the frame order, and the first quit, after which nothing runs.
    int previousFrame = 0, previousLine = 0;
    int quitFrame = 0, quitLine = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        auto refuse = [&](std::string reason) {
            script.errors.push_back({lineNumber, std::move(reason)});
        };
        if (std::string junk = NotText(line); !junk.empty()) {
            refuse(std::move(junk));
            continue;
        }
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
            refuse(std::move(fault));
            continue;
        }
        const std::string frame = "frame " + std::to_string(event.frame);
        if (event.frame < previousFrame) {
            refuse(frame + " comes before frame " + std::to_string(previousFrame) + " of line " +
                   std::to_string(previousLine) + ": lines go in frame order");
            continue;
        }
        if (quitLine && event.frame > quitFrame) {
            refuse(frame + " is after the quit on line " + std::to_string(quitLine) +
                   ": it would never run");
            continue;
        }
        if (lastFrame > 0 && event.frame > lastFrame) {
            refuse(frame + " is after the run's last frame, " + std::to_string(lastFrame) +
                   " (--frames): it would never run");
            continue;
        }
        if (event.kind == ScriptEvent::Kind::Quit && !quitLine) {
            quitFrame = event.frame;
            quitLine = lineNumber;
        }
        previousFrame = event.frame;
        previousLine = lineNumber;
        script.events.push_back(std::move(event));
    }
    return script;
}

std::string ReadInputScript(const std::string& path, std::string& text) {
    text.clear();
    // The status first: opening a FIFO would wait for a writer, and a device may never end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? "no such file" : "cannot be read: " + SystemError(errno);
    }
    auto notAFile = [](const struct stat& s) -> std::string {
        if (S_ISREG(s.st_mode)) {
            return {};
        }
        if (S_ISDIR(s.st_mode)) {
            return "is a folder, not a script file";
        }
        if (S_ISFIFO(s.st_mode)) {
            return "is a FIFO, not a script file";
        }
        if (S_ISSOCK(s.st_mode)) {
            return "is a socket, not a script file";
        }
        return "is a device, not a script file";
    };
    const std::string cap =
        "past the " + std::to_string(kMaxScriptBytes / 1024 / 1024) + " MiB a script may hold";
    if (std::string fault = notAFile(status); !fault.empty()) {
        return fault;
    }
    if (static_cast<unsigned long long>(status.st_size) > kMaxScriptBytes) {
        return "is " + std::to_string(status.st_size) + " bytes, " + cap;
    }
    // Non-blocking, and checked again once open: the path may have been swapped meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return "cannot be read: " + SystemError(errno);
    }
    std::string fault;
    if (::fstat(fd, &status) != 0) {
        fault = "cannot be read: " + SystemError(errno);
    } else {
        fault = notAFile(status);
    }
    // One byte past the cap tells a file that grew since its status was read.
    char buffer[64 * 1024];
    while (fault.empty()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fault = "cannot be read: " + SystemError(errno);
        } else if (got == 0) {
            break;
        } else if (text.size() + static_cast<std::size_t>(got) > kMaxScriptBytes) {
            fault = "grew while read, " + cap;
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!fault.empty()) {
        text.clear();
    }
    return fault;
}

std::string ScriptFaultLine(const std::string& path, const std::vector<ScriptError>& errors) {
    if (errors.empty()) {
        return {};
    }
    const ScriptError* first = &errors.front();
    for (const ScriptError& error : errors) {
        if (error.line < first->line) {
            first = &error;
        }
    }
    std::string line = "input script " + path + " " + first->Text();
    if (errors.size() > 1) {
        line += " (and " + std::to_string(errors.size() - 1) + " more bad line" +
                (errors.size() > 2 ? "s)" : ")");
    }
    return line;
}

}  // namespace app
