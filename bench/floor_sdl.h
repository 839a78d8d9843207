// What the bare SDL floors of bench/ share: SDL started and a window and renderer made with the
// settings the game uses, each floor then drawing its own frames. SDL alone, nothing of the
// game or its engine: a floor is the baseline the game is measured against, so it keeps to
// the game's settings by value.
//
//   Headless   as `brickhop --headless`: dummy audio, offscreen video (the dummy driver when
//              that fails), the software renderer drawing into the window's own memory
//              framebuffer, a hidden 720x1280 window, no vsync
//   Windowed   as `brickhop`: a resizable portrait window at 90% of the usable display height,
//              accelerated with vsync (software when that fails)
//
// Both letterbox to the 720x1280 design size, unscaled by whole steps, blending on.
#pragma once

#include <SDL.h>
#include <stdlib.h>

#include <cstdio>

namespace floor_sdl {

inline constexpr int kDesignWidth = 720;
inline constexpr int kDesignHeight = 1280;
inline constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
inline constexpr Uint32 kSoftware = SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE;
inline constexpr Uint32 kAccelerated =
    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC;

enum class Video { Headless, Windowed };

namespace detail {

inline bool StartHeadless() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    for (const char* driver : {"offscreen", "dummy"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        if (SDL_InitSubSystem(kSubsystems) == 0) {
            return true;
        }
    }
    return false;
}

// The game's first window: portrait, in the design aspect, 90% of the usable display height
// (960 when that is unknown), narrowed to the display's width when it is wider than that.
inline SDL_Point FirstWindowSize() {
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0;
    SDL_Point size{0, known ? static_cast<int>(usable.h * 0.9f) : 960};
    size.x = size.y * kDesignWidth / kDesignHeight;
    if (usable.w > 0 && size.x > usable.w) {
        size = {usable.w, usable.w * kDesignHeight / kDesignWidth};
    }
    return size;
}

}  // namespace detail

// SDL started, and the window and renderer of `video`; false when any of it failed, which it
// says on stderr, prefixed with `name`. Ends SDL when it goes.
class Window {
public:
    Window(Video video, const char* name) {
        const bool started = video == Video::Headless ? detail::StartHeadless()
                                                      : SDL_InitSubSystem(kSubsystems) == 0;
        if (!started) {
            std::fprintf(stderr, "%s: no video: %s\n", name, SDL_GetError());
            return;
        }
        if (video == Video::Headless) {
            window_ =
                SDL_CreateWindow("floor", 0, 0, kDesignWidth, kDesignHeight, SDL_WINDOW_HIDDEN);
            renderer_ = window_ ? SDL_CreateRenderer(window_, -1, kSoftware) : nullptr;
        } else {
            SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
            const SDL_Point size = detail::FirstWindowSize();
            window_ =
                SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                 size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (window_) {
                renderer_ = SDL_CreateRenderer(window_, -1, kAccelerated);
                if (!renderer_) {
                    renderer_ = SDL_CreateRenderer(window_, -1, kSoftware);
                }
            }
        }
        if (!renderer_) {
            std::fprintf(stderr, "%s: no window and renderer: %s\n", name, SDL_GetError());
            return;
        }
        SDL_RenderSetLogicalSize(renderer_, kDesignWidth, kDesignHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_FALSE);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ~Window() {
        if (renderer_) {
            SDL_DestroyRenderer(renderer_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    explicit operator bool() const { return renderer_ != nullptr; }
    SDL_Renderer* Renderer() const { return renderer_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Takes the events waiting, as the game's loop does each frame; whether a quit came.
inline bool DrainEvents() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        quit = quit || event.type == SDL_QUIT;
    }
    return quit;
}

}  // namespace floor_sdl
