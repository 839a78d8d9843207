// Runs the built packer on content folders, as the build does, and reads what it wrote.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "engine/ui_text.h"
#include "resources/package_reader.h"
#include "resources/path_utility.h"
#include "support/temp_dir.h"
#include "tools/pack_run.h"

namespace {
namespace fs = std::filesystem;

using packer_test::Pack;
using packer_test::PackRun;

// Entry name -> bytes of a zip file; empty when it cannot be opened.
std::map<std::string, std::string> ReadZip(const fs::path& file) {
    // A file that cannot be opened yields an empty map, so a caller that goes on with at() gets
    // std::out_of_range, which GoogleTest reports as a failure of that test, and a comparison
    // through Names() differs from its expected list.
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        // stat.size is the uncompressed length, so the string has its full size before zip_fread
        // writes into it.
        std::string bytes(stat.size, '\0');
        zip_file_t* f = zip_fopen_index(archive, index, 0);
        zip_fread(f, bytes.data(), stat.size);
        zip_fclose(f);
        // The name is copied into the map's key here, because stat.name points into memory of the
        // archive, which zip_close releases. Should two entries share a name, the later one
        // replaces the earlier.
        entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

// The names come out in the map's key order, whatever their order in the zip. Expected lists must
// therefore be written in ascending byte order, where capitals come before small letters: "Click"
// before "manifest.json".
std::vector<std::string> Names(const std::map<std::string, std::string>& entries) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries) {
        names.push_back(name);
    }
    return names;
}

// Binary mode keeps CR LF and deliberately malformed bytes as given. The stream is a temporary
// that closes at the end of the statement, so the bytes are on disk before a following Pack starts
// the packer process.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Shared by several tests and only read by them; the test that deletes content works on a copy in
// its own temporary folder.
const fs::path kFixture = fs::path(BRICKHOP_FIXTURES_DIR) / "content";

