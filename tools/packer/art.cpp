#include "art.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/log.h"
#include "engine/texture.h"
#include "pack_error.h"
#include "png_encode.h"
#include "resources/path_utility.h"
#include "zip_writer.h"

extern char** environ;

namespace packer {
namespace fs = std::filesystem;

namespace {

// Cached pictures are the shipped encoding (not rsvg-convert's own), named by the encoder's
// version so that no picture cached by another encoder is taken for one.
std::string CachedSuffix() {
    return ".v" + std::to_string(kPngEncoderVersion) + ".png";
}

// An empty path, as for a picture without a sidecar, is never newer. Equal times count as not
// newer.
bool IsNewer(const fs::path& source, const fs::path& than) {
    std::error_code ec;
    if (source.empty()) {
        return false;
    }
    return fs::last_write_time(source, ec) > fs::last_write_time(than, ec);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs rsvg-convert without a shell (paths are passed as they are); its messages go to `log`.
void Render(const Resource& svg, const fs::path& png, const fs::path& log,
            const ArtOptions& options) {
    std::vector<std::string> args = {options.rsvgConvert, "-f", "png"};
    // A size of 0 leaves its option out: width 64 with height 0 passes "-w 64" and no "-h".
    if (svg.sprite.width) {
        args.insert(args.end(), {"-w", std::to_string(svg.sprite.width)});
    }
    if (svg.sprite.height) {
        args.insert(args.end(), {"-h", std::to_string(svg.sprite.height)});
    }
    args.insert(args.end(), {"-o", png.string(), svg.source.string()});
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: stdout must be on the log before stderr is made a copy
    // of it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // Looks a bare program name up in PATH, and returns an error number instead of setting errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw PackError(svg.display, "cannot run " + options.rsvgConvert);
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry, status would still be 0 and read as a
    // successful exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::error_code ec;
        // A partly written PNG would be newer than its SVG, and the next run would take it for a
        // good cached one.
        fs::remove(png, ec);
        std::string message = ReadText(log);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
            message.pop_back();
        }
        throw PackError(svg.display, "rsvg-convert cannot render it" +
                                         (message.empty() ? "" : " (" + message + ")"));
    }
}

// The pixels of `png` decoded as the game decodes them; throws when they cannot be.
engine::Image DecodeOrRefuse(const std::vector<std::uint8_t>& png, const Resource& picture) {
    engine::LogCapture quiet;  // the decoder's own message is folded into ours
    auto image = engine::Image::Decode(png, picture.display);
    if (!image || image->Empty()) {
        throw PackError(picture.display, "is not a picture that can be decoded");
    }
    return std::move(*image);
}

// `png` (which decodes to `pixels`) or a smaller encoding of it, kept only when the game's own
// decoder reads it back as exactly the same pixels.
std::vector<std::uint8_t> Smallest(std::vector<std::uint8_t> png, const engine::Image& pixels,
                                   const Resource& picture) {
    std::vector<std::uint8_t> smaller = EncodeSmallestPng(pixels);
    if (smaller.size() >= png.size()) {
        return png;
    }
    engine::LogCapture quiet;
    const auto again = engine::Image::Decode(smaller, picture.display);
    if (!again || again->width != pixels.width || again->height != pixels.height ||
        again->pixels != pixels.pixels) {
        return png;
    }
    return smaller;
}

void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw PackError(file.string(), "cannot be written");
    }
}

}  // namespace

Picture MakePicture(const Resource& picture, const ArtOptions& options) {
    Picture result;
    if (picture.fromSvg) {
        std::error_code ec;
        fs::create_directories(options.cacheDir, ec);
        // The cache keeps the shipped encoding, so a picture is re-encoded only when rendered.
        const fs::path png =
            options.cacheDir / (PathUtility::GetUniquePath(picture.path) + CachedSuffix());
        if (!fs::exists(png) || IsNewer(picture.source, png) || IsNewer(picture.sidecar, png)) {
            Render(picture, png, png.string() + ".log", options);
            const auto rendered = ReadFileBytes(png, picture.display);
            WriteFile(png, Smallest(rendered, DecodeOrRefuse(rendered, picture), picture));
        }
        result.png = ReadFileBytes(png, picture.display);
    } else {
        const auto source = ReadFileBytes(picture.source, picture.display);
        result.png = Smallest(source, DecodeOrRefuse(source, picture), picture);
    }
    const engine::Image image = DecodeOrRefuse(result.png, picture);
    result.width = image.width;
    result.height = image.height;
    return result;
}

}  // namespace packer
