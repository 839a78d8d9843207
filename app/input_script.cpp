/*
 * Turns script text into a list of events plus the header values a record carries (seed, build,
 * stored rows), and fetches that text from disk under a size cap. ParseInputScript takes the text
 * line by line: each line is checked for stray bytes, cut at its '#', split into words, and handed
 * to the header or the event parser. A bad line becomes an entry in the error list and parsing
 * goes on, so one pass gathers the faults that ScriptFaultLine then puts into one message. Helpers
 * report a fault as text, where empty means good, and share no state beyond what they are passed.
 * EncodeWord and DecodeWord let free text travel as a single word.
 */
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

// Splitting on whitespace makes runs of blanks and tabs one separator and drops the carriage
// return of a CRLF line end. No word comes out empty or with a blank in it, so text with blanks
// has to be written with % escapes.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// The whole word must be the number: "12x" and an overflowing value both give false. Use out only
// after true, since "12x" has already put 12 into it.
bool ToInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// from_chars also accepts "inf" and "nan", which the isfinite test turns away, so script
// coordinates and times are finite.
bool ToFloat(const std::string& text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// One line into an event; the fault as text when it is not a good line.
std::string ParseLine(const std::vector<std::string>& w, ScriptEvent& e) {
    // At least three words, so w[1] and w[2] exist from here on.
    if (w.size() < 3 || w[0] != "at") {
        return "expected \"at FRAME ACTION ...\"";
    }
    if (!ToInt(w[1], e.frame) || e.frame < 1) {
        return "the frame must be a whole number from 1";
    }
    const std::string& action = w[2];
    // Exactly n words after the action. The branches test it before they touch w[3] and beyond,
    // and short-circuiting keeps a short line from being indexed past its end.
    auto want = [&](std::size_t n) { return w.size() == 3 + n; };
    auto upOrDown = [&](const std::string& word, bool& down) {
        if (word != "down" && word != "up") {
            return false;
        }
        down = word == "down";
        return true;
    };
    if (action == "pointer") {
        if (!want(3) || (w[3] != "down" && w[3] != "up" && w[3] != "move") || !ToFloat(w[4], e.x) ||
            !ToFloat(w[5], e.y)) {
            return "pointer takes down, up or move and two numbers: X Y";
        }
        e.kind = w[3] == "move" ? ScriptEvent::Kind::PointerMove : ScriptEvent::Kind::Pointer;
        e.down = w[3] == "down";
    } else if (action == "key" && w.size() == 5) {
        // Five words make the single-edge form, as in "at 5 key NAME down". Other lengths fall
        // through to the plain key branch further down, so this test has to stay ahead of that
        // one.
        auto key = engine::KeyFromName(w[3]);
        if (!key) {
            return "unknown key \"" + w[3] + "\"";
        }
        if (!upOrDown(w[4], e.down)) {
            return "key NAME takes down or up after the name";
        }
        e.kind = ScriptEvent::Kind::KeyEdge;
        e.key = *key;
    } else if (action == "keycode") {
        int code = 0;
        // The range is checked before the cast, so the number becomes a Key only from 1 to
        // kKeyCount - 1; 0 is refused.
        if (!want(2) || !ToInt(w[3], code) || code < 1 || code >= engine::kKeyCount ||
            !upOrDown(w[4], e.down)) {
            return "keycode takes a key number from 1 to " + std::to_string(engine::kKeyCount - 1) +
                   " and down or up";
        }
        e.kind = ScriptEvent::Kind::KeyEdge;
        e.key = static_cast<engine::Key>(code);
    } else if (action == "pad") {
        std::optional<engine::PadButton> button;
        // With the wrong number of words the button stays empty, so the one message below covers a
        // bad count, an unknown name and a bad direction.
        if (want(2)) {
            button = engine::PadButtonFromName(w[3]);
        }
        if (!button || !upOrDown(w[4], e.down)) {
            return "pad takes a button name (South, East, West, North, Start, DpadUp, ...) and "
                   "down or up";
        }
        e.kind = ScriptEvent::Kind::Pad;
        e.button = *button;
    } else if (action == "releaseall") {
        if (!want(0)) {
            return "releaseall takes nothing more";
        }
        e.kind = ScriptEvent::Kind::ReleaseAll;
    } else if (action == "frametime") {
        // Zero and negative times fail the first comparison, and exactly 1 still passes: 0.5 is
        // taken, 0 and 1.5 are not.
        if (!want(1) || !ToFloat(w[3], e.seconds) || !(e.seconds > 0) || e.seconds > 1) {
            return "frametime takes seconds above 0 and at most 1";
        }
        e.kind = ScriptEvent::Kind::FrameTime;
    } else if (action == "clock") {
        e.kind = ScriptEvent::Kind::Clock;
        // The id may be left out: an empty text encodes to no word at all, so "clock bootid" with
        // nothing after it leaves the event's text as it was.
        if (w.size() >= 4 && w[3] == "bootid" && w.size() <= 5) {
            e.clock = ScriptEvent::ClockKind::BootId;
            if (w.size() == 5 && !DecodeWord(w[4], e.text)) {
                return "clock bootid: a '%' in the id is not followed by two hex digits";
            }
        } else if (want(2) && (w[3] == "boot" || w[3] == "wall")) {
            e.clock = w[3] == "boot" ? ScriptEvent::ClockKind::Boot : ScriptEvent::ClockKind::Wall;
            auto [end, ec] = std::from_chars(w[4].data(), w[4].data() + w[4].size(), e.number);
            if (ec != std::errc() || end != w[4].data() + w[4].size()) {
                return "clock " + w[3] + " takes a whole number of seconds";
            }
        } else {
            return "clock takes bootid [ID], boot SECONDS or wall SECONDS";
        }
    } else if (action == "log") {
        if (!want(2) || (w[3] != "warning" && w[3] != "error")) {
            return "log takes warning or error and the message as one word";
        }
        // The message is a single escaped word: "disk%20full" arrives in the event as "disk full".
        if (!DecodeWord(w[4], e.text)) {
            return "log: a '%' in the message is not followed by two hex digits";
        }
        e.kind = ScriptEvent::Kind::Log;
        e.error = w[3] == "error";
    } else if (action == "check") {
        if (!want(1)) {
            return "check takes the state's digest";
        }
        e.kind = ScriptEvent::Kind::Check;
        e.text = w[3];
    } else if (action == "end") {
        if (!want(0)) {
            return "end takes nothing more";
        }
        e.kind = ScriptEvent::Kind::End;
    } else if (action == "tap") {
        if (!want(1)) {
            return "tap takes one target: VIEW.FIELD or a node path";
        }
        const std::string& target = w[3];
        // Whichever comes first, dot or slash, decides the kind of target. "Shop.buy/Icon" has its
        // dot first and is a field; "Canvas/Menu.v2" has its slash first and is a node path, dot
        // included.
        const auto dot = target.find('.');
        const auto slash = target.find('/');
        // VIEW.FIELD, or VIEW.FIELD/CHILD/... for a node below the field's node.
        if (dot != std::string::npos && (slash == std::string::npos || dot < slash)) {
            e.kind = ScriptEvent::Kind::TapField;
            e.view = target.substr(0, dot);
            const std::string rest = target.substr(dot + 1);
            const auto below = rest.find('/');
            // For "Shop.buy/Icon/Text" the rest is "buy/Icon/Text", giving field "buy" and child
            // path "Icon/Text". Without a slash, below is npos and substr takes the whole rest as
            // the field.
            e.field = rest.substr(0, below);
            e.childPath = below == std::string::npos ? std::string() : rest.substr(below + 1);
            if (e.view.empty() || e.field.empty()) {
                return "tap VIEW.FIELD needs both names";
            }
            // Only a trailing slash, as in "Shop.buy/", gets here with an empty child path; a
            // target with no slash is left alone.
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
        // Five-word key lines were handled above, so what fails here is a key line with no name or
        // with too many words.
        if (!want(1)) {
            return "key takes one key name (and down or up for one edge)";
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
    // The column counts bytes from 1, not characters, so it runs ahead of what an editor shows
    // once the line holds multi-byte text.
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
            // Only C2 to F4 can lead a sequence, so a stray continuation byte such as 0x80 is
            // never called cut short. An 0xE2 with one byte after it wants 3, runs past the end
            // and is.
            const bool cutShort = c >= 0xC2 && c <= 0xF4 && i + wanted > line.size();
            return fault(
                i, cutShort ? "starts a UTF-8 sequence the line cuts short" : "is not UTF-8 text");
        }
        i += length;
    }
    return {};
}

// The caller passes only lines whose first word is store, seed or build, so whatever is left after
// the first two cases is treated as build.
std::string ParseHeader(const std::vector<std::string>& w, ParsedScript& script) {
    if (w[0] == "store") {
        StoredRow row;
        // Three words, "store KEY text", are a full row whose text is empty, because an empty text
        // has no word to write.
        const bool text = w.size() >= 3 && w[2] == "text" && w.size() <= 4;
        const bool number = w.size() == 4 && w[2] == "int";
        // The shape is tested first, so w[1] is read only when at least three words are there.
        if ((!text && !number) || !DecodeWord(w[1], row.key) || row.key.empty()) {
            return "store takes a key and int N, or text and the text as one word";
        }
        row.isText = text;
        if (number) {
            auto [end, ec] = std::from_chars(w[3].data(), w[3].data() + w[3].size(), row.number);
            if (ec != std::errc() || end != w[3].data() + w[3].size()) {
                return "store KEY int takes a whole number";
            }
        } else if (w.size() == 4 && !DecodeWord(w[3], row.text)) {
            return "store: a '%' in the text is not followed by two hex digits";
        }
        // Rows are kept in file order and a repeated key is not refused, unlike a second seed or
        // build line.
        script.store.push_back(std::move(row));
        return {};
    }
    if (w[0] == "seed") {
        // -1 marks anything that is not a good number: a wrong word count, trailing characters or
        // overflow. The wider type lets 4294967296 parse and then fail the range test instead of
        // wrapping to 0.
        long long seed = -1;
        if (w.size() == 2) {
            auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), seed);
            if (ec != std::errc() || end != w[1].data() + w[1].size()) {
                seed = -1;
            }
        }
        if (seed < 0 || seed > 0xFFFFFFFFLL) {
            return "seed takes a whole number from 0 to 4294967295";
        }
        if (script.seed) {
            return "a second seed line";
        }
        script.seed = static_cast<unsigned>(seed);
        return {};
    }
    if (w.size() != 2) {
        return "build takes one word";
    }
    // A word is never empty, so a build that is already filled means an earlier build line.
    if (!script.build.empty()) {
        return "a second build line";
    }
    script.build = w[1];
    return {};
}

