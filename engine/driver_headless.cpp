#include <SDL.h>

#include <cstdlib>

#include "engine/driver.h"
#include "engine/log.h"

namespace engine {
namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

// Starts SDL's video without a display: offscreen first, the dummy driver when that fails.
bool StartHeadlessVideo() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    // The offscreen window's own memory framebuffer: left to itself SDL would show the
    // software-drawn frame through an OpenGL texture, which costs more than the drawing.
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    for (const char* video : {"offscreen", "dummy"}) {
        ::setenv("SDL_VIDEODRIVER", video, 1);
        if (SDL_InitSubSystem(kSubsystems) == 0) {
            return true;
        }
        log::Warning(Format("Headless: video driver '{0}' failed: {1}", video, SDL_GetError()));
    }
    return false;
}
}  // namespace

HeadlessDriver::HeadlessDriver(Engine& engine, Options options)
    : Driver(engine), options_(options) {
    if (!(options_.frameTime > 0)) {
        log::Error(Format("Headless: frame time {0} replaced by 1/60 s", options_.frameTime));
        options_.frameTime = 1.0f / 60.0f;
    }
    if (!StartHeadlessVideo()) {
        log::Error("Headless: SDL video could not start; no frames will run");
        return;
    }
    sdlStarted_ = true;
    SDL_Window* window =
        SDL_CreateWindow("brickhop", 0, 0, options_.width, options_.height, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (!renderer) {
        log::Error(
            Format("Headless: cannot make the offscreen window and renderer: {0}", SDL_GetError()));
        if (window) {
            SDL_DestroyWindow(window);
        }
        return;
    }
    Attach(window, renderer);
}

HeadlessDriver::~HeadlessDriver() {
    Detach();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(kSubsystems);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
}

void HeadlessDriver::WaitWhileSuspended() {
    // Only an event fed from outside suspends a headless run; sleep a little, not spin.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 10)) {
        HandleEvent(event);
    }
}

}  // namespace engine
