// Input: per-frame edges from injected events, key names, and SDL events through the headless
// driver (keys, controller buttons, and the pointer mapped through the letterbox).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/input.h"

namespace {

using engine::Input;
using engine::Key;
using engine::Vec2;

struct Edge {
    bool down, held, up;
    bool operator==(const Edge&) const = default;
};

std::string Show(const Edge& e) {
    return std::string(e.down ? "down " : "") + (e.held ? "held " : "") + (e.up ? "up" : "");
}

// Each frame applies a list of presses (true) and releases (false); the row gives the edges
// seen during that frame.
struct EdgeCase {
    const char* name;
    std::vector<std::vector<bool>> frames;
    std::vector<Edge> expected;
};
// Test names show the case by its name.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class InputEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(InputEdges, KeysButtonsAndPointerShareTheSameEdges) {
    const EdgeCase& c = GetParam();
    Input input;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
        for (bool down : c.frames[f]) {
            input.InjectKey(Key::R, down);
            input.InjectButton(engine::PadButton::South, down);
            input.InjectPointer({10, 20}, down);
        }
        input.BeginFrame();
        const Edge key{input.KeyDown(Key::R), input.KeyHeld(Key::R), input.KeyUp(Key::R)};
        const Edge pad{input.ButtonDown(engine::PadButton::South),
                       input.ButtonHeld(engine::PadButton::South),
                       input.ButtonUp(engine::PadButton::South)};
        const Edge pointer{input.PointerPressed(), input.PointerHeld(), input.PointerReleased()};
        EXPECT_EQ(key, c.expected[f]) << "frame " << f << ": " << Show(key);
        EXPECT_EQ(pad, c.expected[f]) << "frame " << f << ": " << Show(pad);
        EXPECT_EQ(pointer, c.expected[f]) << "frame " << f << ": " << Show(pointer);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Input, InputEdges,
    ::testing::Values(EdgeCase{"PressHoldRelease",
                               {{true}, {}, {false}, {}},
                               {{true, true, false},
                                {false, true, false},
                                {false, false, true},
                                {false, false, false}}},
                      // A tap within one frame is seen as both edges and leaves nothing held.
                      EdgeCase{"PressAndReleaseInOneFrame",
                               {{true, false}, {}},
                               {{true, false, true}, {false, false, false}}},
                      // Released and pressed again within one frame: both edges, still held.
                      EdgeCase{"ReleaseAndPressAgain",
                               {{true}, {false, true}, {}},
                               {{true, true, false}, {true, true, true}, {false, true, false}}},
                      // Repeated presses (or a release of something not held) add no edges.
                      EdgeCase{"RepeatsAddNothing",
                               {{false}, {true}, {true}, {false}, {false}},
                               {{false, false, false},
                                {true, true, false},
                                {false, true, false},
                                {false, false, true},
                                {false, false, false}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Input, EventsWaitForTheNextFrameAndReleaseAllLetsGo) {
    Input input;
    input.InjectKey(Key::Num1, true);
    EXPECT_FALSE(input.KeyHeld(Key::Num1)) << "applied only at the frame's input stage";
    input.InjectPointer({100, 200}, true);
    input.BeginFrame();
    EXPECT_TRUE(input.KeyDown(Key::Num1));
    input.InjectPointerMove({300, 400});
    input.InjectReleaseAll();
    input.BeginFrame();
    EXPECT_TRUE(input.KeyUp(Key::Num1));
    EXPECT_FALSE(input.KeyHeld(Key::Num1));
    EXPECT_TRUE(input.PointerReleased());
    EXPECT_EQ(input.PointerPosition(), (Vec2{300, 400}));
}

// What an observer hears, fed to another input, gives that input the same frame; unknown keys
// and buttons are heard by no one.
TEST(Input, AnObserverHearsEveryEventAndWhatItHeardPlaysAgain) {
    std::vector<Input::Event> heard;
    Input recorded;
    recorded.SetObserver([&](const Input::Event& event) { heard.push_back(event); });
    recorded.InjectKey(Key::Unknown, true);
    recorded.InjectButton(static_cast<engine::PadButton>(engine::kPadButtonCount), true);
    recorded.InjectKey(Key::Num2, true);
    recorded.InjectButton(engine::PadButton::Start, true);
    recorded.InjectPointer({100, 200}, true);
    recorded.InjectPointerMove({120, 210});
    recorded.BeginFrame();
    recorded.InjectReleaseAll();
    ASSERT_EQ(heard.size(), 5u);
    Input replayed;
    for (std::size_t i = 0; i < 4; ++i) {
        replayed.Inject(heard[i]);
    }
    replayed.BeginFrame();
    EXPECT_TRUE(replayed.KeyDown(Key::Num2));
    EXPECT_TRUE(replayed.ButtonDown(engine::PadButton::Start));
    EXPECT_TRUE(replayed.PointerPressed());
    EXPECT_EQ(replayed.PointerPosition(), recorded.PointerPosition());
    replayed.Inject(heard[4]);
    recorded.BeginFrame();
    replayed.BeginFrame();
    EXPECT_TRUE(replayed.KeyUp(Key::Num2) && replayed.ButtonUp(engine::PadButton::Start));
    EXPECT_EQ(replayed.PointerReleased(), recorded.PointerReleased());
    for (int i = 0; i < engine::kPadButtonCount; ++i) {
        const auto button = static_cast<engine::PadButton>(i);
        EXPECT_EQ(engine::PadButtonFromName(engine::PadButtonName(button)), button);
    }
    EXPECT_EQ(engine::PadButtonFromName("south"), engine::PadButton::South);
    EXPECT_EQ(engine::PadButtonFromName("A"), std::nullopt);
}

TEST(Input, CurrentInputAnswersTheFreeQueries) {
    EXPECT_FALSE(engine::input::KeyHeld(Key::Num2)) << "no input: nothing held";
    engine::Engine engine;
    engine::InputSystem system;
    engine.AddSystem(&system);
    system.GetInput().InjectKey(Key::Num2, true);
    engine.RunFrame(0.1f);
    EXPECT_TRUE(engine::input::KeyDown(Key::Num2));
    engine.RunFrame(0.1f);
    EXPECT_FALSE(engine::input::KeyDown(Key::Num2));
    EXPECT_TRUE(engine::input::KeyHeld(Key::Num2));
    engine.RemoveSystem(&system);
}

TEST(Input, KeyNamesOfScriptsAndSettings) {
    const std::pair<const char*, std::optional<Key>> cases[] = {
        {"1", Key::Num1},
        {"2", Key::Num2},
        {"R", Key::R},
        {"r", Key::R},
        {"Escape", Key::Escape},
        {"escape", Key::Escape},
        {"F11", Key::F11},
        {"Enter", Key::Return},
        {"Space", Key::Space},
        {"0", Key::Num0},
        {"F13", std::nullopt},
        {"", std::nullopt},
        {"Esc ape", std::nullopt},
        {"F", Key::F},
        {"F1x", std::nullopt},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(engine::KeyFromName(name), key) << name;
    }
    for (Key key : {Key::Num1, Key::Num0, Key::R, Key::Escape, Key::F11, Key::Return}) {
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key) << engine::KeyName(key);
    }
    EXPECT_EQ(engine::KeyName(Key::Return), "Return");
}

// SDL events fed to a headless driver with a window of the given size.
class DriverInput {
public:
    explicit DriverInput(int width = 720, int height = 1280)
        : driver(engine, engine::HeadlessDriver::Options{1.0f / 60.0f, width, height}) {}

    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void Mouse(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void Finger(SDL_EventType type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = WindowId();
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    Uint32 WindowId() {
        return SDL_GetWindowID(SDL_RenderGetWindow(driver.GetRender().NativeRenderer()));
    }
    Input& In() { return driver.GetInput(); }

    engine::Engine engine;
    engine::HeadlessDriver driver;
};

TEST(DriverInputTest, KeyboardAndControllerEventsReachInput) {
    DriverInput d;
    ASSERT_TRUE(d.driver.Ok());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_2;
    d.Push(key);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    d.Push(pad);
    ASSERT_TRUE(d.driver.Step());
    EXPECT_TRUE(d.In().KeyDown(Key::Num2));
    EXPECT_TRUE(d.In().ButtonDown(engine::PadButton::East));

    key.key.repeat = 1;  // auto-repeat is not a new press
    d.Push(key);
    ASSERT_TRUE(d.driver.Step());
    EXPECT_FALSE(d.In().KeyDown(Key::Num2));
    EXPECT_TRUE(d.In().KeyHeld(Key::Num2));
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    d.Push(key);
    ASSERT_TRUE(d.driver.Step());
    EXPECT_TRUE(d.In().KeyUp(Key::Num2));
}

// A window of some size shows the 720x1280 screen letterboxed; window points map to design
// points (y up), points in the bars fall outside 0..720 x 0..1280 (mouse) or on its edge
// (touch, which SDL clamps). SDL keeps the letterbox in whole window pixels and mouse
// positions in whole logical pixels, hence the tolerance of a pixel or so.
struct LetterboxCase {
    const char* name;
    int windowWidth, windowHeight;
    int mouseX, mouseY;
    Vec2 mouseDesign;
    float fingerX, fingerY;
    Vec2 fingerDesign;
};
// Test names show the case by its name.
void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.name; }

class PointerLetterbox : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(PointerLetterbox, WindowPointsMapToDesignPoints) {
    const LetterboxCase& c = GetParam();
    DriverInput d(c.windowWidth, c.windowHeight);
    ASSERT_TRUE(d.driver.Ok());
    EXPECT_EQ(d.driver.ScreenWidth(), c.windowWidth);
    EXPECT_EQ(d.driver.ScreenHeight(), c.windowHeight);

    d.Mouse(c.mouseX, c.mouseY, true);
    ASSERT_TRUE(d.driver.Step());
    EXPECT_TRUE(d.In().PointerPressed());
    EXPECT_NEAR(d.In().PointerPosition().x, c.mouseDesign.x, 1.5f);
    EXPECT_NEAR(d.In().PointerPosition().y, c.mouseDesign.y, 1.5f);
    d.Mouse(c.mouseX, c.mouseY, false);

    d.Finger(SDL_FINGERDOWN, 7, c.fingerX, c.fingerY);
    d.Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger does not move the pointer
    ASSERT_TRUE(d.driver.Step());
    EXPECT_TRUE(d.In().PointerReleased());
    EXPECT_TRUE(d.In().PointerPressed());
    EXPECT_NEAR(d.In().PointerPosition().x, c.fingerDesign.x, 1.5f);
    EXPECT_NEAR(d.In().PointerPosition().y, c.fingerDesign.y, 1.5f);
    d.Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    ASSERT_TRUE(d.driver.Step());
    EXPECT_TRUE(d.In().PointerHeld()) << "only the first finger's release lets go";
    d.Finger(SDL_FINGERUP, 7, c.fingerX, c.fingerY);
    ASSERT_TRUE(d.driver.Step());
    EXPECT_TRUE(d.In().PointerReleased());
}

INSTANTIATE_TEST_SUITE_P(
    Input, PointerLetterbox,
    ::testing::Values(
        // The design size itself: no bars.
        LetterboxCase{"DesignSize", 720, 1280, 100, 200, {100, 1080}, 0.5f, 0.25f, {360, 960}},
        // Square window: bars left and right, the picture 562.5 wide from x = 218.75.
        LetterboxCase{"SquarePillarbox", 1000, 1000, 275, 500, {72, 640}, 0.1f, 0.5f, {0, 640}},
        // Narrow window: bars above and below, the picture 711 high from y = 144.4.
        LetterboxCase{
            "NarrowLetterbox", 400, 1000, 100, 300, {180, 1000}, 0.25f, 0.32222f, {180, 960}},
        // Mouse in the top bar: above the screen.
        LetterboxCase{"MouseInTopBar", 400, 1000, 200, 10, {360, 1521}, 0.5f, 0.5f, {360, 640}},
        // Twice the design size (a high-DPI phone).
        LetterboxCase{"DoubleSize", 1440, 2560, 720, 1280, {360, 640}, 0.75f, 0.0f, {540, 1280}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
