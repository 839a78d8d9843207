// Command line of the game binary: the flags of a run (window or headless, frame count and
// time, seed, data folder, input script, the autoplay bot, what to write at exit) parsed into
// one Options value. Parsing never exits the process: a bad line gives an error text that the
// caller prints with the help.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    int frames = 0;           // 0 (no --frames): until quit
    float dt = 1.0f / 60.0f;  // frame time of headless runs
    // Headless runs draw only the frames screenshots ask for, unless this says every frame.
    bool drawEveryFrame = false;
    std::optional<unsigned> seed;
    std::string dataDir;      // "" : the platform's preference folder
    std::string packagePath;  // "" : brickhop.zip beside the executable
    std::string bundleDir;    // "" : streamingassets/ beside the executable
    std::string script;
    bool autoplay = false;
    float autoplayMiss = 0;  // chance of a wrong step, 0..1
    std::string report;
    std::string screenshot;
    std::string dumpScene;
    std::string log;
    std::string record;  // also write this session's record here
    std::string replay;  // play this record back (headless)
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the line was good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace app