std::string SystemError(int error) {
    return std::strerror(error);
}

}  // namespace

// Escapes the bytes that would split the word or start a comment, and '%' itself so that
// DecodeWord gets the same text back: "a b#" becomes "a%20b%23". Bytes from 0x80 up pass through,
// which keeps UTF-8 readable. Empty text gives an empty word, which disappears when the line is
// split.
std::string EncodeWord(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string word;
    word.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || c == '%' || c == '#') {
            word += '%';
            word += kHex[b >> 4];
            word += kHex[b & 15];
        } else {
            word += c;
        }
    }
    return word;
}

// Undoes EncodeWord and also takes lower-case hex digits. The output is cleared first, so word
// must not view the same string; after false it holds only the part decoded before the fault.
bool DecodeWord(std::string_view word, std::string& text) {
    text.clear();
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            text += word[i];
            continue;
        }
        // Both digits must lie inside the word. In "ab%4" the sign is at 2 and the size is 4, so
        // it is refused; "%41" passes and gives 4 * 16 + 1 = 65, an 'A'.
        if (i + 2 >= word.size()) {
            return false;
        }
        const int high = hex(word[i + 1]), low = hex(word[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// A refused line leaves the frame order and the quit mark untouched, so later lines are judged
// against the last accepted one. A lastFrame of 0 or less means no limit.
ParsedScript ParseInputScript(std::string_view text, int lastFrame) {
    ParsedScript script;
    // A byte order mark is well-formed UTF-8 and would pass the text check, then stick to the
    // first word so that "at" no longer matched.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    int lineNumber = 0;
    // The last good line, for the frame order, and the first quit, after which nothing runs.
    int previousFrame = 0, previousLine = 0;
    int quitFrame = 0, quitLine = 0;
    const char* quitWord = "quit";
    while (!text.empty()) {
        // A last line without a newline is taken whole, and a newline at the very end adds no
        // extra empty line.
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        auto refuse = [&](std::string reason) {
            script.errors.push_back({lineNumber, std::move(reason)});
        };
        // Runs before the comment is cut off, so stray bytes inside comments are refused too.
        if (std::string junk = NotText(line); !junk.empty()) {
            refuse(std::move(junk));
            continue;
        }
        // A '#' starts a comment even in the middle of a word; a literal one has to be written as
        // %23.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto words = Words(line);
        if (words.empty()) {
            continue;
        }
        // Header lines carry no frame and skip the order checks below, so they may stand anywhere
        // among the events.
        if (words[0] == "seed" || words[0] == "build" || words[0] == "store") {
            if (std::string fault = ParseHeader(words, script); !fault.empty()) {
                refuse(std::move(fault));
            }
            continue;
        }
        ScriptEvent event;
        event.line = lineNumber;
        if (std::string fault = ParseLine(words, event); !fault.empty()) {
            refuse(std::move(fault));
            continue;
        }
        const std::string frame = "frame " + std::to_string(event.frame);
        // Equal frames are fine and keep their file order. With lines at frames 10, 8 and 9, both
        // 8 and 9 are refused, since each is compared with 10.
        if (event.frame < previousFrame) {
            refuse(frame + " comes before frame " + std::to_string(previousFrame) + " of line " +
                   std::to_string(previousLine) + ": lines go in frame order");
            continue;
        }
        // Line numbers start at 1, so 0 means no quit or end yet. Events on the ending frame
        // itself are still accepted, even below that line.
        if (quitLine && event.frame > quitFrame) {
            refuse(frame + " is after the " + quitWord + " on line " + std::to_string(quitLine) +
                   ": it would never run");
            continue;
        }
        if (lastFrame > 0 && event.frame > lastFrame) {
            refuse(frame + " is after the run's last frame, " + std::to_string(lastFrame) +
                   " (--frames): it would never run");
            continue;
        }
        const bool ends =
            event.kind == ScriptEvent::Kind::Quit || event.kind == ScriptEvent::Kind::End;
        if (ends && !quitLine) {
            quitFrame = event.frame;
            quitLine = lineNumber;
            quitWord = event.kind == ScriptEvent::Kind::Quit ? "quit" : "end";
        }
        previousFrame = event.frame;
        previousLine = lineNumber;
        script.events.push_back(std::move(event));
    }
    return script;
}

// Returns an empty string on success, otherwise the reason, worded to follow the path. On a fault
// text is left empty, never holding part of a file.
std::string ReadInputScript(const std::string& path, std::string& text, std::size_t maxBytes) {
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
    const std::string cap = "past the " + std::to_string(maxBytes / 1024 / 1024) + " MiB " +
                            (maxBytes == kMaxScriptBytes ? "a script" : "a record") + " may hold";
    if (std::string fault = notAFile(status); !fault.empty()) {
        return fault;
    }
    if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
        return "is " + std::to_string(status.st_size) + " bytes, " + cap;
    }
    // Non-blocking, and checked again once open: the path may have been swapped meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return "cannot be read: " + SystemError(errno);
    }
    std::string fault;
    // Asks the open descriptor, so the answer is about the very file that will be read. The size
    // is not compared again here, as the read loop enforces the cap itself.
    if (::fstat(fd, &status) != 0) {
        fault = "cannot be read: " + SystemError(errno);
    } else {
        fault = notAFile(status);
    }
    // One byte past the cap tells a file that grew since its status was read.
    char buffer[64 * 1024];
    // A fault found above skips the loop but still reaches the close below. A read interrupted by
    // a signal is simply tried again.
    while (fault.empty()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fault = "cannot be read: " + SystemError(errno);
        } else if (got == 0) {
            break;
        } else if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
            fault = "grew while read, " + cap;
        } else {
            // The cap was tested before this append, so text never grows past maxBytes, while a
            // file of exactly that size is accepted.
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!fault.empty()) {
        text.clear();
    }
    return fault;
}

// Names the fault with the lowest line number, whatever order the list is in, and only counts the
// others. No errors give an empty string.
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
    // Two errors end in "(and 1 more bad line)", three in "(and 2 more bad lines)".
    if (errors.size() > 1) {
        line += " (and " + std::to_string(errors.size() - 1) + " more bad line" +
                (errors.size() > 2 ? "s)" : ")");
    }
    return line;
}

}  // namespace app
