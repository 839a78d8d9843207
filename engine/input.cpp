/*
 * Turns injected key, button and pointer events into state that game code polls once a frame. The
 * Inject functions queue events and show each to the observer, if one is set; the polled state
 * stays as it was until BeginFrame clears the last frame's edges and applies the queue in order.
 * Down and up flags therefore last one frame, while held flags and the pointer position persist. A
 * new input becomes the current one and its destructor puts the previous one back; the free
 * functions in namespace input read whichever is current.
 */
#include "engine/input.h"

#include <algorithm>
#include <cctype>

#include "engine/assert.h"

namespace engine {
namespace {

Input* gCurrent = nullptr;

struct NamedKey {
    std::string_view name;
    Key key;
};

// Order matters: KeyName returns the first match, so Return must stay ahead of Enter, the second
// spelling of the same key.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", Key::Escape},     {"Return", Key::Return},       {"Enter", Key::Return},
    {"Space", Key::Space},       {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
    {"Left", Key::Left},         {"Right", Key::Right},         {"Up", Key::Up},
    {"Down", Key::Down},         {"LeftShift", Key::LeftShift}, {"RightShift", Key::RightShift},
    {"LeftCtrl", Key::LeftCtrl}, {"RightCtrl", Key::RightCtrl}, {"LeftAlt", Key::LeftAlt},
    {"RightAlt", Key::RightAlt},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, and a plain char
               // may be negative, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Sends a key outside the table to slot 0, which keeps state lookups inside the array. InjectKey
// drops whatever maps to 0, so that slot never reads as pressed.
std::size_t KeyIndex(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < static_cast<std::size_t>(kKeyCount) ? index : 0;
}

}  // namespace

// Tries single characters, then function keys, then the table, ignoring case throughout. An empty
// or unknown name gives nullopt.
std::optional<Key> KeyFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') {
            // Relies on the letter keys being consecutive: "c" becomes 'C', which is Key::A + 2.
            return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        }
        if (c >= '1' && c <= '9') {
            return static_cast<Key>(static_cast<int>(Key::Num1) + (c - '1'));
        }
        // Zero is handled apart because its key follows the one for 9 instead of preceding the one
        // for 1.
        if (c == '0') {
            return Key::Num0;
        }
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') {
                // Marks a suffix that is not a number, so "F1x" fails the range check below and
                // falls through to the table.
                number = -1;
                break;
            }
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 12) {
            // "F12" gives Key::F1 + 11. Leading zeros are accepted, so "F05" is F5.
            return static_cast<Key>(static_cast<int>(Key::F1) + number - 1);
        }
    }
    for (const NamedKey& named : kNamedKeys) {
        if (SameIgnoringCase(named.name, name)) {
            return named.key;
        }
    }
    return std::nullopt;
}

// Gives the spelling that KeyFromName reads back to the same key, or an empty view for a key
// without a name. The views point at static text, so callers may keep them.
std::string_view KeyName(Key key) {
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view kDigits = "1234567890";  // in key order: 1 .. 9, then 0
    static constexpr std::string_view kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    const int code = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) {
        return kLetters.substr(static_cast<std::size_t>(code - static_cast<int>(Key::A)), 1);
    }
    if (key >= Key::Num1 && key <= Key::Num0) {
        // Num1 has offset 0 and gives "1"; Num0 has offset 9 and gives "0".
        return kDigits.substr(static_cast<std::size_t>(code - static_cast<int>(Key::Num1)), 1);
    }
    if (key >= Key::F1 && key <= Key::F12) {
        return kFunctionKeys[code - static_cast<int>(Key::F1)];
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) {
            return named.name;  // the first name listed for a key
        }
    }
    return {};
}

namespace {
// Indexed by the numeric value of PadButton in both directions, so the order here must match the
// enum's.
constexpr std::string_view kPadButtonNames[kPadButtonCount] = {
    "South",         "East",   "West",      "North",      "Back",
    "Guide",         "Start",  "LeftStick", "RightStick", "LeftShoulder",
    "RightShoulder", "DpadUp", "DpadDown",  "DpadLeft",   "DpadRight",
};
}  // namespace

std::optional<PadButton> PadButtonFromName(std::string_view name) {
    for (int i = 0; i < kPadButtonCount; ++i) {
        if (SameIgnoringCase(kPadButtonNames[i], name)) {
            return static_cast<PadButton>(i);
        }
    }
    return std::nullopt;
}

std::string_view PadButtonName(PadButton button) {
    const auto index = static_cast<std::size_t>(button);
    return index < static_cast<std::size_t>(kPadButtonCount) ? kPadButtonNames[index] : "";
}

// Sets an edge only when the state changes, so a repeated press of a held key does not raise down
// again. Edges are not cleared here: a press and release applied in one frame leave down and up
// both true and held false, so a quick tap is still seen.
void Input::Edges::Apply(bool press) {
    if (press && !held) {
        down = true;
    } else if (!press && held) {
        up = true;
    }
    held = press;
}

Input::Input() : previous_(gCurrent) {
    gCurrent = this;
}

Input::~Input() {
    // An input that is not the current one leaves the pointer alone. Inputs should end in the
    // reverse order of their creation, because previous_ is put back without a check.
    if (gCurrent == this) {
        gCurrent = previous_;
    }
}

