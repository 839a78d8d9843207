// Texts: every character the game shows is in the packed font, and a rendered text is reused
// until something that changes its pixels changes. Drawing uses the headless driver.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/driver.h"
#include "engine/ui_test_support.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, as UTF-8 text needs. A file that cannot be opened gives an empty
// string and no error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The cast makes the stream print a number. There is no padding: 0xE000 gives U+E000, but 'A'
// gives U+41.
std::string Hex(char32_t c) {
    std::ostringstream s;
    s << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
    return s.str();
}

TEST(UiText, EveryCharacterTheGameShowsIsInThePackedFont) {
    std::shared_ptr<Font> font = ui::DefaultFont();
    ASSERT_TRUE(font) << "the CJK font " << kDefaultFontPath << " is missing";

    // The source is kept beside each text so that a failure can name the file to look in.
    std::vector<std::pair<std::string, std::string>> texts;  // (where, text)
    {
        std::ifstream in(fs::path(BRICKHOP_FIXTURES_DIR) / "ui" / "screen_texts.txt");
        ASSERT_TRUE(in);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != '#') {
                texts.push_back({"screen_texts.txt", line});
            }
        }
    }
    // Without a lower bound an emptied list would pass, as the loop below would have nothing to
    // check.
    ASSERT_GE(texts.size(), 7u);
    // Authored content: tables, templates and any text files, whatever is there now or later.
    const fs::path content =
        fs::path(BRICKHOP_FIXTURES_DIR).parent_path().parent_path() / "content";
    // The folder is optional; without it only the screen texts are checked.
    if (fs::exists(content)) {
        for (const auto& entry : fs::recursive_directory_iterator(content)) {
            const std::string ext = entry.path().extension().string();
            // The whole file is one text, so its keys and punctuation need glyphs too. The
            // comparison is case-sensitive: a file ending in .TXT is passed over.
            if (entry.is_regular_file() && (ext == ".tab" || ext == ".json" || ext == ".txt")) {
                texts.push_back({entry.path().string(), ReadFile(entry.path())});
            }
        }
    }
    for (const auto& [where, text] : texts) {
        // ADD_FAILURE does not stop the test, so one run lists every missing character of every
        // text.
        for (char32_t c : font->MissingGlyphs(text)) {
            ADD_FAILURE() << where << ": no glyph for " << Hex(c);
        }
    }
}

