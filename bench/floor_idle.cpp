// The floor for the idle window's CPU: a bare SDL program that makes the game's window and
// renderer (the same size, flags, logical size and vsync) and then either presents one frame
// and sleeps on events, or clears and presents at 60 frames a second. bench/idle-cpu.sh runs it
// beside the game.
//
// Usage: floor_idle wait|clear60 SECONDS
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDesignWidth = 720, kDesignHeight = 1280;

// The game's first window size: portrait at about 90% of the usable display height.
void FirstWindowSize(int& width, int& height) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) {
        height = 960;
    } else {
        height = static_cast<int>(usable.h * 0.9f);
    }
    width = height * kDesignWidth / kDesignHeight;
    if (usable.w > 0 && width > usable.w) {
        width = usable.w;
        height = width * kDesignHeight / kDesignWidth;
    }
}

void Frame(SDL_Renderer* renderer) {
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    int width = 0, height = 0;
    FirstWindowSize(width, height);
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                        SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kDesignWidth, kDesignHeight);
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
        SDL_Event event;
        if (mode == "wait") {
            const auto ms = static_cast<int>((end - now) * 1000 / frequency) + 1;
            if (SDL_WaitEventTimeout(&event, ms)) {
                quit = event.type == SDL_QUIT;
            }
            continue;
        }
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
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
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
