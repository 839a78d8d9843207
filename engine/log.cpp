/*
 * Counts each message by level, then hands it to every live capture, to stderr while echo is on
 * and to a file while one is open. All of this shares one state object without a lock, so calls
 * must not overlap between threads. FormatIndexed stands apart: it only builds text.
 */
#include "engine/log.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {

struct LogState {
    // Not owned: each capture adds itself when constructed and removes itself when destroyed.
    std::vector<LogCapture*> captures;
    std::ofstream file;
    bool echo = true;
    // Indexed by the numeric value of LogLevel, so a further level needs a larger array.
    std::array<std::uint64_t, 3> counts{};
};

// Built on first use, so code running during static initialisation can already log.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    state.counts[static_cast<std::size_t>(level)]++;
    for (LogCapture* capture : state.captures) {
        capture->entries_.push_back({level, std::string(message)});
    }
    if (state.echo) {
        std::cerr << Prefix(level) << message << '\n';
    }
    if (state.file.is_open()) {
        state.file << Prefix(level) << message << '\n';
        // Flushed per message, so the last lines before a crash have left the program's buffer.
        state.file.flush();
    }
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

// The old file is closed first and not reopened if the new one fails. An empty path just stops
// file logging and counts as success; an existing file is appended to.
bool SetFile(const std::string& path) {
    LogState& state = State();
    if (state.file.is_open()) {
        state.file.close();
    }
    if (path.empty()) {
        return true;
    }
    state.file.open(path, std::ios::out | std::ios::app);
    return state.file.is_open();
}

void SetEcho(bool echo) { State().echo = echo; }
bool Echoing() { return State().echo; }

std::uint64_t Count(LogLevel level) { return State().counts[static_cast<std::size_t>(level)]; }

}  // namespace log

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& captures = State().captures;
    std::erase(captures, this);
}

// Matches the whole message exactly, not a part of it.
bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    for (const LogEntry& entry : entries_) {
        if (entry.level == level && entry.message == message) {
            return true;
        }
    }
    return false;
}

std::size_t LogCapture::CountOf(LogLevel level) const {
    std::size_t count = 0;
    for (const LogEntry& entry : entries_) {
        count += entry.level == level ? 1 : 0;
    }
    return count;
}

namespace detail {

// Replaces {n} with args[n]: "{1}-{0}" with a, b gives "b-a". Inserted text is not scanned again,
// and "{}", "{1x}" or an index past the end stays as written.
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '{') {
            std::size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = pattern.substr(i + 1, close - i - 1);
                std::size_t index = 0;
                auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                if (ec == std::errc() && ptr == digits.data() + digits.size() && index < args.size()) {
                    out += args[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only this one character is passed over, so a later brace can still match: "{{0}}" with a
        // gives "{a}".
        out += c;
        ++i;
    }
    return out;
}

}  // namespace detail
}  // namespace engine
