// Driver: runs the game on SDL, windowed or headless, through one loop that the game never
// needs to tell apart. Each turn of the loop pumps the events (into Input, the window state and
// focus), runs Engine::RunFrame with the frame time, and presents the drawn frame.
//
//   WindowedDriver  a resizable portrait window (about 90% of the usable display height at
//                   first), letterboxed to 720x1280, high-DPI aware; F11 or Alt+Enter toggles
//                   borderless fullscreen. Accelerated renderer with vsync, software renderer
//                   when that fails. Frame time is measured (at most 0.25 s); frames are paced
//                   to the engine's target frame rate when vsync does not do it.
//                   It draws only frames whose picture changed (DrawPolicy::WhenChanged,
//                   engine/render.h); after a frame that showed nothing new it sleeps on events
//                   until the next delayed call falls due, or at most 0.125 s so that what
//                   updates poll (a countdown) still shows, or only to the next frame's slot
//                   while tweens or routines run. While anything moves, every frame draws at
//                   the display rate. An expose or a resize draws again.
//   HeadlessDriver  SDL's offscreen (or dummy) video driver, dummy audio, software renderer,
//                   no vsync, a 720x1280 window that is never shown; a fixed frame time
//                   (1/60 s unless set), so runs with the same inputs are the same run.
//                   Every frame is drawn unless the render system is told to draw only the
//                   frames asked for (GetRender().SetPolicy(DrawPolicy::WhenAsked),
//                   engine/render.h): most of a headless frame's time is the software renderer's,
//                   and a run that looks at few of its frames need not pay it on the others.
//                   A frame that is not drawn is not presented either.
//
// Suspension: a minimised window (or an app sent to the background) suspends the game as a
// phone does: no frames run, no game time passes, the loop sleeps on events; suspend listeners
// hear true on suspend and false on resume (audio pauses its music there). The first frame
// after resuming lasts one target frame, not the time spent away.
//
// Focus lost and gained reach every component through Engine::SetFocus. A window close or an
// application quit request ends the loop; so does RequestQuit, after the frame in progress.
//
// Construct a driver after the engine and destroy it before: it registers its input and render
// systems with the engine and removes them again. One driver at a time (Driver::Active).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/render.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Driver {
public:
    virtual ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The running driver, or null.
    static Driver* Active();
    // Whether SDL could be started and a window and renderer made; a driver that failed logged
    // why and runs no frames.
    bool Ok() const { return render_ != nullptr; }

    // Runs frames until `maxFrames` have run (0 or less: no limit) or a quit; returns the
    // number of frames run.
    int Run(int maxFrames = 0);
    // One turn of the loop: pumps events, then runs and presents one frame unless quitting or
    // suspended (a suspended turn sleeps until an event comes). True when a frame ran.
    bool Step();

    // Ends the loop after the frame in progress.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    bool Suspended() const { return suspended_; }

    // Session records and replays: the hook sees the time of each frame before the frame runs
    // (the driver's own: measured in a window, fixed headless) and answers the time the frame
    // runs with. An empty function leaves the driver's own time.
    void SetFrameTimeHook(std::function<float(float driverTime)> hook) {
        frameTimeHook_ = std::move(hook);
    }
    // Hears each focus change the window reports, just before the game does.
    void SetFocusListener(std::function<void(bool focused)> listener) {
        focusListener_ = std::move(listener);
    }

    // Called with true when the game is suspended and false when it resumes.
    int AddSuspendListener(std::function<void(bool suspended)> listener);
    void RemoveSuspendListener(int id);

    // Screen in pixels of the drawable (the window's, high-DPI included) and its dots per inch.
    virtual int ScreenWidth() const;
    virtual int ScreenHeight() const;
    virtual float Dpi() const = 0;
    // Rumbles the first connected game controller; false when there is none to rumble.
    virtual bool Rumble(float strength, float seconds) { return false; }

    Engine& GetEngine() { return engine_; }
    engine::Input& GetInput() { return input_.GetInput(); }
    RenderSystem& GetRender() { return *render_; }

    // Feeds one SDL event as the loop does (tests use this in place of a real window).
    void HandleEvent(const SDL_Event& event);

    // Frames presented so far (a frame not drawn is not presented).
    long long PresentedFrames() const { return presentedFrames_; }

