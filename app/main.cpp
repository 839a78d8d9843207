// The game binary: reads the command line and runs the game (app/game_app.h does the work).
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"

namespace {

// A hang-up (the terminal closed, the session ended) ends the game as a termination does: SDL
// turns SIGTERM into a quit event, and the game saves on its way out as on any normal exit.
// Sending the process SIGTERM is async-signal-safe and takes the one path SIGTERM takes at
// every moment of the run, before SDL is up (the default action) as well as after.
void OnHangUp(int) {
    ::kill(::getpid(), SIGTERM);
}

// Installed unless hang-ups are ignored already (nohup): that choice is the caller's to keep.
void HandleHangUp() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "brickhop: " << parsed.error << "\n\n" << app::HelpText();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::HelpText();
        return 0;
    }
    HandleHangUp();
    return app::RunGame(parsed.options);
}
