// The floor of start-up: a bare SDL program that makes the window and renderer the game makes,
// with the same SDL settings, and presents the same number of frames, then exits. Whatever the
// game spends beyond this on its way to its first tappable frame is the game's own.
//
//   floor_start --headless [--frames N]   as `brickhop --headless`: offscreen video, a hidden
//                                         720x1280 window, the software renderer
//   floor_start [--frames N]              as `brickhop`: a resizable portrait window at 90% of
//                                         the usable display height, accelerated with vsync
//                                         (software when that fails), letterboxed to 720x1280
//
// Each frame clears to the game's sky colour and presents. Run by bench/startup.sh.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kDesignWidth = 720;
constexpr int kDesignHeight = 1280;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

bool StartHeadless() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    for (const char* video : {"offscreen", "dummy"}) {
        ::setenv("SDL_VIDEODRIVER", video, 1);
        if (SDL_InitSubSystem(kSubsystems) == 0) {
            return true;
        }
    }
    return false;
}

void WindowSize(int& width, int& height) {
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

}  // namespace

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

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (headless) {
        if (!StartHeadless()) {
            std::fprintf(stderr, "floor_start: no video: %s\n", SDL_GetError());
            return 1;
        }
        window = SDL_CreateWindow("brickhop", 0, 0, kDesignWidth, kDesignHeight, SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1,
                                               SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE)
                          : nullptr;
    } else {
        if (SDL_InitSubSystem(kSubsystems) != 0) {
            std::fprintf(stderr, "floor_start: no video: %s\n", SDL_GetError());
            return 1;
        }
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        int width = 0, height = 0;
        WindowSize(width, height);
        window = SDL_CreateWindow("brickhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window) {
            renderer = SDL_CreateRenderer(
                window, -1,
                SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
            if (!renderer) {
                renderer = SDL_CreateRenderer(window, -1,
                                              SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            }
        }
    }
    if (!renderer) {
        std::fprintf(stderr, "floor_start: no window and renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kDesignWidth, kDesignHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_FALSE);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 0x7E, 0xC8, 0xF0, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
