/*
 * Answers questions about the machine by asking Driver::Active() anew on each call, so the results
 * follow whichever driver is attached and fall back to fixed values when there is none or it is
 * not Ok. The model name is the exception: it comes from system files and SDL, and is kept for the
 * rest of the process. Vibrate tries the driver's rumble first, then builds a tween sequence on
 * the main camera; gShake holds that sequence so that the next call can end it.
 */
#include "engine/device.h"

#include <SDL.h>

#include <array>
#include <fstream>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/tween.h"

namespace engine::device {
namespace {

// Quotes count as blanks here because os-release values may be quoted. Text made only of these
// characters gives an empty string.
std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n\"");
    const auto last = text.find_last_not_of(" \t\r\n\"");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string FirstLine(const char* path) {
    // A file that cannot be opened leaves the line empty, so callers treat it like a blank one.
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return Trimmed(line);
}

std::string OsPrettyName() {
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        // Searching backwards from position 0 can match only at the start of the line; 12 is the
        // length of the key with its equals sign.
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            return Trimmed(line.substr(12));
        }
    }
    return {};
}

std::string ReadModel() {
    std::string model = FirstLine("/sys/class/dmi/id/product_name");
    // Boards without a real name carry placeholders in the firmware.
    if (model.empty() || model == "To Be Filled By O.E.M." || model == "System Product Name" ||
        model == "Default string") {
        model = OsPrettyName();
    }
    if (model.empty()) {
        model = SDL_GetPlatform();
    }
    return model.empty() || model == "Unknown" ? "Unknown device" : model;
}

// The running shake, so a new vibration takes over from it instead of adding to it.
Ref<Sequence> gShake;

void ShakeCamera(Camera& camera) {
    if (gShake) {
        gShake->Kill();
    }
    // A short decaying wobble about the view centre, a few percent of the view's height; fixed,
    // so it draws nothing from the game's random source.
    const float amplitude = camera.OrthographicSize() * 0.03f;
    // With a view size of 10 the amplitude is 0.3, so the first step aims at (0.3, 0.18). The
    // closing zero point brings the view back to its centre.
    static constexpr std::array<Vec2, 6> kPath = {
        {{1.0f, 0.6f}, {-0.9f, -0.5f}, {0.7f, -0.4f}, {-0.5f, 0.4f}, {0.25f, -0.2f}, {0, 0}}};
    constexpr float kStep = 0.05f;
    // The lambdas outlive this call, so they hold a Ref and test it each time in case the camera
    // is gone.
    Ref<Camera> target(&camera);
    Sequence& shake = tween::NewSequence();
    for (const Vec2& p : kPath) {
        shake.Append(tween::Custom(
                         camera, [target] { return target ? target->ShakeOffset() : Vec3{}; },
                         [target](Vec3 v) {
                             if (target) {
                                 target->SetShakeOffset(v);
                             }
                         },
                         Vec3{p.x * amplitude, p.y * amplitude, 0}, kStep)
                         .SetEase(Ease::Linear));
    }
    // A killed sequence may stop before the zero point, so the offset is cleared here as well.
    shake.OnKill([target] {
        if (target) {
            target->SetShakeOffset({});
        }
    });
    gShake = &shake;
}

}  // namespace

int ScreenWidth() {
    const Driver* driver = Driver::Active();
    return driver && driver->Ok() ? driver->ScreenWidth() : kDesignWidth;
}

int ScreenHeight() {
    const Driver* driver = Driver::Active();
    return driver && driver->Ok() ? driver->ScreenHeight() : kDesignHeight;
}

float Dpi() {
    const Driver* driver = Driver::Active();
    return driver && driver->Ok() ? driver->Dpi() : 96.0f;
}

const std::string& Model() {
    static const std::string model = ReadModel();
    return model;
}

void Vibrate() {
    constexpr float kStrength = 0.8f, kSeconds = 0.3f;
    if (Driver* driver = Driver::Active(); driver && driver->Rumble(kStrength, kSeconds)) {
        log::Info(kRumbleMessage);
        return;
    }
    // Without a current engine, Camera::Main is not called at all.
    Camera* camera = Engine::HasCurrent() ? Camera::Main() : nullptr;
    if (!camera) {
        log::Info(kNoCameraMessage);
        return;
    }
    log::Info(kShakeMessage);
    ShakeCamera(*camera);
}

void Quit() {
    if (Driver* driver = Driver::Active()) {
        log::Info("Quit requested");
        driver->RequestQuit();
        return;
    }
    log::Warning("Quit requested, but no driver runs");
}

bool ShowErrorBox(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(),
                                    nullptr) == 0;
}

}  // namespace engine::device
