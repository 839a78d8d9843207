/*
 * Keeps the analytics state in one State object held by the engine's services and reports by
 * writing log lines. Start checks the key and turns the service on, and only then does SignIn
 * accept a user. Reset puts a fresh State in place of the old one, which undoes both steps and any
 * key that was set.
 */
#include "game/analytics.h"

#include <string>

#include "engine/log.h"
#include "engine/services.h"

#ifndef BRICKHOP_ANALYTICS_APP_KEY
// The game's default application key; release builds set their own.
#define BRICKHOP_ANALYTICS_APP_KEY "5f21756be169838b016ef5ef"
#endif

namespace Analytics {
namespace {

constexpr std::size_t kAppKeyLength = 24;

struct State {
    std::string appKey{BRICKHOP_ANALYTICS_APP_KEY};
    bool started = false;
    std::string channel;
    std::string user;
};

State& Current() {
    return engine::Services::Current().Get<State>();
}

}  // namespace

std::string_view DefaultAppKey() {
    return BRICKHOP_ANALYTICS_APP_KEY;
}

bool IsValidAppKey(std::string_view key) {
    if (key.size() != kAppKeyLength) {
        return false;
    }
    // Upper-case digits are refused too: 'A' lies neither in '0'..'9' nor in 'a'..'f'.
    for (char c : key) {
        const bool digit = c >= '0' && c <= '9';
        const bool lowerHex = c >= 'a' && c <= 'f';
        if (!digit && !lowerHex) {
            return false;
        }
    }
    return true;
}

// Has no effect on a service that is already started, beyond what AppKey returns.
void SetAppKey(std::string key) {
    Current().appKey = std::move(key);
}
const std::string& AppKey() {
    return Current().appKey;
}

bool Start(std::string_view appKey, std::string_view channel) {
    State& state = Current();
    // Tested before the key, so a second Start answers true even with a malformed key, and the
    // first channel stays.
    if (state.started) {
        return true;
    }
    // A refusal returns before the state is touched, so a later Start with a well-formed key can
    // still succeed.
    if (!IsValidAppKey(appKey)) {
        engine::log::Error(engine::Format(
            "Analytics: application key '{0}' is not 24 lower-case hexadecimal characters; "
            "analytics stay off",
            appKey));
        return false;
    }
    state.started = true;
    state.channel = std::string(channel);
    engine::log::Info(engine::Format("Analytics: start appKey={0} channel={1}", appKey, channel));
    return true;
}

// The key is passed as a view of the state's own string, so the two-argument Start must not change
// appKey while it runs.
bool Start() {
    return Start(Current().appKey, kChannel);
}

bool SignIn(std::string_view userId) {
    State& state = Current();
    if (!state.started) {
        engine::log::Warning(
            engine::Format("Analytics: sign-in of '{0}' skipped: not started", userId));
        return false;
    }
    // Signing in again replaces the earlier user.
    state.user = std::string(userId);
    engine::log::Info(engine::Format("Analytics: sign in user={0}", userId));
    return true;
}

bool IsStarted() {
    return Current().started;
}
const std::string& Channel() {
    return Current().channel;
}
const std::string& SignedInUser() {
    return Current().user;
}

void Reset() {
    Current() = State{};
}

}  // namespace Analytics
