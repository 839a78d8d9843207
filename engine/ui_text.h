// UI text: a Graphic that shows UTF-8 text with SDL_ttf in a font (the CJK font by default), at
// a font size in canvas units, tinted by its colour, aligned in its rect (nine anchors), wrapped
// at the rect's width or left to overflow, optionally bold, with an outline and a drop shadow.
// The outline (drawn around the glyphs in its own colour) keeps a light text readable over any
// background; with one, the shadow is the outlined shape's.
//
// Caching: the text is rendered (white, tinted when drawn) into a texture that is kept until the
// text, font, size, wrap width or style changes; colour and alpha changes, fades included,
// never render again. Text::RenderCount counts every render of every text, so tests and
// benchmarks can see that an unchanged frame renders nothing.
//
// Fonts: a Font is the bytes of a font file (read from a path, or handed over from memory, e.g.
// from a resource package) and the SDL_ttf faces opened from them, one per size, kept while
// the font lives. A font that cannot be read logs an error and draws nothing; the game goes on.
//
// The system font: the full CJK font of the fonts-wqy-microhei package, kDefaultFontPath,
// opened on first need and kept. It is the font of a text given none, and the fallback of the
// game's packed font, which holds only the characters the game's content and code can show:
// a text with a character its own font lacks (a player's name, a text added after the font
// was made) is drawn whole in the system font, since SDL_ttf draws one text in one font (the
// packed font is cut from the same face, so the text looks the same). Opening it for that is
// logged once; when the system font cannot be read either, the text is drawn in its own font
// with the missing glyph's box, logged once.
//
// Limits: main thread only; text is rendered at design resolution (a window larger than
// 720x1280 scales it up); wrapping breaks lines where SDL_ttf does.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui_canvas.h"

namespace engine {

// The system font (face 0 of the collection).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class Font {
public:
    // A font file (a collection: `faceIndex` picks the face); null (logged) when unreadable.
    static std::shared_ptr<Font> Load(const std::string& path, int faceIndex = 0);
    // Font bytes in memory, e.g. from a package; null (logged) when they are no font.
    static std::shared_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes, std::string name,
                                           int faceIndex = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    // Whether the font has a glyph for a code point (no missing-glyph box is drawn for it).
    bool ProvidesGlyph(char32_t codePoint) const;
    // The code points of a UTF-8 text that the font has no glyph for, each once, in order of
    // first appearance; line breaks and other control characters are not asked about.
    std::vector<char32_t> MissingGlyphs(std::string_view utf8) const;

private:
    friend class Text;
    struct Face;
    // The SDL_ttf face at a size (opened on first use; null, logged once, on failure).
    Face* FaceAt(int size) const;

    Font(std::vector<std::uint8_t> bytes, std::string name, int faceIndex);

    std::vector<std::uint8_t> bytes_;
    std::string name_;
    int faceIndex_;
    struct Faces;
    std::unique_ptr<Faces> faces_;
};

namespace ui {
// The font texts use unless given one: set, or else the system font.
std::shared_ptr<Font> DefaultFont();
void SetDefaultFont(std::shared_ptr<Font> font);
// The system font, opened from its path on first call; null (logged once) when unreadable.
std::shared_ptr<Font> SystemFont();
// Where the system font is read from (kDefaultFontPath unless set): forgets the font opened
// and what was logged about it, so a test can start afresh or do without it.
void SetSystemFontPath(std::string path);
// The code points of a UTF-8 text, in order (invalid bytes read as U+FFFD).
std::vector<char32_t> DecodeUtf8(std::string_view utf8);
}  // namespace ui

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text final : public Cloneable<Text, Graphic> {
public:
    // The widest outline a text takes, in canvas units.
    static constexpr int kMaxOutline = 16;
    Text() = default;
    // A copy renders its own texture when first drawn.
    Text(const Text& other);

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);  // 1..512; other sizes are logged and ignored
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    // Wrap lines at the rect's width (on), or let them run past it (off).
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    // A copy of the text drawn behind it, offset in canvas units (alpha 0: none).
    void SetShadow(Color color, Vec2 offset) {
        shadowColor_ = color;
        shadowOffset_ = offset;
    }
    // An outline `width` canvas units wide around the glyphs, in `color` (width 0 or alpha 0:
    // none). It is rendered with the text (a change of width renders again; of colour, not).
    void SetOutline(Color color, float width);
    Color OutlineColor() const { return outlineColor_; }
    int OutlineWidth() const { return outlineWidth_; }
    // The font; the default font when none was set.
    std::shared_ptr<Font> GetFont() const;
    void SetFont(std::shared_ptr<Font> font);

    // The rendered text's size in canvas units (renders now if needed; 0, 0 for no text).
    Vec2 RenderedSize();

    void DrawUi(const UiDrawArgs& args) override;
    void OnDestroy() override { cache_.reset(); }
    std::string TypeName() const override { return "Text"; }

    // Renders of any text since start-up.
    static std::uint64_t RenderCount();

private:
    struct Cache;
    // Makes sure the cache holds this text at `wrapWidth`; false when there is nothing to draw.
    bool Render(int wrapWidth);
    // The outline width the cache must hold (0 when no outline shows).
    int OutlineToRender() const;

    std::string text_;
    int fontSize_ = 28;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool bold_ = false;
    Color shadowColor_{0, 0, 0, 0};
    Vec2 shadowOffset_{2, -2};
    Color outlineColor_{0, 0, 0, 0};
    int outlineWidth_ = 0;
    std::shared_ptr<Font> font_;
    std::shared_ptr<Cache> cache_;
};

}  // namespace engine