protected:
    explicit Driver(Engine& engine);
    // Registers the systems once window and renderer exist (called by the derived constructor).
    void Attach(SDL_Window* window, SDL_Renderer* renderer);
    // Removes the systems and takes back texture uploads; derived destructors call it before
    // they destroy the renderer.
    void Detach();

    virtual float NextFrameTime() = 0;
    virtual void Present();
    // The loop is suspended: waits for the next event (or a short while) and hands it on.
    virtual void WaitWhileSuspended() = 0;
    // A frame under DrawPolicy::WhenChanged showed nothing new: a driver that keeps real time
    // may wait for an event here (it hands it on) until the game needs another frame.
    virtual void WaitWhileStill() {}
    // Events only one kind of driver acts on (fullscreen keys, controllers).
    virtual void HandleOwnEvent(const SDL_Event& event) {}
    virtual void OnResume() {}
    void SetSuspended(bool suspended);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;

private:
    void HandleWindowEvent(const SDL_Event& event);
    void HandlePointerEvent(const SDL_Event& event);
    // Under DrawPolicy::WhenChanged, draws the next frame even if its picture is the same.
    void RedrawWhenChanged();

    Engine& engine_;
    InputSystem input_;
    std::unique_ptr<RenderSystem> render_;
    struct Listener {
        int id;
        std::function<void(bool)> fn;
    };
    std::vector<Listener> suspendListeners_;
    std::function<float(float)> frameTimeHook_;
    std::function<void(bool)> focusListener_;
    int nextListenerId_ = 1;
    long long activeFinger_ = -1;  // the touch finger that drives the pointer, -1 when none
    bool quitRequested_ = false;
    bool suspended_ = false;
    long long presentedFrames_ = 0;
};

class WindowedDriver final : public Driver {
public:
    struct Options {
        std::string title = "brickhop";
        bool vsync = true;
        bool fullscreen = false;      // start in borderless fullscreen
        bool forceSoftware = false;   // skip the accelerated renderer
        bool drawOnlyChanges = true;  // DrawPolicy::WhenChanged; false draws every frame
    };
    explicit WindowedDriver(Engine& engine) : WindowedDriver(engine, Options{}) {}
    WindowedDriver(Engine& engine, Options options);
    ~WindowedDriver() override;

    float Dpi() const override;
    bool Rumble(float strength, float seconds) override;
    void ToggleFullscreen();
    bool Fullscreen() const;
    // The renderer SDL gave ("opengl", "software", ...).
    const std::string& RendererName() const { return rendererName_; }

private:
    float NextFrameTime() override;
    void Present() override;
    void WaitWhileSuspended() override;
    void WaitWhileStill() override;
    void HandleOwnEvent(const SDL_Event& event) override;
    void OnResume() override;
    // Moves the pacing schedule on by one frame and returns when that frame is due
    // (performance counter), or 0 when frames are not paced.
    unsigned long long NextSlot();

    Options options_;
    std::string rendererName_;
    bool vsyncActive_ = false;
    bool sdlStarted_ = false;
    bool controllersStarted_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the window's size before fullscreen
    unsigned long long lastFrameCounter_ = 0;     // performance counter at the previous frame
    unsigned long long nextDeadline_ = 0;         // when the next frame is due (pacing)
    unsigned long long startCounter_ = 0;         // performance counter when the window opened
    std::vector<void*> controllers_;              // SDL_GameController*, kept in SDL's order
};

class HeadlessDriver final : public Driver {
public:
    struct Options {
        float frameTime = 1.0f / 60.0f;
        // The offscreen window; other sizes letterbox as a real window would (tests use them).
        int width = kDesignWidth;
        int height = kDesignHeight;
    };
    explicit HeadlessDriver(Engine& engine) : HeadlessDriver(engine, Options{}) {}
    HeadlessDriver(Engine& engine, Options options);
    ~HeadlessDriver() override;

    float Dpi() const override { return 96; }
    float FrameTime() const { return options_.frameTime; }

private:
    float NextFrameTime() override { return options_.frameTime; }
    void WaitWhileSuspended() override;

    Options options_;
    bool sdlStarted_ = false;
};

}  // namespace engine
