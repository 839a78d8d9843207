// Analytics: the game's own small analytics layer. The game starts it once with its application
// key and the channel it was released on, then signs a profile in; both calls are recorded in
// the log, which is where this desktop build reports them (there is no network service).
//
// The application key is a build setting (BRICKHOP_ANALYTICS_APP_KEY) that the launcher may
// override with SetAppKey; it must be 24 lower-case hexadecimal characters. A key of another
// form is refused with a logged error and the service stays off; the game goes on.
//
// Limits: main thread only; one service for the whole process.
#pragma once

#include <string>
#include <string_view>

namespace Analytics {

// The channel the game is released on.
inline constexpr std::string_view kChannel = "TapTap";
// The profile the game signs in.
inline constexpr std::string_view kDefaultUserId = "your name";

// The key Start uses when none was set: the build setting, or the game's default key.
std::string_view DefaultAppKey();
// Whether `key` has the form of an application key (24 lower-case hexadecimal characters).
bool IsValidAppKey(std::string_view key);

// The key the next Start uses (checked there, not here).
void SetAppKey(std::string key);
const std::string& AppKey();

// Starts the service with the current key; false (logged) when the key is malformed. Starting
// again while started changes nothing and answers true.
bool Start(std::string_view appKey, std::string_view channel);
bool Start();
// Signs a profile in; false (logged as a warning) when the service has not started.
bool SignIn(std::string_view userId);

bool IsStarted();
const std::string& Channel();
const std::string& SignedInUser();

// Back to not started with the default key (tests, and a relaunch in one process).
void Reset();

}  // namespace Analytics