TEST(UiText, MissingGlyphsAreFoundAndFontsComeFromBytes) {
    std::shared_ptr<Font> font = ui::DefaultFont();
    ASSERT_TRUE(font);
    // A private-use code point no font of ours has; line breaks are never asked about.
    EXPECT_EQ(font->MissingGlyphs("金币\n\xEE\x80\x80 ok"), std::vector<char32_t>{0xE000});
    // E6 9A 82 decodes to 0x6682. FF cannot occur in UTF-8 and becomes the replacement character
    // instead of ending the decoding.
    EXPECT_EQ(ui::DecodeUtf8("a\xE6\x9A\x82\xFF"), (std::vector<char32_t>{'a', 0x6682, 0xFFFD}));

    std::ifstream in(kDefaultFontPath, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::shared_ptr<Font> fromBytes = Font::FromBytes(std::move(bytes), "packed font");
    ASSERT_TRUE(fromBytes);
    // This is U+6682, the character decoded above.
    EXPECT_TRUE(fromBytes->ProvidesGlyph(U'暂'));

    // Starts after the good loads, so the count below covers the two failures alone, one error
    // each.
    LogCapture capture;
    EXPECT_FALSE(Font::FromBytes({1, 2, 3, 4}, "junk"));
    EXPECT_FALSE(Font::Load("/no/such/font.ttf"));
    EXPECT_TRUE(
        capture.Contains(LogLevel::Error, "Font '/no/such/font.ttf': cannot read the file"));
    EXPECT_EQ(capture.CountOf(LogLevel::Error), 2u);
}

// A canvas with one label, drawn by a headless driver. The label starts with six characters at
// size 32, about 192 units, which fit on one line of its 300.
class TextDraw : public UiTest {
protected:
    TextDraw() {
        canvas = MakeCanvas();
        RectTransform* rect = MakeRect("Label", canvas->GetNode(), {0, 0}, {300, 80});
        text = rect->GetNode().AddComponent<Text>();
        text->SetText("免费领取礼包");
        text->SetFontSize(32);
    }
    // RenderCount is a running total for the class, so only the difference across these frames
    // means anything.
    std::uint64_t RendersOver(int frames) {
        const std::uint64_t before = Text::RenderCount();
        engine.RunFrames(frames, kDt);
        return Text::RenderCount() - before;
    }
    // Built after the base class's engine and destroyed before it, so the engine it refers to
    // outlives it.
    HeadlessDriver driver{engine};
    Canvas* canvas;
    Text* text;
};

TEST_F(TextDraw, ARenderedTextIsReusedUntilItsPixelsChange) {
    ASSERT_TRUE(driver.Ok());
    // The first frame renders the text and the next two reuse it; the second call finds nothing to
    // do.
    EXPECT_EQ(RendersOver(3), 1u);
    EXPECT_EQ(RendersOver(3), 0u);

    text->SetColor(Color::FromHex(0x5B3A29, 0.5f));  // tinted when drawn: no new render
    // Five frames last about 0.083 s, longer than the fade, so every step of the alpha down to 0
    // passes without a render.
    tween::Play(tween::Fade(*text, 0, 0.05f));
    EXPECT_EQ(RendersOver(5), 0u);
    // The fade left the text at 0; the checks below work on a visible one.
    text->SetAlpha(1);

    text->SetText("免费领取礼包");  // the same text
    EXPECT_EQ(RendersOver(2), 0u);
    text->SetText("暂未开放");
    // Two frames for each change: the first renders, the second must reuse the result.
    EXPECT_EQ(RendersOver(2), 1u);
    text->SetFontSize(40);
    EXPECT_EQ(RendersOver(2), 1u);
    // Four characters at size 40 take about 160 units and still fit in 200, so even a width that
    // moves no line break costs a render.
    text->GetComponent<RectTransform>()->SetSizeDelta({200, 80});  // a new wrap width
    EXPECT_EQ(RendersOver(2), 1u);
    text->SetWrap(false);
    EXPECT_EQ(RendersOver(2), 1u);
    text->SetBold(true);
    EXPECT_EQ(RendersOver(2), 1u);
}

TEST_F(TextDraw, TextIsPlacedByItsAlignmentAndWrapsAtItsWidth) {
    ASSERT_TRUE(driver.Ok());
    // Measured before any frame has run, so the size does not depend on the text having been
    // drawn.
    const Vec2 oneLine = text->RenderedSize();
    EXPECT_GT(oneLine.x, 150);
    EXPECT_LT(oneLine.x, 300);
    // Chinese has no spaces: lines break between characters, two of 32 units fitting in 70.
    text->GetComponent<RectTransform>()->SetSizeDelta({70, 80});
    // A third character would need 96 units, so six make three lines. The factor 2.5 leaves room
    // for line spacing.
    const Vec2 wrapped = text->RenderedSize();
    EXPECT_LE(wrapped.x, 70);
    EXPECT_GE(wrapped.y, 2.5f * oneLine.y) << "six characters, two a line, take three lines";

    // Upper-right in a 300x80 rect: ink near the rect's right edge, none at its left.
    text->GetComponent<RectTransform>()->SetSizeDelta({300, 80});
    // The rect covers x 210 to 510 and y 600 to 680. Pushed to the right, the line of about 192
    // units starts near x 318; centred it would span 264 to 456 and fail both checks below.
    text->SetAlignment(TextAnchor::UpperRight);
    text->SetColor(Color::White());
    engine.RunFrame(kDt);
    const Image frame = driver.GetRender().ReadScreen();
    // Counts pixels at least about half lit in the rect's rows, from x0 up to but not including
    // x1. The top byte is red, which is enough for white text.
    auto inkInColumns = [&](int x0, int x1) {
        int ink = 0;
        for (int y = 600; y < 680; ++y) {
            for (int x = x0; x < x1; ++x) {
                ink += (frame.At(x, y) >> 24) > 128 ? 1 : 0;
            }
        }
        return ink;
    };
    EXPECT_GT(inkInColumns(460, 510), 0);
    EXPECT_EQ(inkInColumns(210, 300), 0);
}

TEST_F(TextDraw, AnOutlineRingsTheGlyphsInItsColourUnderTheirOwn) {
    ASSERT_TRUE(driver.Ok());
    text->SetText("88");
    text->SetFontSize(64);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::White());
    // Pixels of the label's rect (300x80 at the screen's centre) by colour.
    auto count = [&] {
        engine.RunFrame(kDt);
        const Image frame = driver.GetRender().ReadScreen();
        int white = 0, red = 0;
        for (int y = 600; y < 680; ++y) {
            for (int x = 210; x < 510; ++x) {
                const std::uint32_t p = frame.At(x, y);
                const int r = p >> 24, g = (p >> 16) & 0xFF;
                white += r > 200 && g > 200 ? 1 : 0;
                red += r > 200 && g < 60 ? 1 : 0;
            }
        }
        return std::pair{white, red};
    };
    const auto [plainWhite, plainRed] = count();
    EXPECT_GT(plainWhite, 200);
    EXPECT_EQ(plainRed, 0);

    text->SetOutline(Color{1, 0, 0, 1}, 5);
    // Read after SetOutline and just before count, so the difference is what that single frame
    // rendered.
    const std::uint64_t before = Text::RenderCount();
    const auto [white, red] = count();
    EXPECT_EQ(Text::RenderCount() - before, 2u) << "the glyphs and their outline, once";
    EXPECT_GT(red, plainWhite / 2) << "a ring around every glyph";
    // If the outline lay over the glyphs, its 5 units would eat into the strokes and the white
    // would drop well below the plain count.
    EXPECT_GT(white, plainWhite * 8 / 10) << "the glyphs drawn over their outline";
    text->SetOutline(Color{0, 0, 1, 1}, 5);  // a new colour only: tinted when drawn
    EXPECT_EQ(RendersOver(2), 0u);
    // Only the width changes. At 0 there is one render where the outlined text took two.
    text->SetOutline(Color{0, 0, 1, 1}, 0);
    EXPECT_EQ(RendersOver(2), 1u);
    EXPECT_EQ(count().second, 0);
}

}  // namespace
}  // namespace uitest
