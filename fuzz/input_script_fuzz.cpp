// Fuzzes the reading of input scripts and session records, which come from outside (a record
// from another machine, a hand edit, a crash that cut it off): any text gives good lines and
// refused ones, never both for a line; good lines count frames from 1 and never go down; every
// message is named by a line of the text; and the texts records carry in one word come back
// from their word as they went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/input_script.h"
#include "fuzz_check.h"

using fuzz_check::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text) {
        lines += c == '\n';
    }
    const app::ParsedScript script = app::ParseInputScript(text);
    int frame = 1;
    int line = 0;
    for (const app::ScriptEvent& event : script.events) {
        if (event.frame < frame) {
            Fail("a good line's frame went down", text);
        }
        if (event.line <= line || static_cast<std::size_t>(event.line) > lines) {
            Fail("a good line's number is out of order or past the text", text);
        }
        frame = event.frame;
        line = event.line;
        if (event.kind == app::ScriptEvent::Kind::FrameTime &&
            !(event.seconds > 0 && event.seconds <= 1)) {
            Fail("a frame time outside (0, 1] was read", text);
        }
    }
    for (const app::ScriptError& error : script.errors) {
        if (error.line < 1 || static_cast<std::size_t>(error.line) > lines ||
            error.reason.empty()) {
            Fail("a refused line without its number or its reason", text);
        }
        for (const app::ScriptEvent& event : script.events) {
            if (event.line == error.line) {
                Fail("a line both read and refused", text);
            }
        }
    }
    const std::string word = app::EncodeWord(text);
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '#') {
            Fail("a word holds a space, a control byte or a '#'", word);
        }
    }
    std::string back;
    if (!app::DecodeWord(word, back) || back != text) {
        Fail("a word did not give back its text", text);
    }
    std::string decoded;
    if (app::DecodeWord(text, decoded) && decoded.size() > text.size()) {
        Fail("a decoded word grew", text);
    }
    return 0;
}
