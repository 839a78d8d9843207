// The floor for the idle window's CPU: a bare SDL program that makes the game's window and
// renderer (bench/floor_sdl.h: the same size, flags, logical size and vsync) and then either
// presents one frame and sleeps on events, or clears and presents at 60 frames a second.
// bench/idle-cpu.sh runs it beside the game.
//
// Usage: floor_idle wait|clear60 SECONDS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "floor_sdl.h"

namespace {

using floor_sdl::kDesignHeight;
using floor_sdl::kDesignWidth;

// An opaque sky over the letterbox, filled unblended as the game fills its camera background.
void Frame(SDL_Renderer* renderer) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 126, 200, 240, 255);
    const SDL_Rect screen{0, 0, kDesignWidth, kDesignHeight};
    SDL_RenderFillRect(renderer, &screen);
    SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "wait" && mode != "clear60") {
        std::fprintf(stderr, "usage: %s wait|clear60 SECONDS\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    const floor_sdl::Window window(floor_sdl::Video::Windowed, "floor_idle");
    if (!window) {
        return 1;
    }
    SDL_Renderer* renderer = window.Renderer();
    Frame(renderer);

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 end = SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * frequency);
    const Uint64 period = frequency / 60;
    Uint64 deadline = SDL_GetPerformanceCounter();
    long long frames = 1;
    bool quit = false;
    while (!quit) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= end) {
            break;
        }
        if (mode == "wait") {
            SDL_Event event;
            const auto ms = static_cast<int>((end - now) * 1000 / frequency) + 1;
            if (SDL_WaitEventTimeout(&event, ms)) {
                quit = event.type == SDL_QUIT;
            }
            continue;
        }
        quit = floor_sdl::DrainEvents();
        Frame(renderer);
        ++frames;
        // Paced as the game paces itself when vsync does not (a virtual display).
        deadline += period;
        const Uint64 after = SDL_GetPerformanceCounter();
        if (after < deadline) {
            SDL_Delay(static_cast<Uint32>((deadline - after) * 1000 / frequency));
        } else {
            deadline = after;
        }
    }
    std::printf("floor %s: %lld frames presented in %.1f s\n", mode.c_str(), frames, seconds);
    return 0;
}
