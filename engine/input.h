// Input: the keyboard, the one pointer (mouse and touch) and game controller buttons as the game
// reads them during a frame: what went down this frame, what is held, what was released.
//
// Events are queued (by the driver from SDL, or injected by tests and the input script) and
// applied at the start of the next frame, in the Input stage (InputSystem). Every event in the
// queue counts: a press and a release that arrive within one frame show as both "down this
// frame" and "released this frame", and the key is not held afterwards.
//
// Pointer coordinates are design coordinates of the 720x1280 portrait screen: x from the left
// edge (0..720), y from the bottom edge (0..1280), so y grows upwards as in the world and in the
// UI's rect layout. The driver converts window coordinates (y down, letterboxed) into these;
// a point in the letterbox bars lies outside 0..720 x 0..1280.
//
// Every event fed is also told to the observer when one is set (a session record writes them
// down), and an event told so can be fed again as it was (a replay): Inject(event).
//
// Limits: one pointer (the mouse's left button, or the first finger down until it lifts);
// main thread only; one Input is current at a time (the one of the running InputSystem).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/math.h"

namespace engine {

// Keyboard keys by position. Values are the USB HID keyboard usages, which SDL's scancodes
// follow, so the translation is a range check.
// clang-format off
enum class Key : std::uint16_t {
    Unknown = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
    Return = 40, Escape, Backspace, Tab, Space,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Right = 79, Left, Down, Up,
    Keypad1 = 89, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, Keypad0,
    LeftCtrl = 224, LeftShift, LeftAlt, LeftGui, RightCtrl, RightShift, RightAlt, RightGui,
};
// clang-format on
inline constexpr int kKeyCount = 256;

// The key an input script or a setting names: "1", "2", "R", "Escape", "F11", "Space",
// "Return" (or "Enter"), "Left" ... Letters match in either case; unknown names give nothing.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);  // "" for a key without a name

// Game controller buttons, named by position (South is A on an Xbox pad, Cross on a PlayStation).
// clang-format off
enum class PadButton : std::uint8_t {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder,
    RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
};
// clang-format on
inline constexpr int kPadButtonCount = 15;

// "South", "Start", "DpadUp" ... as the enum spells them (case-insensitive); unknown: nothing.
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::string_view PadButtonName(PadButton button);

class Input {
public:
    // One fed event as the queue keeps it: a key (code: Key), a pointer press or release or
    // move (position in design coordinates), a controller button (code: PadButton), or the
    // release of everything held.
    enum class EventKind : std::uint8_t { Key, Pointer, PointerMove, Button, ReleaseAll };
    struct Event {
        EventKind kind;
        bool down = false;
        std::uint16_t code = 0;
        Vec2 position;
    };

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The input of the running InputSystem (asserts there is one); HasCurrent to ask first.
    static Input& Current();
    static bool HasCurrent();

    // Keys.
    bool KeyDown(Key key) const;  // went down this frame
    bool KeyHeld(Key key) const;  // down now
    bool KeyUp(Key key) const;    // released this frame

    // The pointer, in design coordinates (see the top of this file).
    bool PointerPressed() const { return pointerPressed_; }
    bool PointerReleased() const { return pointerReleased_; }
    bool PointerHeld() const { return pointerHeld_; }
    Vec2 PointerPosition() const { return pointerPosition_; }

    // Game controller buttons (any connected controller).
    bool ButtonDown(PadButton button) const;
    bool ButtonHeld(PadButton button) const;
    bool ButtonUp(PadButton button) const;

    // Feeding: queued, applied at the start of the next frame's Input stage.
    void InjectKey(Key key, bool down);
    void InjectPointer(Vec2 designPosition, bool down);
    void InjectPointerMove(Vec2 designPosition);
    void InjectButton(PadButton button, bool down);
    // Releases everything held (queued like any event), e.g. when a window loses its keyboard.
    void InjectReleaseAll();
    // Feeds an event as an observer heard it (an unknown key or button is dropped).
    void Inject(const Event& event);
    // Hears every event fed from now on, as it is queued; an empty function stops it.
    void SetObserver(std::function<void(const Event&)> observer) {
        observer_ = std::move(observer);
    }

    // Clears this frame's edges and applies the queued events. The Input stage calls it.
    void BeginFrame();

private:
    struct Edges {
        bool held = false, down = false, up = false;
        void Apply(bool press);
    };
    void Apply(const Event& event);
    void Queue(const Event& event);

    std::vector<Event> queue_;
    std::function<void(const Event&)> observer_;
    std::array<Edges, kKeyCount> keys_{};
    std::array<Edges, kPadButtonCount> buttons_{};
    bool pointerPressed_ = false, pointerReleased_ = false, pointerHeld_ = false;
    Vec2 pointerPosition_;
    Input* previous_ = nullptr;  // the input that was current before this one
};

// Runs the Input stage: applies the events queued since the last frame.
class InputSystem final : public System {
public:
    engine::Input& GetInput() { return input_; }
    void Input() override { input_.BeginFrame(); }

private:
    engine::Input input_;
};

// The current input's queries, false (or the origin) when no input runs.
namespace input {
bool KeyDown(Key key);
bool KeyHeld(Key key);
bool KeyUp(Key key);
bool PointerPressed();
bool PointerReleased();
bool PointerHeld();
Vec2 PointerPosition();
bool ButtonDown(PadButton button);
bool ButtonHeld(PadButton button);
}  // namespace input

}  // namespace engine