TEST(PackerTest, PacksTablesIntoThePackageAndFoldersIntoBundlesWithTheirDependencies) {
    testing_support::TempDir out;
    const PackRun run = Pack(kFixture, out.Path());
    ASSERT_EQ(run.status, 0) << run.output;

    // The table reaches the game through the real package reader, byte-order mark dropped.
    const std::string package = (out.Path() / PathUtility::PackageFileName).string();
    // The text is compared whole: the comment line, the CR LF line ends and the empty name cell of
    // row 2 must come through packing unchanged.
    EXPECT_EQ(PackageReader::GetResourceText(package, "tables/SampleConfig.tab"),
              "# 示例表: 编号与名字\r\nId\tsz_Name\tCosts\r\n1\t第一\t10,20\r\n2\t\t[5]\r\n");
    // Exactly one entry is expected. Its name is built with the PathUtility call rather than
    // spelled out, so the check follows a change of that naming rule.
    EXPECT_EQ(
        Names(ReadZip(package)),
        (std::vector<std::string>{
            "assets/" + PathUtility::GetUniquePath("tables/SampleConfig.tab") + ".assetbundle"}));

    const fs::path bundles = out.Path() / PathUtility::BundleFolderName;
    // Assets are looked up by the path content uses for them, which ends in .png even though the
    // fixture's source picture is btn_green.svg.
    const auto atlas = ReadZip(bundles / PathUtility::GetAbName("ui/atlas/btn_green.png"));
    EXPECT_EQ(Names(atlas),
              (std::vector<std::string>{PathUtility::GetAssetName("ui/atlas/btn_green.png"),
                                        "manifest.json"}));
    const std::string& png = atlas.at("btn_green");
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so width fills bytes 16 to 19 and height bytes 20 to 23. The assertion keeps the reads below
    // inside the data.
    ASSERT_GT(png.size(), 24u);
    // Byte 0 of the signature is 0x89, which is not a letter, so the readable part starts at 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Rendered at the sidecar's size, not the SVG's own 120x60: width and height sit in IHDR.
    auto be32 = [&](std::size_t at) {
        // PNG integers are big-endian. The cast to unsigned char must come before the shift: where
        // char is signed, the byte 0xF0 would widen to -16 and its sign bits would swamp the OR,
        // while with the cast 00 00 00 F0 gives the expected 240.
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 240);
    EXPECT_EQ(be32(20), 120);
    // Only the presence of the key is checked, not the border's numbers.
    EXPECT_NE(atlas.at("manifest.json").find("\"border\""), std::string::npos);

    const auto prefabs =
        ReadZip(bundles / PathUtility::GetAbName("ui/prefabs/uiSampleView.prefab"));
    EXPECT_NE(prefabs.at("uiSampleView").find("\"OkBtn\""), std::string::npos);
    // The font is one face cut to the content's texts and ASCII: the template's 开始 and the
    // table's 第一, not the table comment's 示 (never shown) nor anything else.
    const auto fonts = ReadZip(bundles / "ui_fonts_.assetbundle");
    const std::string& fontBytes = fonts.at("wqy-microhei");
    // The explicit length 4 is needed because the literal begins with a NUL: without it the
    // std::string would be empty.
    EXPECT_EQ(fontBytes.substr(0, 4), std::string("\0\1\0\0", 4)) << "a TrueType face";
    // The cut font must stay under a fiftieth of the source font's size, a bound that a font
    // packed whole would break.
    EXPECT_LT(fontBytes.size(), fs::file_size(BRICKHOP_DEFAULT_FONT) / 50);
    const auto font = engine::Font::FromBytes(
        std::vector<std::uint8_t>(fontBytes.begin(), fontBytes.end()), "packed");
    ASSERT_TRUE(font);
    // Space and ~ are the two ends of printable ASCII, so they catch a range that is off by one.
    for (char32_t c : {U'开', U'始', U'第', U'一', U'A', U'z', U'0', U'9', U'~', U' '}) {
        EXPECT_TRUE(font->ProvidesGlyph(c)) << static_cast<std::uint32_t>(c);
    }
    EXPECT_FALSE(font->ProvidesGlyph(U'示'));
    // This character is missing from the fixture's texts. The test with --code below expects it in
    // the font, so its absence here shows that the code's literals are what bring it in.
    EXPECT_FALSE(font->ProvidesGlyph(U'金'));
    EXPECT_EQ(Names(ReadZip(bundles / "sounds_ui_.assetbundle")),
              (std::vector<std::string>{"Click", "manifest.json"}));

    // Every bundle is listed; the view needs the atlas, the sound and the font bundles; the coin
    // template's picture is in its own bundle, so it needs none.
    const auto list = ReadZip(bundles / "streamingassets.assetbundle");
    // Each line is a bundle name followed by its dependencies, separated by tabs; both the lines
    // and the dependencies are in ascending order. A bundle that needs nothing has no tab at all,
    // as with art_.assetbundle.
    EXPECT_EQ(list.at(std::string(PathUtility::BundleListAssetName)),
              "art_.assetbundle\n"
              "sounds_ui_.assetbundle\n"
              "ui_atlas_.assetbundle\n"
              "ui_fonts_.assetbundle\n"
              "ui_prefabs_.assetbundle\tsounds_ui_.assetbundle\tui_atlas_.assetbundle\t"
              "ui_fonts_.assetbundle\n");
}

