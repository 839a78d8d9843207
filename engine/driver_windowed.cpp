#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/driver.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {
namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
constexpr float kLongestFrame = 0.25f;  // a frame that took longer (a drag, a debugger) counts so
// The longest sleep after a frame that showed nothing new. Updates poll what they show (the
// main menu refreshes its countdown every fifth frame), so frames keep coming, 8 a second. The
// frame after a sleep lasts as long in game time, and the physics stage catches up at most 8
// fixed steps of 1/60 s in one frame: a longer sleep would lose time of bodies that move
// where nobody sees them.
constexpr double kLongestStillWait = 0.125;

// Seconds per frame at the target rate, such as 1/30 at 30 fps. A target of zero or less counts as
// 60 fps here, though Present then does no pacing.
float TargetFramePeriod() {
    const int fps = time::TargetFrameRate();
    return fps > 0 ? 1.0f / static_cast<float>(fps) : 1.0f / 60.0f;
}

// Portrait at about 90% of the usable display height, in the design aspect.
void FirstWindowSize(int& width, int& height) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) {
        height = 960;
    } else {
        // A usable height of 1044 gives 939, and then a width of 939 * 720 / 1280 = 528 in whole
        // numbers.
        height = static_cast<int>(usable.h * 0.9f);
    }
    width = height * kDesignWidth / kDesignHeight;
    // A narrow display limits the width instead, and the height follows: 400 wide gives 400 * 1280
    // / 720 = 711.
    if (usable.w > 0 && width > usable.w) {
        width = usable.w;
        height = width * kDesignHeight / kDesignWidth;
    }
}
}  // namespace

WindowedDriver::WindowedDriver(Engine& engine, Options options)
    : Driver(engine), options_(std::move(options)) {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        log::Error(Format("Window: SDL video could not start: {0}", SDL_GetError()));
        return;
    }
    sdlStarted_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        controllersStarted_ = true;
    } else {
        log::Warning(Format("Window: no game controller support: {0}", SDL_GetError()));
    }

    int width = 0, height = 0;
    FirstWindowSize(width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        log::Error(Format("Window: cannot open a window: {0}", SDL_GetError()));
        return;
    }
    SDL_SetWindowMinimumSize(window, kDesignWidth / 4, kDesignHeight / 4);

    SDL_Renderer* renderer = nullptr;
    if (!options_.forceSoftware) {
        Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (options_.vsync) {
            rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
        }
        renderer = SDL_CreateRenderer(window, -1, rendererFlags);
        if (!renderer) {
            log::Warning(Format("Window: no accelerated renderer ({0}); drawing in software",
                                SDL_GetError()));
        }
    }
    if (!renderer) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        log::Error(Format("Window: cannot make a renderer: {0}", SDL_GetError()));
        SDL_DestroyWindow(window);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    rendererName_ = info.name ? info.name : "unknown";
    vsyncActive_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Attach(window, renderer);
    if (options_.drawOnlyChanges) {
        GetRender().SetPolicy(DrawPolicy::WhenChanged);
    }
    startCounter_ = SDL_GetPerformanceCounter();
    log::Info(Format("Window {0}x{1} (drawable {2}x{3}), renderer {4}, vsync {5}", width, height,
                     ScreenWidth(), ScreenHeight(), rendererName_, vsyncActive_ ? "on" : "off"));
}

WindowedDriver::~WindowedDriver() {
    if (startCounter_ != 0) {
        const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
                               static_cast<double>(SDL_GetPerformanceFrequency());
        log::Info(Format("Window: {0} frames presented of {1} run in {2} ms", PresentedFrames(),
                         GetEngine().GetClock().frame, static_cast<long long>(seconds * 1000)));
    }
    Detach();
    for (void* controller : controllers_) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    }
    controllers_.clear();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (controllersStarted_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(kSubsystems);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
}

