// Runs the built packer, as the build does, on a content folder; shared by the packer's tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace packer_test {

struct PackRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

// `extra`: further arguments, already quoted.
inline PackRun Pack(const std::filesystem::path& content, const std::filesystem::path& out,
                    const std::string& extra = "") {
    const std::string command = std::string("'") + BRICKHOP_PACKER_PATH + "' --content '" +
                                content.string() + "' --out '" + out.string() + "' --font '" +
                                BRICKHOP_DEFAULT_FONT + "' --rsvg-convert '" +
                                BRICKHOP_RSVG_CONVERT + "' " + extra + " 2>&1";
    PackRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        run.output += buffer;
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Packs a content folder of `work` that holds one table, tables/<tableFile>: a UTF-8 text with
// byte-order mark made of `head` (comment and header lines, CR LF) and `rows`.
inline PackRun PackTable(const testing_support::TempDir& work, const std::string& tableFile,
                         const std::string& head, const std::string& rows) {
    const std::filesystem::path content = work.Path() / "content";
    std::filesystem::create_directories(content / "tables");
    std::ofstream(content / "tables" / tableFile, std::ios::binary)
        << "\xEF\xBB\xBF" << head << rows;
    return Pack(content, work.Path() / "out");
}

}  // namespace packer_test