Input& Input::Current() {
    BH_ASSERT(gCurrent, "no input runs");
    return *gCurrent;
}

bool Input::HasCurrent() {
    return gCurrent != nullptr;
}

bool Input::KeyDown(Key key) const {
    return keys_[KeyIndex(key)].down;
}
bool Input::KeyHeld(Key key) const {
    return keys_[KeyIndex(key)].held;
}
bool Input::KeyUp(Key key) const {
    return keys_[KeyIndex(key)].up;
}

bool Input::ButtonDown(PadButton button) const {
    return buttons_[static_cast<std::size_t>(button)].down;
}
bool Input::ButtonHeld(PadButton button) const {
    return buttons_[static_cast<std::size_t>(button)].held;
}
bool Input::ButtonUp(PadButton button) const {
    return buttons_[static_cast<std::size_t>(button)].up;
}

void Input::Queue(const Event& event) {
    queue_.push_back(event);
    // The observer hears an event when it is queued, before a frame has applied it, so polled
    // state does not reflect it yet.
    if (observer_) {
        observer_(event);
    }
}

void Input::InjectKey(Key key, bool down) {
    if (KeyIndex(key) != 0) {
        Queue({EventKind::Key, down, static_cast<std::uint16_t>(key), {}});
    }
}

void Input::InjectPointer(Vec2 designPosition, bool down) {
    Queue({EventKind::Pointer, down, 0, designPosition});
}

void Input::InjectPointerMove(Vec2 designPosition) {
    Queue({EventKind::PointerMove, false, 0, designPosition});
}

void Input::InjectButton(PadButton button, bool down) {
    // Unlike keys, index 0 is a real button here (South), so it is let through.
    if (static_cast<int>(button) < kPadButtonCount) {
        Queue({EventKind::Button, down, static_cast<std::uint16_t>(button), {}});
    }
}

void Input::InjectReleaseAll() {
    Queue({EventKind::ReleaseAll, false, 0, {}});
}

// Passes a ready-made event through the typed functions, so it meets the same code checks as a
// direct call and reaches the observer too.
void Input::Inject(const Event& event) {
    switch (event.kind) {
        case EventKind::Key:
            InjectKey(static_cast<Key>(event.code), event.down);
            break;
        case EventKind::Pointer:
            InjectPointer(event.position, event.down);
            break;
        case EventKind::PointerMove:
            InjectPointerMove(event.position);
            break;
        case EventKind::Button:
            InjectButton(static_cast<PadButton>(event.code), event.down);
            break;
        case EventKind::ReleaseAll:
            InjectReleaseAll();
            break;
    }
}

void Input::BeginFrame() {
    for (Edges& e : keys_) {
        e.down = e.up = false;
    }
    for (Edges& e : buttons_) {
        e.down = e.up = false;
    }
    pointerPressed_ = pointerReleased_ = false;
    // Events injected while applying (none today) wait for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& event : events) {
        Apply(event);
    }
}

void Input::Apply(const Event& event) {
    switch (event.kind) {
        case EventKind::Key:
            // InjectKey has already dropped codes outside the table, so the code serves directly
            // as the index.
            keys_[event.code].Apply(event.down);
            break;
        case EventKind::Button:
            buttons_[event.code].Apply(event.down);
            break;
        case EventKind::Pointer:
            pointerPosition_ = event.position;
            // Same edge rule as for keys: a second press while held only moves the pointer. A
            // release also updates the position, so a drag ends where it was let go.
            if (event.down && !pointerHeld_) {
                pointerPressed_ = true;
            } else if (!event.down && pointerHeld_) {
                pointerReleased_ = true;
            }
            pointerHeld_ = event.down;
            break;
        case EventKind::PointerMove:
            pointerPosition_ = event.position;
            break;
        case EventKind::ReleaseAll:
            for (Edges& e : keys_) {
                // Raises up only on keys that were held, so the rest report no release.
                e.Apply(false);
            }
            for (Edges& e : buttons_) {
                e.Apply(false);
            }
            // The position stays where it was; only the press ends.
            if (pointerHeld_) {
                pointerReleased_ = true;
                pointerHeld_ = false;
            }
            break;
    }
}

namespace input {
bool KeyDown(Key key) {
    return Input::HasCurrent() && Input::Current().KeyDown(key);
}
bool KeyHeld(Key key) {
    return Input::HasCurrent() && Input::Current().KeyHeld(key);
}
bool KeyUp(Key key) {
    return Input::HasCurrent() && Input::Current().KeyUp(key);
}
bool PointerPressed() {
    return Input::HasCurrent() && Input::Current().PointerPressed();
}
bool PointerReleased() {
    return Input::HasCurrent() && Input::Current().PointerReleased();
}
bool PointerHeld() {
    return Input::HasCurrent() && Input::Current().PointerHeld();
}
Vec2 PointerPosition() {
    // The fallback looks like any other position to a caller, but the pointer flags above are all
    // false in that case.
    return Input::HasCurrent() ? Input::Current().PointerPosition() : Vec2{};
}
bool ButtonDown(PadButton button) {
    return Input::HasCurrent() && Input::Current().ButtonDown(button);
}
bool ButtonHeld(PadButton button) {
    return Input::HasCurrent() && Input::Current().ButtonHeld(button);
}
}  // namespace input

}  // namespace engine