// Pictures ship re-encoded: smaller than rsvg-convert writes them, and decoding to exactly the
// pixels it drew, at the sidecar's size or the SVG's own.
TEST(PackerTest, PicturesShipSmallerWithThePixelsAsRendered) {
    testing_support::TempDir out;
    ASSERT_EQ(Pack(kFixture, out.Path()).status, 0);
    struct Picture {
        // `size` is passed to rsvg-convert as it stands; empty means the SVG's own size. The
        // 240x120 of the first picture repeats its sidecar by hand, so the two must be changed
        // together.
        std::string svg, asset, size;
    };
    for (const Picture& p :
         {Picture{"ui/atlas/btn_green.svg", "ui/atlas/btn_green.png", "-w 240 -h 120"},
          Picture{"art/coin.svg", "art/coin.png", ""}}) {
        SCOPED_TRACE(p.svg);
        const fs::path rendered = out.Path() / "rendered.png";
        // The reference is drawn by the same rsvg-convert that Pack hands to the packer, since
        // another renderer could smooth edges differently and break the exact pixel comparison.
        const std::string render = std::string("'") + BRICKHOP_RSVG_CONVERT + "' -f png " + p.size +
                                   " -o '" + rendered.string() + "' '" +
                                   (kFixture / p.svg).string() + "'";
        ASSERT_EQ(std::system(render.c_str()), 0) << render;
        std::ifstream in(rendered, std::ios::binary);
        // istreambuf_iterator reads raw bytes without skipping whitespace, which a PNG may well
        // contain. The extra parentheses keep the line from being parsed as a function
        // declaration.
        const std::vector<std::uint8_t> drawn((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        // Taken as a copy, not a reference: the map that ReadZip returns is gone at the end of
        // this statement.
        const std::string packed =
            ReadZip(out.Path() / PathUtility::BundleFolderName / PathUtility::GetAbName(p.asset))
                .at(PathUtility::GetAssetName(p.asset));
        EXPECT_LT(packed.size(), drawn.size());
        const auto expected = engine::Image::Decode(drawn, "rendered");
        const auto shipped = engine::Image::Decode(
            std::vector<std::uint8_t>(packed.begin(), packed.end()), "packed");
        ASSERT_TRUE(expected && shipped);
        // The sizes are compared as well as the pixels, because a flat pixel list of 240x120 has
        // the same length as one of 120x240.
        EXPECT_EQ(shipped->width, expected->width);
        EXPECT_EQ(shipped->height, expected->height);
        EXPECT_EQ(shipped->pixels, expected->pixels);
    }
}

// The font keeps the characters of the code's string and character literals, read as the
// compiler reads them, and none of its comments.
TEST(PackerTest, TheFontHoldsTheCodesLiteralsAndNotItsComments) {
    testing_support::TempDir work;
    Write(work.Path() / "code/views/a.cpp", R"cpp(
        // 钻 in a comment
        /* 钻 in a block
           comment */
        constexpr const char* kTip = "金币不足";  // 钻
        const char32_t mark = U'★';
        int big = 1'000'000;  // a digit separator is no character literal: 钻
        const char* raw = R"x(宝"箱)x";
        const char* escaped = "\u77f3\xE5\xA4\xB4";  // 石头
        const char* url = "http://a/*b*/";
    )cpp");
    // A header in a sibling folder, with a u8 prefix: both the walk through subfolders and the
    // prefixed literal are needed to find its three characters.
    Write(work.Path() / "code/game/b.h", "inline const char* kBest = u8\"最佳：\";\n");
    const fs::path out = work.Path() / "out";
    // Pack appends `extra` to the shell command unchanged, so the path is quoted here.
    const PackRun run = Pack(kFixture, out, "--code '" + (work.Path() / "code").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bytes =
        ReadZip(out / PathUtility::BundleFolderName / "ui_fonts_.assetbundle").at("wqy-microhei");
    const auto font =
        engine::Font::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "packed");
    ASSERT_TRUE(font);
    for (char32_t c :
         {U'金', U'币', U'不', U'足', U'★', U'宝', U'箱', U'石', U'头', U'最', U'佳', U'：'}) {
        EXPECT_TRUE(font->ProvidesGlyph(c)) << static_cast<std::uint32_t>(c);
    }
    EXPECT_FALSE(font->ProvidesGlyph(U'钻')) << "comments are never shown";

    // A code folder that does not exist must stop the pack, not quietly produce a font without the
    // code's characters.
    EXPECT_EQ(Pack(kFixture, out, "--code '" + (work.Path() / "none").string() + "'").status, 1);
}

// The font is made from the content's texts, so a text it lacks is one the system font cannot
// draw either: the build stops, naming the template, the node and the character.
TEST(PackerTest, ATextTheFontLacksFailsThePack) {
    testing_support::TempDir out;
    const fs::path content = fs::path(BRICKHOP_FIXTURES_DIR) / "content_missing_glyph";
    const PackRun run = Pack(content, out.Path());
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so the packer may print nothing besides this one message.
    // U+E000 is a private-use character, and the node is named by its path from the template's
    // root.
    EXPECT_EQ(run.output,
              "brickhop_packer: error: " + (content / "ui/prefabs/uiNoticeView.prefab").string() +
                  ": the text of uiNoticeView/Panel/Label holds U+E000 '\uE000', "
                  "which the font ui/fonts/wqy-microhei.ttf does not have\n");
    EXPECT_FALSE(fs::exists(out.Path() / PathUtility::PackageFileName));
}

TEST(PackerTest, UnchangedContentLeavesOutputsUntouchedAndRemovedFoldersLeaveNoBundle) {
    testing_support::TempDir work;
    const fs::path content = work.Path() / "content";
    fs::copy(kFixture, content, fs::copy_options::recursive);
    const fs::path out = work.Path() / "out";
    ASSERT_EQ(Pack(content, out).status, 0);
    const fs::path package = out / PathUtility::PackageFileName;
    const fs::path atlas = out / PathUtility::BundleFolderName / "ui_atlas_.assetbundle";
    // Times are noted as well as contents, because rewriting a file with identical bytes would
    // pass a comparison of contents alone.
    const auto packageTime = fs::last_write_time(package);
    const auto atlasTime = fs::last_write_time(atlas);
    const auto before = ReadZip(atlas);

    ASSERT_EQ(Pack(content, out).status, 0);
    EXPECT_EQ(fs::last_write_time(package), packageTime);
    EXPECT_EQ(fs::last_write_time(atlas), atlasTime);
    EXPECT_EQ(ReadZip(atlas), before);

    // The view depends on the sound bundle, so it is removed along with the sounds. The pack goes
    // to the same output folder, where both bundles still lie from the earlier runs and have to be
    // deleted.
    fs::remove_all(content / "sounds");
    fs::remove(content / "ui/prefabs/uiSampleView.prefab");
    ASSERT_EQ(Pack(content, out).status, 0);
    EXPECT_FALSE(fs::exists(out / PathUtility::BundleFolderName / "sounds_ui_.assetbundle"));
    EXPECT_FALSE(fs::exists(out / PathUtility::BundleFolderName / "ui_prefabs_.assetbundle"));
}

TEST(PackerTest, BadContentFailsNamingTheFileAndTheFault) {
    const std::string bom = "\xEF\xBB\xBF";
    // The unfinished start of a template; each case that uses it appends one component and the
    // closing brackets.
    const std::string view = R"({"name": "A", "components": [)";
    struct Case {
        std::map<std::string, std::string> files;  // content path -> bytes
        std::string file;                          // the file the message names
        // Compared as the beginning of the message, so an empty fault checks just the file's name.
        // CONTENT stands for the content folder, whose path is known only at run time.
        std::string fault;
    };
    const Case cases[] = {
        {{{"ui/prefabs/A.prefab", view + R"({"type": "Imag"}]})"}},
         "ui/prefabs/A.prefab",
         "A.components[0].type: unknown component type 'Imag'"},
        {{{"ui/prefabs/A.prefab", view + R"({"type": "Image", "sprite": "ui/none.png"}]})"}},
         "ui/prefabs/A.prefab",
         "A.components[0](Image).sprite: missing sprite 'ui/none.png'"},
        {{{"ui/prefabs/A.prefab", view + R"({"type": "Image", "sprite": "notes.txt"}]})"},
          {"notes.txt", "hello"}},
         "ui/prefabs/A.prefab",
         "CONTENT/notes.txt is not a picture; A.components[0](Image).sprite: missing sprite "
         "'notes.txt'"},
        {{{"sounds/a.ogg", "not a sound"}}, "sounds/a.ogg", ""},
        {{{"tables/T.tab", bom + "\tName\r\n1\ta\r\n"}},
         "tables/T.tab",
         "line 1: the header has no key column (column 0 is unnamed)"},
        {{{"tables/T.tab", "Id\tName\r\n1\ta\r\n"}},
         "tables/T.tab",
         "a table must be UTF-8 starting with a byte-order mark"},
        {{{"tables/T.tab", bom + "# note\r\nId\tName\r\n1 a\r\n"}},
         "tables/T.tab",
         "line 3 is not split by tabs"},
        {{{"tables/T.tab", bom + "Id\tName\r\n1\ta\tb\r\n"}},
         "tables/T.tab",
         "line 2 has 3 cells, the header 2"},
        {{{"tables/T.tab", bom + "Id\tName\n1\ta\r\n"}},
         "tables/T.tab",
         "line 1 holds a lone LF (lines end with CR LF)"},
        {{{"tables/T.tab", bom + "Id\tName\r\n1\ta"}},
         "tables/T.tab",
         "the last line must end with CR LF"},
        {{{"tables/T.tab",
           bom + "# \uE000 in a comment is never drawn\r\nId\tName\r\n1\t\uE000\r\n"}},
         "tables/T.tab",
         "line 3 holds U+E000 '\uE000', which the font ui/fonts/wqy-microhei.ttf does not have"},
        {{{"art/bad.svg", "<svg this is not"}}, "art/bad.svg", "rsvg-convert cannot render it"},
        {{{"art/lone.sprite.json", R"({"pivot": [0, 0]})"}},
         "art/lone.sprite.json",
         "sprite settings for a picture that does not exist"},
        {{{"art/a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)"},
          {"art/a.sprite.json", R"({"pivot": [0, 0], "ppu": 50})"}},
         "art/a.sprite.json",
         "unknown key 'ppu' (pivot, pixelsPerUnit, border, width, height)"},
        {{{"art/a.psd", "x"}},
         "art/a.psd",
         "unknown kind of content file '.psd' (.tab, .prefab, .svg, .png, .wav, .ogg, .ttf, "
         ".ttc, .otf, .json, .txt)"},
        {{{"ui/x.prefab", R"({"name": "x"})"},
          {"ui/x.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)"}},
         "ui/x.prefab",
         "has the asset name 'x' of CONTENT/ui/x.svg in the same bundle ui_.assetbundle"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps one case's files, and any output, from affecting the
        // next.
        testing_support::TempDir work;
        const fs::path content = work.Path() / "content";
        fs::create_directories(content);
        for (const auto& [path, bytes] : c.files) {
            Write(content / path, bytes);
        }
        const PackRun run = Pack(content, work.Path() / "out");
        EXPECT_EQ(run.status, 1) << run.output;
        std::string fault = c.fault;
        if (auto at = fault.find("CONTENT"); at != std::string::npos) {
            // 7 is the length of "CONTENT"; only its first occurrence is replaced, so a fault can
            // name the folder once.
            fault.replace(at, 7, content.string());
        }
        const std::string expected =
            "brickhop_packer: error: " + (content / c.file).string() + ": " + fault;
        // Cutting the output to the expected length lets text follow the fault. Output shorter
        // than expected is compared as it is and fails.
        EXPECT_EQ(run.output.substr(0, expected.size()), expected) << run.output;
        EXPECT_FALSE(fs::exists(work.Path() / "out" / PathUtility::PackageFileName))
            << "a failed pack wrote the package: " << c.file;
    }
}

}  // namespace
