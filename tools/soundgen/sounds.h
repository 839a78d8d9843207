// The game's sounds, each a small recipe over the synth: the role's hop, double hop, fall,
// coin and start sounds, the two button sounds, and the looping background tune.
#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace soundgen {

Samples HopBlip();
Samples DoubleHop();
Samples FallWhistle();
Samples CoinChime();
Samples StartJingle();
Samples ButtonClick();
Samples CloseClick();
// A new best score: a popper's pop, a quick rising run and a bright held chord.
Samples RecordFanfare();
// 24 s at 120 beats a minute, made to loop without a seam.
Samples BackgroundTune();

struct SoundFile {
    std::string path;  // under the content folder, without the extension
    Samples (*make)();
};

// Every sound the generator writes, by its place under content/ (the paths the "MusicConfig"
// table names).
const std::vector<SoundFile>& AllSounds();

}  // namespace soundgen
