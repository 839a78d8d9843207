// The game binary started headless on a copy of this build's packed content with one piece
// missing or damaged (the package, a table, the font bundle, the UI bundle, a first screen's
// template): it prints one error line naming the file and the cause, exits with status 1, and
// the player's store is left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store.h"
#include "resources/zip_fixture.h"
#include "support/game_boot.h"
#include "support/spawn_game.h"
#include "support/temp_dir.h"

extern char** environ;

namespace startup_content_test {
namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, std::string>;

// Every entry of a zip, by name.
Entries ReadZip(const fs::path& file) {
    Entries entries;
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << file;
    // The expectation above records the failure but does not leave the function, and a function
    // that returns a value cannot use the ASSERT form, so the null archive is turned away here.
    if (!archive) {
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // The size is that of the unpacked entry, so a single read can fill the whole string; the
        // count that comes back is checked against it.
        std::string bytes(stat.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(entry, bytes.data(), bytes.size()),
                  static_cast<zip_int64_t>(bytes.size()));
        zip_fclose(entry);
        // The name belongs to the archive and goes away with it, so it is copied into the map's
        // key before the archive is closed.
        entries[stat.name] = std::move(bytes);
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// Entries go out in the map's name order, so a rewritten archive matches the old one in names and
// contents, not in byte layout.
void WriteZip(const fs::path& file, const Entries& entries) {
    std::vector<testing_support::ZipEntry> list;
    for (const auto& [name, bytes] : entries) {
        list.push_back({name, bytes});
    }
    testing_support::WriteZip(file.string(), list);
}

// A copy of the packed content: the package copied, each bundle a link to the build's own
// until a case replaces it.
class Content {
public:
    // Sets up a complete, working copy under the root; each case then spoils one piece of it.
    // Links avoid copying the bundles for each case. The folders are made first because the copy
    // and the links need them to exist.
    explicit Content(const fs::path& root) : root_(root) {
        const fs::path build = testing_support::BuildDir();
        fs::create_directories(Bundles());
        fs::copy_file(build / "brickhop.zip", Package());
        for (const auto& file : fs::directory_iterator(build / "streamingassets")) {
            fs::create_symlink(file.path(), Bundles() / file.path().filename());
        }
    }
    fs::path Package() const { return root_ / "brickhop.zip"; }
    fs::path Bundles() const { return root_ / "streamingassets"; }
    fs::path Bundle(const std::string& name) const { return Bundles() / name; }

    // Replaces a file (following no link) with these bytes.
    void Write(const fs::path& file, const std::string& bytes) const {
        // Removing the name takes away the link, not the file it points to. Writing straight to
        // the path would go through the link and damage the build's own bundle for the tests that
        // follow.
        fs::remove(file);
        testing_support::WriteFile(file.string(), bytes);
    }
    // Rewrites a zip with its entries changed by `change`.
    void Rewrite(const fs::path& file, const std::function<void(Entries&)>& change) const {
        // Reads through the link, so the starting point is the build's own bundle. All entries are
        // in memory before the file is removed below.
        Entries entries = ReadZip(file);
        change(entries);
        // As in Write, the link has to go first so that the new archive becomes a file of this
        // copy.
        fs::remove(file);
        WriteZip(file, entries);
    }
    // Resolves the link first. The canonical call throws when the file does not exist, so this
    // must run before a file is removed.
    std::string Bytes(const fs::path& file) const {
        return testing_support::ReadFile(fs::canonical(file).string());
    }

private:
    fs::path root_;
};

// A status of -1 means that the game could not be started at all.
struct GameRun {
    int status = -1;
    std::vector<std::string> errors;  // the error lines printed
};

// Starts the game on this content, waits for it to end, and picks the error lines out of what it
// printed to the output file. The extra arguments go last; by default they end the session after
// 30 frames, so a case whose damage goes unnoticed still finishes.
GameRun StartGame(const Content& content, const std::string& dataDir, const std::string& output,
                  const std::vector<std::string>& more = {"--frames", "30"}) {
    std::vector<std::string> args = {"--headless",
                                     "--seed",
                                     "1",
                                     "--data-dir",
                                     dataDir,
                                     "--package",
                                     content.Package().string(),
                                     "--bundles",
                                     content.Bundles().string()};
    args.insert(args.end(), more.begin(), more.end());
    GameRun run;
    const pid_t pid = testing_support::SpawnGame(args, output);
    if (pid < 0) {
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its own code and a death by signal gives 128 plus the signal's number,
    // so a crash with signal 11 reads as 139 and cannot pass for the expected status 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read after the wait, when the game has printed its last line.
    std::istringstream lines(testing_support::ReadFile(output));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[error]")) {
            run.errors.push_back(line);
        }
    }
    return run;
}

// Each case damages a copy of its own, runs the game on it, and checks the exit status, the single
// error line and the stored coins. A new case needs a damage function, the file the line must
// name, and a part of the cause.
TEST(StartupContentTest, MissingOrBrokenContentStopsTheGameWithOneLine) {
    using Damage = std::function<void(const Content&)>;
    struct Case {
        const char* what;
        Damage damage;
        std::string file;   // the file the line names, relative to the content copy
        std::string cause;  // what the line says of it
    };
    // This is the name of an entry inside the package, while the font and UI names below are files
    // in the bundle folder.
    const std::string kRoleConfig = "assets/tables_RoleConfig.tab.assetbundle";
    const std::string kFonts = "ui_fonts_.assetbundle";
    const std::string kUi = "ui_prefabs_.assetbundle";
    const std::string kPackage = "brickhop.zip";
    const std::string kFontsFile = "streamingassets/" + kFonts;
    const std::string kUiFile = "streamingassets/" + kUi;
    const std::string kScenesFile = "streamingassets/scenes_.assetbundle";
    // Makes a damage function that cuts a bundle in half. The inner lambda keeps its own copy of
    // the name, because the parameter is gone by the time a case runs. A zip's directory stands at
    // its end, so half a file is no longer recognised as an archive.
    auto truncate = [](const std::string& name) {
        return [name](const Content& c) {
            const fs::path file = c.Bundles() / name;
            const std::string bytes = c.Bytes(file);
            c.Write(file, bytes.substr(0, bytes.size() / 2));
        };
    };
    const std::vector<Case> cases = {
        {"no package", [](const Content& c) { fs::remove(c.Package()); }, kPackage,
         "is missing: build the game first, or give --package"},
        {"an empty package", [](const Content& c) { c.Write(c.Package(), ""); }, kPackage,
         "it is not a readable zip archive (Not a zip archive)"},
        {"a truncated package",
         [](const Content& c) {
             const std::string bytes = c.Bytes(c.Package());
             // The zip end record is at least 22 bytes and closes the file, so losing the last 40
             // bytes breaks it although nearly all the data is still there.
             c.Write(c.Package(), bytes.substr(0, bytes.size() - 40));
         },
         kPackage, "it is not a readable zip archive"},
        {"a package of random bytes",
         [](const Content& c) { c.Write(c.Package(), testing_support::NoisyBytes(3000)); },
         kPackage, "it is not a readable zip archive"},
        {"a package without a table",
         [&](const Content& c) {
             // The package stays a valid archive, so the game gets past opening it and has to
             // notice the missing table itself.
             c.Rewrite(c.Package(), [&](Entries& e) { e.erase(kRoleConfig); });
         },
         kPackage, "the table tables/RoleConfig.tab is missing from it"},
        {"a table with its header only",
         [&](const Content& c) {
             c.Rewrite(c.Package(), [&](Entries& e) {
                 // The comment lines and the header, without a row.
                 std::string& text = e[kRoleConfig];
                 std::size_t end = 0;
                 // At the start of the text three bytes are skipped before looking for '#'; later
                 // lines are tested at their first character. The loop stops at the first line
                 // that is no comment, which is the header.
                 while (text.compare(end + (end == 0 ? 3 : 0), 1, "#") == 0) {
                     // Moves past the two bytes of the line end: a break found at 20 puts the next
                     // line at 22.
                     end = text.find("\r\n", end) + 2;
                 }
                 // Keeps the header with its line end: a header from 22 with its break at 60
                 // leaves 62 bytes, and no row after them.
                 text.resize(text.find("\r\n", end) + 2);
             });
         },
         kPackage, "the table tables/RoleConfig.tab holds no records"},
        {"no font bundle", [&](const Content& c) { fs::remove(c.Bundle(kFonts)); }, kFontsFile,
         "No such file"},
        {"a font bundle of random bytes",
         [&](const Content& c) { c.Write(c.Bundle(kFonts), testing_support::NoisyBytes(5000)); },
         kFontsFile, "Not a zip archive"},
        {"a truncated font bundle", truncate(kFonts), kFontsFile, "Not a zip archive"},
        {"a font that is no font",
         [&](const Content& c) {
             // Only the entry's bytes change; the manifest still lists the font, so the failure
             // comes from opening it and not from looking it up.
             c.Rewrite(c.Bundle(kFonts), [](Entries& e) { e["wqy-microhei"] = "not a font"; });
         },
         kFontsFile, "the font ui/fonts/wqy-microhei.ttf does not open"},
        {"a font bundle without its manifest",
         [&](const Content& c) {
             c.Rewrite(c.Bundle(kFonts), [](Entries& e) { e.erase("manifest.json"); });
         },
         kFontsFile, "manifest.json is missing"},
        {"a truncated UI bundle", truncate(kUi), kUiFile, "Not a zip archive"},
        {"a UI bundle whose manifest is no manifest",
         [&](const Content& c) {
             // An empty array is valid JSON, so this gets past the parser and tests the check of
             // the manifest's shape.
             c.Rewrite(c.Bundle(kUi), [](Entries& e) { e["manifest.json"] = "[]"; });
         },
         kUiFile, "manifest.json is not a manifest"},
        {"a loading screen that is not JSON",
         [&](const Content& c) {
             // The object breaks off after a key, so here it is the parsing that fails.
             c.Rewrite(c.Bundle(kUi), [](Entries& e) { e["UILoadView"] = "{\"name\": "; });
         },
         kUiFile, "the template ui/prefabs/UILoadView.prefab cannot be read"},
        {"a loading screen of the main menu's shape",
         [&](const Content& c) {
             // A well-formed template of another screen: it parses, and is turned away only
             // because its root lacks the component that the loading screen needs.
             c.Rewrite(c.Bundle(kUi), [](Entries& e) { e["UILoadView"] = e["UIMainView"]; });
         },
         kUiFile,
         "the template ui/prefabs/UILoadView.prefab is of the wrong shape: it is not a "
         "uiLoadView: its root carries no uiLoadViewBind"},
        {"a main menu that is a bare node",
         [&](const Content& c) {
             c.Rewrite(c.Bundle(kUi), [](Entries& e) { e["UIMainView"] = R"({"name": "x"})"; });
         },
         kUiFile, "the template ui/prefabs/UIMainView.prefab is of the wrong shape"},
        {"a main scene without its controller",
         [&](const Content& c) {
             // A valid node with the right name and no children, so the missing controller is the
             // only thing to complain about.
             c.Rewrite(c.Bundles() / "scenes_.assetbundle",
                       [](Entries& e) { e["Main"] = R"({"name": "Main", "children": []})"; });
         },
         kScenesFile,
         "the template scenes/Main.prefab is of the wrong shape: it carries no GameController"},
        {"no scene bundle",
         [&](const Content& c) { fs::remove(c.Bundles() / "scenes_.assetbundle"); }, kScenesFile,
         "No such file"},
    };
    testing_support::TempDir dir("brickhop-startup-content");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A root for each case keeps one case's damage, store and output away from the next.
        const fs::path root = dir.Path() / ("case" + std::to_string(index++));
        const Content content(root);
        c.damage(content);
        const std::string data = (root / "data").string();
        // Puts a known value in the store before the game starts, so the check after the run can
        // tell whether the failed start changed the save.
        engine::Store::Open(data)->SetInt("CoinKey", 4321);

        const GameRun run = StartGame(content, data, (root / "stderr.txt").string());
        EXPECT_EQ(run.status, 1);
        // Fatal because the next line takes the first error, which an empty list does not have. It
        // ends the whole test, so the cases after this one do not run.
        ASSERT_EQ(run.errors.size(), 1u) << ::testing::PrintToString(run.errors);
        const std::string& line = run.errors.front();
        // Looks for the full path inside this case's root, so a line that gives just the file's
        // name does not pass.
        EXPECT_NE(line.find((root / c.file).string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.cause), std::string::npos) << line;
        EXPECT_EQ(engine::Store::Open(data)->GetInt("CoinKey"), 4321);
    }
}

// The counterpart of the test above: content needed only during play must not stop the game. The
// run has to end with status 0, which also shows that the damaged bundle passed start-up.
TEST(StartupContentTest, ABrokenBundleReadDuringPlayIsLoggedOnceAndTheGameGoesOn) {
    testing_support::TempDir dir("brickhop-startup-content");
    // The role sounds are read once a run starts, at every step, not at start-up.
    const Content content(dir.Path() / "content");
    content.Write(content.Bundle("sounds_role_.assetbundle"), testing_support::NoisyBytes(3000));
    const GameRun run = StartGame(content, dir.File("data"), dir.File("stderr.txt"),
                                  {"--autoplay", "--frames", "2400"});
    EXPECT_EQ(run.status, 0);
    // Counts identical lines, so a sound that logged its failure at each step would show a count
    // above 1.
    std::map<std::string, int> times;
    for (const std::string& line : run.errors) {
        ++times[line];
    }
    // The bundle's cause, and each sound that failed, once each.
    ASSERT_FALSE(times.empty());
    // The map is sorted by text, so this is the first line in alphabetical order, not the first
    // one printed.
    EXPECT_NE(times.begin()->first.find("sounds_role_.assetbundle"), std::string::npos);
    for (const auto& [line, count] : times) {
        EXPECT_EQ(count, 1) << line;
    }
    // The check above would miss a failure repeated in different words, so the lines that say
    // "cannot open" are also counted together: the bundle may be reported once, however many
    // sounds were wanted from it.
    EXPECT_EQ(std::count_if(run.errors.begin(), run.errors.end(),
                            [](const std::string& line) {
                                return line.find("cannot open") != std::string::npos;
                            }),
              1);
}

}  // namespace
}  // namespace startup_content_test
