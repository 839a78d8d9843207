// Opens the real windowed driver (on Xvfb under ctest), presents frames of a small scene with a
// sprite, toggles fullscreen with F11, and writes a screenshot; fails unless the window opened
// at the expected size, the screenshot shows more than one colour, and a still scene is
// presented only when it changes.
//
// Usage: window_test SCREENSHOT.png [--software]
#include <SDL.h>

#include <cstdio>
#include <set>
#include <string>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace {

// Counts failed checks without stopping the run, so one run reports several faults; main turns the
// total into the exit status.
int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) {
        ++failures;
    }
}

// Queues a press and its release, so the key is not left held down. Nothing reacts until the
// driver next runs frames, hence the Run after each call. The zeroed event also leaves the repeat
// flag at 0, as for a fresh press.
void PressKey(SDL_Scancode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = key;
        SDL_PushEvent(&e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool software = argc == 3 && std::string(argv[2]) == "--software";
    if (argc != 2 && !software) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png [--software]\n", argv[0]);
        return 2;
    }
    const std::string shotPath = argv[1];
    std::remove(shotPath.c_str());

    engine::Engine engine;
    engine::WindowedDriver::Options options;
    options.forceSoftware = software;
    engine::WindowedDriver driver(engine, options);
    Check(driver.Ok(), "the window and renderer opened");
    if (!driver.Ok()) {
        return 1;
    }
    std::printf("renderer: %s, screen %dx%d\n", driver.RendererName().c_str(), driver.ScreenWidth(),
                driver.ScreenHeight());
    if (software) {
        Check(driver.RendererName() == "software", "the software renderer draws");
    }

    // Portrait, about 90% of the usable display height, in the design aspect.
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int height = driver.ScreenHeight(), width = driver.ScreenWidth();
    Check(std::abs(height - static_cast<int>(usable.h * 0.9f)) <= 2,
          "window height is 90% of the usable display height");
    Check(std::abs(width * engine::kDesignHeight - height * engine::kDesignWidth) <=
              engine::kDesignHeight * 2,
          "window has the design aspect");

    engine::Node* cameraNode = engine::Node::Create("Main Camera");
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->SetMainTagged(true);
    camera->SetOrthographicSize(6.4f);
    camera->SetBackgroundColor(engine::Color::FromHex(0x7EC8F0));
    engine::Node* brick = engine::Node::Create("Brick");
    auto* sprite = brick->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite(engine::SpriteFromTexture(
        engine::CreateTexture(engine::Image::Filled(200, 80, engine::Color::FromHex(0xE8894A))),
        "brick"));

    Check(driver.Run(20) == 20, "20 frames ran");
    PressKey(SDL_SCANCODE_F11);
    driver.Run(10);
    const bool fullscreen = driver.Fullscreen();
    std::printf("after F11: fullscreen %s, screen %dx%d\n", fullscreen ? "on" : "off",
                driver.ScreenWidth(), driver.ScreenHeight());
    Check(fullscreen, "F11 turned borderless fullscreen on");
    PressKey(SDL_SCANCODE_F11);
    driver.Run(10);
    Check(!driver.Fullscreen(), "F11 turned fullscreen off again");
    Check(driver.ScreenWidth() == width && driver.ScreenHeight() == height,
          "leaving fullscreen gave the window its size back");

    // A window wider than the design aspect shows the screen between black bars. (Xvfb has no
    // window manager to make fullscreen windows cover the display, so a resize shows this.)
    SDL_SetWindowSize(SDL_RenderGetWindow(driver.GetRender().NativeRenderer()), 1000, 1000);
    driver.Run(5);
    const std::string widePath = shotPath + ".wide.png";
    driver.GetRender().RequestScreenshot(widePath);
    driver.Run(1);
    const engine::Image wide = engine::Image::Load(widePath).value_or(engine::Image{});
    Check(wide.width == 1000 && wide.height == 1000, "the wide window's screenshot is 1000x1000");
    if (wide.width == 1000 && wide.height == 1000) {
        const std::uint32_t sky = engine::PackRgba(engine::Color::FromHex(0x7EC8F0));
        Check(wide.At(100, 500) == 0x000000FFu && wide.At(900, 500) == 0x000000FFu,
              "black bars left and right");
        Check(wide.At(240, 10) == sky && wide.At(760, 990) == sky,
              "the sky fills the letterboxed screen from top to bottom");
    }
    SDL_SetWindowSize(SDL_RenderGetWindow(driver.GetRender().NativeRenderer()), width, height);
    driver.Run(5);

    driver.GetRender().RequestScreenshot(shotPath);
    driver.Run(1);
    // The scene stands still: its frames run but show nothing new, until something moves.
    const long long presented = driver.PresentedFrames();
    driver.Run(5);
    Check(driver.PresentedFrames() == presented, "frames of a still scene are not presented");
    brick->SetPosition({0, 1, 0});
    driver.Run(1);
    Check(driver.PresentedFrames() == presented + 1, "a moved sprite is presented");
    const auto shot = engine::Image::Load(shotPath);
    Check(shot.has_value(), "the screenshot decodes");
    if (shot) {
        std::set<std::uint32_t> colours(shot->pixels.begin(), shot->pixels.end());
        std::printf("screenshot %dx%d, %zu colours\n", shot->width, shot->height, colours.size());
        Check(colours.size() > 1, "the screenshot is not blank");
        Check(shot->width == driver.ScreenWidth() && shot->height == driver.ScreenHeight(),
              "the screenshot has the drawable's size");
    }
    return failures == 0 ? 0 : 1;
}
