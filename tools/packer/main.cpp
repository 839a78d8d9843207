// brickhop_packer: the build's content step (tools/CMakeLists.txt runs it whenever content/
// changes). Exit status 0 when everything packed, 1 on bad content (the message names the file
// and the fault), 2 on a wrong command line.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "pack_error.h"
#include "packer.h"
#include "ui/views/all_components.h"

namespace {

constexpr const char* kUsage =
    "usage: brickhop_packer --content DIR --out DIR [--font FILE] [--code DIR]...\n"
    "                       [--rsvg-convert PROGRAM] [--stamp FILE]\n"
    "Packs DIR's tables, templates, art, sounds and fonts into OUT/brickhop.zip and\n"
    "OUT/streamingassets/ (see docs/content-pipeline.md). The game's font is cut from FILE\n"
    "to the characters of the content's texts, of the string literals of the C++ sources\n"
    "under each --code DIR, and printable ASCII.\n";

}  // namespace

// Apart from --help, arguments are read in pairs: each round takes a name and, through ++i, its
// value. A repeated option replaces the earlier value, except --code, which adds a folder each
// time.
int main(int argc, char** argv) {
    packer::PackOptions options;
    options.defaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    std::string stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Must come before the value is read, as it keeps argv[++i] within argc.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "brickhop_packer: %s needs a value\n%s", argv[i], kUsage);
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--content") {
            options.contentDir = value;
        } else if (arg == "--out") {
            options.outDir = value;
        } else if (arg == "--font") {
            options.defaultFont = value;
        } else if (arg == "--code") {
            options.codeDirs.push_back(value);
        } else if (arg == "--rsvg-convert") {
            options.art.rsvgConvert = value;
        } else if (arg == "--stamp") {
            stamp = value;
        } else {
            // i already points at the value, so the option's name is one back.
            std::fprintf(stderr, "brickhop_packer: unknown option %s\n%s", argv[i - 1], kUsage);
            return 2;
        }
    }
    // Only these two are required: the font has a default, and the other options may stay unset.
    if (options.contentDir.empty() || options.outDir.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Normalising turns "./content/" into "content/", and the loop then drops the slash, giving
    // "content". The size test keeps a bare "/" from becoming empty.
    options.contentDisplay = options.contentDir.lexically_normal().generic_string();
    while (options.contentDisplay.size() > 1 && options.contentDisplay.back() == '/') {
        options.contentDisplay.pop_back();
    }
    options.art.cacheDir = options.outDir / "packer-cache";
    engine::log::SetEcho(false);  // the packer reports its own failure, once
    // Done before Pack, which reads the templates.
    RegisterAllComponents(engine::ComponentRegistry::Global());

    try {
        const packer::PackSummary summary = packer::Pack(options);
        if (!stamp.empty()) {
            // Written only once Pack has returned, so a failed run leaves an existing stamp as it
            // was. The temporary stream closes at the end of the statement.
            std::ofstream(stamp, std::ios::trunc) << "packed\n";
        }
        std::printf(
            "brickhop_packer: %d package entries, %d assets in %d bundles, %d characters in "
            "the font\n",
            summary.packageEntries, summary.assets, summary.bundles, summary.fontCharacters);
        return 0;
    } catch (const packer::PackError& e) {
        // PackError is itself a std::exception, so its handler has to come first. The second one
        // takes the rest, such as filesystem errors; both go on to return 1.
        std::fprintf(stderr, "brickhop_packer: error: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brickhop_packer: error: %s\n", e.what());
    }
    return 1;
}