float WindowedDriver::Dpi() const {
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    float dpi = 0;
    if (SDL_GetDisplayDPI(std::max(display, 0), &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) {
        return 96;
    }
    return dpi;
}

bool WindowedDriver::Rumble(float strength, float seconds) {
    if (controllers_.empty()) {
        return false;
    }
    // Strength 0.5 becomes 32767 of 65535, sent to both motors, and 0.25 s becomes 250 ms.
    // Strength is clamped to 0..1, and a negative time counts as zero.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    const auto ms = static_cast<Uint32>(std::max(seconds, 0.0f) * 1000);
    return SDL_GameControllerRumble(static_cast<SDL_GameController*>(controllers_.front()), level,
                                    level, ms) == 0;
}

bool WindowedDriver::Fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test covers
    // borderless fullscreen as well.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowedDriver::ToggleFullscreen() {
    if (!window_) {
        return;
    }
    const bool toFullscreen = !Fullscreen();
    if (toFullscreen) {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    }
    if (SDL_SetWindowFullscreen(window_, toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::Warning(Format("Window: cannot change fullscreen: {0}", SDL_GetError()));
        return;
    }
    // A window that started in fullscreen has no saved size, both fields being zero, and keeps
    // whatever size it gets.
    if (!toFullscreen && windowedWidth_ > 0 && windowedHeight_ > 0) {
        // Without a window manager (or with some) the window keeps the fullscreen size when it
        // leaves fullscreen: put the size it had back explicitly.
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
}

float WindowedDriver::NextFrameTime() {
    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = TargetFramePeriod();
    // Zero marks the first frame, which has no earlier one to measure from and so lasts one target
    // period.
    if (lastFrameCounter_ != 0) {
        dt = static_cast<float>(static_cast<double>(now - lastFrameCounter_) /
                                static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    lastFrameCounter_ = now;
    // Time beyond 0.25 s is dropped, not carried over: after a 2 s stall the game advances 0.25 s,
    // and the next frame is measured from now.
    return std::clamp(dt, 0.0f, kLongestFrame);
}

unsigned long long WindowedDriver::NextSlot() {
    const int fps = time::TargetFrameRate();
    if (fps <= 0) {
        return 0;
    }
    const Uint64 period = SDL_GetPerformanceFrequency() / static_cast<Uint64>(fps);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (nextDeadline_ == 0 || now > nextDeadline_ + period) {
        nextDeadline_ = now;  // first frame, or far behind: start the schedule again
    }
    nextDeadline_ += period;
    return nextDeadline_;
}

void WindowedDriver::Present() {
    SDL_RenderPresent(renderer_);
    // Vsync may pace to another rate than the target, or not at all (a virtual display, the
    // software renderer): wait out the rest of the frame's slot on a steady schedule.
    const Uint64 due = NextSlot();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < due) {
        // Whole milliseconds, rounded down: waking a little early beats missing a vsync.
        const Uint64 ms = (due - now) * 1000 / SDL_GetPerformanceFrequency();
        if (ms > 0) {
            SDL_Delay(static_cast<Uint32>(ms));
        }
    }
}

void WindowedDriver::WaitWhileStill() {
    // Never sooner than the next frame's slot: a still frame keeps the display rate at most.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    Uint64 wakeAt = std::max<Uint64>(NextSlot(), now);
    Engine& engine = GetEngine();
    // Tweens and routines may change the picture on any frame (a tween after an interval, a
    // routine that waits), and work that asked for the next frame moves on frame by frame:
    // while any of them runs, frames keep the display rate.
    if (engine.GetTweens().RunningCount() == 0 && engine.GetRoutines().Size() == 0 &&
        !engine.NextFrameWanted()) {
        double wait = kLongestStillWait;
        if (const std::optional<double> due = engine.GetScheduler().NextDue()) {
            // The next frame's game time is this one's plus its measured length: the sleep.
            wait = std::clamp(*due - engine.GetClock().now, 0.0, wait);
        }
        wakeAt = std::max(wakeAt, now + static_cast<Uint64>(wait * static_cast<double>(frequency)));
    }
    const Uint64 ms = (wakeAt - now) * 1000 / frequency;
    SDL_Event event;
    if (ms > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(ms))) {
        HandleEvent(event);
    }
}

void WindowedDriver::WaitWhileSuspended() {
    SDL_Event event;
    // Blocks with no timeout, so a minimised game does not spin. The event that restores the
    // window ends the wait and reaches SetSuspended through HandleEvent.
    if (SDL_WaitEvent(&event)) {
        HandleEvent(event);
    }
}

void WindowedDriver::OnResume() {
    // Time spent minimised is not game time: the next frame lasts one target frame.
    const auto period = static_cast<double>(TargetFramePeriod());
    // Backdated by one period, so that NextFrameTime measures about that much.
    lastFrameCounter_ =
        SDL_GetPerformanceCounter() -
        static_cast<Uint64>(period * static_cast<double>(SDL_GetPerformanceFrequency()));
    nextDeadline_ = 0;
}

void WindowedDriver::HandleOwnEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            // Ignoring repeats keeps a held F11 from flipping back and forth.
            if (event.key.repeat == 0 && (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
                                          ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                            event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
                                           (event.key.keysym.mod & KMOD_ALT) != 0))) {
                ToggleFullscreen();
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here "which" is a device index, while the removal event carries an instance id; both
            // branches therefore compare the instance ids of opened controllers.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                const bool known =
                    std::any_of(controllers_.begin(), controllers_.end(), [&](void* c) {
                        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                   static_cast<SDL_GameController*>(c))) == id;
                    });
                if (known) {
                    SDL_GameControllerClose(controller);  // opening again only added a reference
                } else {
                    controllers_.push_back(controller);
                    log::Info(Format("Game controller connected: {0}",
                                     SDL_GameControllerName(controller)
                                         ? SDL_GameControllerName(controller)
                                         : "unnamed"));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // A controller is closed as it leaves the list. The others keep their order, so the
            // one Rumble uses changes only when the first goes.
            std::erase_if(controllers_, [&](void* c) {
                auto* controller = static_cast<SDL_GameController*>(c);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) !=
                    event.cdevice.which) {
                    return false;
                }
                SDL_GameControllerClose(controller);
                return true;
            });
            break;
        default:
            break;
    }
}

}  // namespace engine
