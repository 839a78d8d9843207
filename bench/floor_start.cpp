// The floor of start-up: a bare SDL program that makes the window and renderer the game makes,
// with the same SDL settings (bench/floor_sdl.h), and presents the same number of frames, then
// exits. Whatever the game spends beyond this on its way to its first tappable frame is the
// game's own.
//
//   floor_start --headless [--frames N]   as `brickhop --headless`
//   floor_start [--frames N]              as `brickhop`
//
// Each frame clears to the game's sky colour and presents. Run by bench/startup.sh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor_sdl.h"

int main(int argc, char** argv) {
    bool headless = false;
    int frames = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: floor_start [--headless] [--frames N]\n");
            return 2;
        }
    }

    const floor_sdl::Window window(
        headless ? floor_sdl::Video::Headless : floor_sdl::Video::Windowed, "floor_start");
    if (!window) {
        return 1;
    }
    SDL_Renderer* renderer = window.Renderer();
    for (int frame = 0; frame < frames; ++frame) {
        floor_sdl::DrainEvents();
        SDL_SetRenderDrawColor(renderer, 0x7E, 0xC8, 0xF0, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    return 0;
}
