// What a fuzz target does when one of its checks fails: prints which check (after the target's
// own name) and aborts, which libFuzzer reports as a crash and saves the input that caused it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz_check {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::abort();
}

// The same, with the text the check was about.
[[noreturn]] inline void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: %s: %.*s\n", program_invocation_short_name, what,
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace fuzz_check
