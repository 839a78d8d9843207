// Starting this build's game binary as a child process: the tests that kill it, damage its
// content or read its exit status and its stderr share this.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/game_boot.h"

namespace testing_support {

// The game binary (<build>/brickhop) started with `args`, its stdout going nowhere and its
// stderr into `errFile` (made or emptied). -1 when it could not start.
inline pid_t SpawnGame(const std::vector<std::string>& args,
                       const std::string& errFile = "/dev/null") {
    std::string binary = (BuildDir() / "brickhop").string();
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace testing_support
