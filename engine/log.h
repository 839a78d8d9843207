// Log: the one place the game reports what happened, at three levels (information, warning,
// error). Every entry goes to stderr with a level prefix and, when a file is set, to that file
// too. Tests install a LogCapture to read the exact messages back.
//
// Limits: main-thread use only (the game has no worker threads); a failing file write is
// ignored rather than reported, since the log is the reporting channel itself.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

namespace log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Also append every entry to this file (empty path: stop). Returns false if it cannot be opened.
bool SetFile(const std::string& path);
// Whether entries are echoed to stderr (on by default; tests may silence it).
void SetEcho(bool echo);
bool Echoing();
// Count of entries written at each level since start-up (for run reports).
std::uint64_t Count(LogLevel level);
}  // namespace log

// Collects every entry written while it exists, newest last. Captures nest: each one sees
// every entry written during its own lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(LogLevel level, std::string_view message) const;
    std::size_t CountOf(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    friend void log::Write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
};

// Text of a value as the game's messages show it: integers in decimal, floating point in the
// shortest form that reads back the same, booleans as True/False.
template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    } else {
        return value.ToString();
    }
}

namespace detail {
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);
}

// Fills the placeholders {0}, {1}, ... of a message pattern, as the game's quoted messages are
// written. A placeholder without an argument is left as it stands.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return detail::FormatIndexed(pattern, std::vector<std::string>{ToText(args)...});
}

}  // namespace engine
