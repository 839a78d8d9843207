// Utility: screenshots, the media scanner stand-in and the network check.
#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/render.h"
#include "engine/store.h"
#include "util/utility.h"

namespace {

// 100 ns intervals from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffset = 116444736000000000;

std::int64_t FileTimeNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Converts to 100 ns ticks before adding, since the offset is in that unit.
    return std::chrono::duration_cast<Utility::Ticks>(now).count() + kFileTimeEpochOffset;
}

}  // namespace

std::optional<engine::Image> Utility::CaptureScreen() {
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (!render) {
        engine::log::Error("CaptureScreen: nothing is drawn (no renderer)");
        return std::nullopt;
    }
    engine::Image image = render->ReadScreen();
    // An RGB picture: every pixel opaque.
    for (std::uint32_t& pixel : image.pixels) {
        // The low byte of a pixel is its alpha; setting it to 255 leaves the other three bytes as
        // read.
        pixel |= 0xFFu;
    }
    return image;
}

std::string Utility::ScreenshotFolder(const std::string& persistentDataPath) {
    // Cuts at the first "Android" and keeps the slash before it, so "/sd/Android/data" gives
    // "/sd//Pictures/Screenshots"; the doubled slash names the same folder.
    const std::size_t android = persistentDataPath.find("Android");
    std::string base =
        android == std::string::npos ? persistentDataPath : persistentDataPath.substr(0, android);
    return base + "/Pictures/Screenshots";
}

std::string Utility::SaveImage(const engine::Image& texture) {
    const std::string& storePath = engine::Store::Current().FilePath();
    if (storePath.empty()) {
        engine::log::Error("SaveImage: there is no data folder (the store lives in memory)");
        return "";
    }
    const std::string folder =
        ScreenshotFolder(std::filesystem::path(storePath).parent_path().string());
    std::error_code error;
    // The error_code form reports failure here instead of throwing, and a folder that already
    // exists is no error. The check below tests it first, so no picture is written after a
    // failure.
    std::filesystem::create_directories(folder, error);
    const std::string file = folder + "/ScreenShot" + std::to_string(FileTimeNow()) + ".png";
    if (error || !texture.SavePng(file)) {
        engine::log::Error("SaveImage: cannot write " + file);
        return "";
    }
    return folder;
}

void Utility::ScanFile(const std::vector<std::string>& path) {
    for (const std::string& file : path) {
        engine::log::Info("ScanFile: " + file);
    }
}

bool Utility::IsNetworkReachability() {
    ifaddrs* interfaces = nullptr;
    bool connected = false;
    // On success the list belongs to this function, so the loop leaves by break, not return, to
    // reach freeifaddrs.
    if (getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            const unsigned flags = entry->ifa_flags;
            // An entry may have no address, hence the null test. IFF_UP says the interface is
            // enabled, IFF_RUNNING that it is operational; both are required.
            if (entry->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK)) {
                connected = true;
                break;
            }
        }
        freeifaddrs(interfaces);
    }
    // A desktop has no carrier network: any connection counts as the local area network.
    if (connected) {
        engine::log::Info("当前使用的是：WiFi.");
        return true;
    }
    engine::log::Info("当前没有联网.");
    return false;
}
