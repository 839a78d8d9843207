/*
 * Turns SDL events into input, focus and suspend state, and runs engine frames between them.
 * Attach comes first: it creates the render system, whose existence is what Ok() reports,
 * registers the input and render systems with the engine and makes this driver the active one;
 * Detach undoes this. Run repeats Step, which empties the event queue, takes a frame time from the
 * derived class, runs the engine and presents if something was drawn. Quitting and suspending are
 * flags that Step reads after the events, and the virtual waits let each derived driver choose how
 * to idle.
 */
#include "engine/driver.h"

#include <SDL.h>

#include "engine/internal/sdl_input_map.h"
#include "engine/log.h"

namespace engine {
namespace {
Driver* gActive = nullptr;

// Mouse positions arrive in the renderer's logical coordinates (SDL maps them through the
// letterbox): 0..720 from the left, 0..1280 from the top. Design coordinates count y upwards.
Vec2 LogicalToDesign(float x, float y) {
    return {x, static_cast<float>(kDesignHeight) - y};
}

// Finger positions arrive normalised to the letterboxed area (SDL maps them too), y down.
Vec2 FingerToDesign(float x, float y) {
    // A touch at (0.5, 0.25) becomes (360, 960).
    return {x * static_cast<float>(kDesignWidth), (1.0f - y) * static_cast<float>(kDesignHeight)};
}
}  // namespace

Driver::Driver(Engine& engine) : engine_(engine) {}

Driver::~Driver() {
    Detach();
}

Driver* Driver::Active() {
    return gActive;
}

void Driver::Attach(SDL_Window* window, SDL_Renderer* renderer) {
    window_ = window;
    renderer_ = renderer;
    // The logical size makes SDL letterbox the picture and map the mouse into 720x1280. Integer
    // scaling stays off so that the picture can fill windows at fractional factors, such as 0.75
    // for 540x960.
    SDL_RenderSetLogicalSize(renderer_, kDesignWidth, kDesignHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_FALSE);
    render_ = std::make_unique<RenderSystem>(renderer_);
    engine_.AddSystem(&input_);
    engine_.AddSystem(render_.get());
    gActive = this;
}

void Driver::Detach() {
    // render_ also marks that the systems are registered, so a second call, or one without Attach,
    // skips this part. The engine gets both raw pointers removed before reset destroys the render
    // system.
    if (render_) {
        engine_.RemoveSystem(&input_);
        engine_.RemoveSystem(render_.get());
        render_.reset();
    }
    // Another driver may have attached since; its registration as the active one must survive this
    // one's end.
    if (gActive == this) {
        gActive = nullptr;
    }
}

int Driver::Run(int maxFrames) {
    if (!Ok()) {
        return 0;
    }
    int frames = 0;
    while (!quitRequested_ && (maxFrames <= 0 || frames < maxFrames)) {
        // Turns that run no frame, such as suspended ones, do not use up maxFrames.
        if (Step()) {
            ++frames;
        }
    }
    return frames;
}

bool Driver::Step() {
    if (!Ok()) {
        return false;
    }
    SDL_Event event;
    // The whole queue is emptied first, so the frame sees all input that has arrived, and a quit
    // among these events stops the loop before another frame runs.
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
    if (quitRequested_) {
        return false;
    }
    if (suspended_) {
        WaitWhileSuspended();
        return false;
    }
    float frameTime = NextFrameTime();
    // The hook's answer replaces the measured or fixed time, and the engine sees only the result.
    if (frameTimeHook_) {
        frameTime = frameTimeHook_(frameTime);
    }
    engine_.RunFrame(frameTime);
    // A frame the render system did not draw has nothing new to show: the last one stays.
    if (render_->DrewLastFrame()) {
        Present();
        ++presentedFrames_;
    } else if (render_->Policy() == DrawPolicy::WhenChanged) {
        WaitWhileStill();
    }
    return true;
}

void Driver::Present() {
    SDL_RenderPresent(renderer_);
}

int Driver::ScreenWidth() const {
    int w = kDesignWidth, h = kDesignHeight;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    return w;
}

int Driver::ScreenHeight() const {
    int w = kDesignWidth, h = kDesignHeight;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    return h;
}

int Driver::AddSuspendListener(std::function<void(bool)> listener) {
    // Ids count up and are not reused, so an old id cannot remove a later listener.
    const int id = nextListenerId_++;
    suspendListeners_.push_back({id, std::move(listener)});
    return id;
}

void Driver::RemoveSuspendListener(int id) {
    std::erase_if(suspendListeners_, [id](const Listener& l) { return l.id == id; });
}

void Driver::SetSuspended(bool suspended) {
    // One change can arrive as several events, such as the two background ones; listeners hear
    // only the first.
    if (suspended == suspended_) {
        return;
    }
    suspended_ = suspended;
    log::Info(suspended ? "Game suspended" : "Game resumed");
    // On resume the derived driver's OnResume runs before any listener hears of it.
    if (!suspended) {
        OnResume();
    }
    // A listener may add or remove listeners: call a copy.
    const std::vector<Listener> listeners = suspendListeners_;
    for (const Listener& listener : listeners) {
        listener.fn(suspended);
    }
}

void Driver::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quitRequested_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetSuspended(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetSuspended(false);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            RedrawWhenChanged();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat of a held key is dropped, so a press injects one down and one up. Keys
            // without a mapping are ignored.
            if (event.key.repeat == 0) {
                if (auto key = internal::KeyFromScancode(event.key.keysym.scancode)) {
                    GetInput().InjectKey(*key, event.type == SDL_KEYDOWN);
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            HandlePointerEvent(event);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = internal::PadButtonFromSdl(event.cbutton.button)) {
                GetInput().InjectButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        default:
            break;
    }
    // The derived driver gets every event, including those already handled above, and gets it
    // after the shared handling.
    HandleOwnEvent(event);
}

void Driver::RedrawWhenChanged() {
    // What the window shows may be gone, though the game's picture is the same.
    if (render_ && render_->Policy() == DrawPolicy::WhenChanged) {
        render_->RequestDraw();
    }
}

void Driver::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RedrawWhenChanged();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SetSuspended(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            RedrawWhenChanged();
            // Maximising or showing a window that was not suspended changes nothing, since
            // SetSuspended ignores an unchanged state.
            SetSuspended(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (focusListener_) {
                focusListener_(true);
            }
            engine_.SetFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Releases may never arrive once the keyboard and mouse are elsewhere.
            GetInput().InjectReleaseAll();
            // Forgetting the finger makes later motion and release events of that touch match
            // nothing, and lets the next touch take the pointer.
            activeFinger_ = -1;
            if (focusListener_) {
                focusListener_(false);
            }
            engine_.SetFocus(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested_ = true;
            break;
        default:
            break;
    }
}

void Driver::HandlePointerEvent(const SDL_Event& event) {
    engine::Input& input = GetInput();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse events; the finger events already count them.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                input.InjectPointer(LogicalToDesign(static_cast<float>(event.button.x),
                                                    static_cast<float>(event.button.y)),
                                    event.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves are passed on whether or not a button is held.
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                input.InjectPointerMove(LogicalToDesign(static_cast<float>(event.motion.x),
                                                        static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_FINGERDOWN:
            // The first finger owns the pointer until it lifts. If finger 7 is down and finger 9
            // follows, 9 is ignored throughout; after 7 lifts, 9 does not take over, and only a
            // new touch does.
            if (activeFinger_ < 0) {
                activeFinger_ = static_cast<long long>(event.tfinger.fingerId);
                input.InjectPointer(FingerToDesign(event.tfinger.x, event.tfinger.y), true);
            }
            break;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(event.tfinger.fingerId) == activeFinger_) {
                input.InjectPointerMove(FingerToDesign(event.tfinger.x, event.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            if (static_cast<long long>(event.tfinger.fingerId) == activeFinger_) {
                activeFinger_ = -1;
                input.InjectPointer(FingerToDesign(event.tfinger.x, event.tfinger.y), false);
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
