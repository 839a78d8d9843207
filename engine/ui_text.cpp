/*
 * Loads fonts through SDL_ttf, picks a font that can draw a given string, and turns each text into
 * white glyph textures that are tinted as they are drawn. A Font opens one face per size on demand
 * and shares it among the texts drawn at that size, so settings on a face have to be put in place
 * before each render. The Text setters only store values. Render compares them with its cache when
 * the text is drawn or measured, and goes back to SDL_ttf only when something differs. A text
 * without a font of its own uses the default font, or the system font when no default is set.
 */
#include "engine/ui_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/internal/render_gpu_texture.h"
#include "engine/internal/ui_geometry.h"
#include "engine/log.h"

namespace engine {
namespace {

// Counts calls into SDL_ttf's renderer, failed ones included. A text with an outline adds two per
// render, one for the glyphs and one for the outline; a cache hit adds none.
std::uint64_t gRenderCount = 0;
constexpr int kMaxFontSize = 512;
constexpr int kProbeSize = 16;  // the size a new font is opened at to see that it is one

// Built on first use. An empty slot means no default was chosen, and DefaultFont then turns to the
// system font.
std::shared_ptr<Font>& DefaultFontSlot() {
    static std::shared_ptr<Font> font;
    return font;
}

// The system font and the two things said about it, each once.
struct SystemFontState {
    // The fields belong together: the flags describe what happened with this path, which is why
    // SetSystemFontPath replaces the whole state.
    std::string path = kDefaultFontPath;
    std::shared_ptr<Font> font;
    bool tried = false;
    bool toldFallback = false;
    bool toldMissing = false;
};

SystemFontState& SystemFontSlot() {
    static SystemFontState state;
    return state;
}

// Pads to at least four hex digits: 'A' gives U+0041, while 0x1F600 gives U+1F600. The buffer has
// room for eight digits, the prefix and the terminator.
std::string CodePointName(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

// The font that draws `text`: its own, or the system font when its own lacks a character of it
// and the system font lacks fewer.
std::shared_ptr<Font> DrawingFont(const std::shared_ptr<Font>& own, const std::string& text) {
    // The usual case ends here, so the system font is not even loaded until some text needs a
    // character its own font lacks.
    const std::vector<char32_t> missing = own->MissingGlyphs(text);
    if (missing.empty()) {
        return own;
    }
    const std::shared_ptr<Font> system = ui::SystemFont();
    // When the text already uses the system font there is nothing to fall back to, and the list of
    // missing characters is reused as it is.
    const bool other = system && system != own;
    const std::vector<char32_t> stillMissing = other ? system->MissingGlyphs(text) : missing;
    SystemFontState& state = SystemFontSlot();
    // Strictly fewer: with three characters missing in the own font and one in the system font the
    // system font draws the whole text; on a tie the own font keeps it. Fonts are not mixed within
    // one text.
    const bool useSystem = other && stillMissing.size() < missing.size();
    if (useSystem && !state.toldFallback) {
        state.toldFallback = true;
        log::Info(
            Format("Font '{0}' has no glyph for {1} (in \"{2}\"); texts it cannot draw are "
                   "drawn in the system font {3}",
                   own->Name(), CodePointName(missing.front()), text, state.path));
    }
    if (!stillMissing.empty() && !state.toldMissing) {
        state.toldMissing = true;
        log::Warning(
            Format("Text \"{0}\": no font has a glyph for {1} (the system font {2} {3}); "
                   "it is drawn as a box",
                   text, CodePointName(stillMissing.front()), state.path,
                   system ? "lacks it too" : "cannot be read"));
    }
    return useSystem ? system : own;
}

}  // namespace

// --- Font ------------------------------------------------------------------------------

struct Font::Face {
    TTF_Font* ttf = nullptr;
};

// Open faces by pixel-independent size key, and the sizes that failed to open. Map nodes do not
// move, so a Face pointer from FaceAt stays valid while other sizes are added, until the Font is
// destroyed.
struct Font::Faces {
    std::map<int, Face> bySize;
    std::map<int, bool> failed;
};

Font::Font(std::vector<std::uint8_t> bytes, std::string name, int faceIndex)
    : bytes_(std::move(bytes)),
      name_(std::move(name)),
      faceIndex_(faceIndex),
      faces_(std::make_unique<Faces>()) {
    TTF_Init();  // counted: every font keeps SDL_ttf up until it is gone
}

// Faces are closed before TTF_Quit, which may shut the library down, and while bytes_ still
// exists, since the open faces read from it.
Font::~Font() {
    for (auto& [size, face] : faces_->bySize) {
        TTF_CloseFont(face.ttf);
    }
    faces_.reset();
    TTF_Quit();
}

std::shared_ptr<Font> Font::Load(const std::string& path, int faceIndex) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error(Format("Font '{0}': cannot read the file", path));
        return nullptr;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes), path, faceIndex);
}

std::shared_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> bytes, std::string name,
                                      int faceIndex) {
    if (bytes.empty()) {
        log::Error(Format("Font '{0}': no bytes", name));
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font(std::move(bytes), std::move(name), faceIndex));
    // Opening a face is the test that the bytes are a font. The face stays cached, and
    // ProvidesGlyph asks the same one, so glyph checks open nothing more.
    if (!font->FaceAt(kProbeSize)) {
        return nullptr;  // logged by FaceAt
    }
    return font;
}

Font::Face* Font::FaceAt(int size) const {
    if (auto it = faces_->bySize.find(size); it != faces_->bySize.end()) {
        return &it->second;
    }
    // A size that failed once is not tried again, which also keeps its error from being logged on
    // every draw.
    if (faces_->failed.count(size)) {
        return nullptr;
    }
    // The stream reads bytes_ in place without copying, so the vector must neither change nor go
    // away while a face is open. The 1 passed below hands the stream to SDL_ttf, which closes it
    // along with the font.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    TTF_Font* ttf = rw ? TTF_OpenFontIndexRW(rw, 1, size, faceIndex_) : nullptr;
    if (!ttf) {
        faces_->failed[size] = true;
        log::Error(Format("Font '{0}': cannot open face {1} at size {2}: {3}", name_, faceIndex_,
                          size, TTF_GetError()));
        return nullptr;
    }
    return &(faces_->bySize[size] = Face{ttf});
}

bool Font::ProvidesGlyph(char32_t codePoint) const {
    Face* face = FaceAt(kProbeSize);
    return face && TTF_GlyphIsProvided32(face->ttf, static_cast<Uint32>(codePoint)) != 0;
}

// Lists each missing character once, in order of first appearance; DrawingFont compares the list
// lengths, so a repeated character weighs no more than a single one.
std::vector<char32_t> Font::MissingGlyphs(std::string_view utf8) const {
    std::vector<char32_t> missing;
    for (char32_t c : ui::DecodeUtf8(utf8)) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) {
            continue;  // control characters and the byte-order mark are never drawn
        }
        if (!ProvidesGlyph(c) && std::find(missing.begin(), missing.end(), c) == missing.end()) {
            missing.push_back(c);
        }
    }
    return missing;
}

namespace ui {

std::shared_ptr<Font> DefaultFont() {
    const std::shared_ptr<Font>& slot = DefaultFontSlot();
    return slot ? slot : SystemFont();
}

std::shared_ptr<Font> SystemFont() {
    SystemFontState& state = SystemFontSlot();
    // Loading waits for the first request, so a path set before then costs no read of the earlier
    // one.
    if (!state.font && !state.tried) {
        state.tried = true;  // a missing font is reported once, not every frame
        state.font = Font::Load(state.path, 0);
    }
    return state.font;
}

void SetSystemFontPath(std::string path) {
    // Dropping the old state lets the new path be tried even if the last one failed, and lets both
    // messages be logged again. Texts still holding the old font keep it alive through their
    // shared_ptr.
    SystemFontSlot() = SystemFontState{};
    SystemFontSlot().path = std::move(path);
}

void SetDefaultFont(std::shared_ptr<Font> font) {
    DefaultFontSlot() = std::move(font);
}

// Malformed input never stops the decoding: a bad byte becomes U+FFFD and reading resumes at the
// next byte.
std::vector<char32_t> DecodeUtf8(std::string_view utf8) {
    std::vector<char32_t> out;
    // Each pass consumes at least one byte and adds one code point, so the byte count is enough
    // room.
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t extra = 0;
        char32_t c = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                extra = 1;
                // The mask keeps the lead byte's payload bits; each following byte adds six more.
                // For C3 A9: 0xC3 & 0x1F is 3, shifted left by six is 0xC0, and with 0x29 it makes
                // 0xE9.
                c = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                extra = 2;
                c = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                extra = 3;
                c = lead & 0x07;
            } else {
                out.push_back(0xFFFD);
                ++i;
                continue;
            }
        }
        // The last byte of the sequence must lie within the string, or the loop below would read
        // past its end.
        bool ok = i + extra < n;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

}  // namespace ui

// --- Text ------------------------------------------------------------------------------

namespace {

struct OutlinedGlyphs {
    std::shared_ptr<Texture> texture;
    int width = 0, height = 0;
};

// The text's glyphs grown by an outline `width` wide, in white; no texture when that fails
// (logged: the text shows without its outline).
OutlinedGlyphs RenderOutline(TTF_Font* ttf, const std::string& text, int width, int wrapWidth) {
    // The face is shared by every text of its size: the outline is set for this one render.
    TTF_SetFontOutline(ttf, width);
    // The wrap width grows by the outline on both sides, to make up for the wider glyphs; 0 stays
    // 0, which breaks lines only at newlines.
    const Uint32 wrap = wrapWidth > 0 ? static_cast<Uint32>(wrapWidth + 2 * width) : 0;
    ++gRenderCount;
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(ttf, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    // Reset before the failure check, because the next text using this face would otherwise be
    // rendered with an outline too.
    TTF_SetFontOutline(ttf, 0);
    OutlinedGlyphs out;
    if (!surface) {
        log::Error(Format("Text '{0}': cannot render its outline: {1}", text, TTF_GetError()));
        return out;
    }
    out.texture = internal::TextureFromSurface(surface, "text outline");
    out.width = surface->w;
    out.height = surface->h;
    SDL_FreeSurface(surface);
    return out;
}

}  // namespace

// Holds a rendered result together with the inputs that produced it. Colours are not among them:
// glyphs are white, so a new tint needs no new render.
struct Text::Cache {
    std::shared_ptr<Texture> texture;
    int width = 0, height = 0;
    // The outlined glyphs (white, tinted by the outline colour when drawn), outlineWidth wider
    // on every side; null without an outline.
    std::shared_ptr<Texture> outline;
    int outlineW = 0, outlineH = 0;
    int outlineWidth = 0;
    // What the texture shows; any difference means rendering again.
    std::string text;
    const Font* font = nullptr;
    int size = 0;
    int wrapWidth = 0;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool failed = false;  // rendering this failed (logged); not tried again until it changes
};

std::uint64_t Text::RenderCount() {
    return gRenderCount;
}

// The cache is not copied, so a copy renders its own textures when first drawn or measured; the
// font itself is shared.
Text::Text(const Text& other)
    : Cloneable(other),
      text_(other.text_),
      fontSize_(other.fontSize_),
      alignment_(other.alignment_),
      wrap_(other.wrap_),
      bold_(other.bold_),
      shadowColor_(other.shadowColor_),
      shadowOffset_(other.shadowOffset_),
      outlineColor_(other.outlineColor_),
      outlineWidth_(other.outlineWidth_),
      font_(other.font_) {}

void Text::SetOutline(Color color, float width) {
    outlineColor_ = color;
    // Rounds to whole units before clamping: 2.5 becomes 3, and a negative width becomes 0, no
    // outline.
    outlineWidth_ = std::clamp(static_cast<int>(std::lround(width)), 0, kMaxOutline);
}

void Text::SetText(std::string text) {
    text_ = std::move(text);
}

void Text::SetFontSize(int size) {
    if (size < 1 || size > kMaxFontSize) {
        log::Error(Format("Text: font size {0} is outside 1..{1}; kept {2}", size, kMaxFontSize,
                          fontSize_));
        return;
    }
    fontSize_ = size;
}

void Text::SetBold(bool bold) {
    bold_ = bold;
}

std::shared_ptr<Font> Text::GetFont() const {
    return font_ ? font_ : ui::DefaultFont();
}

void Text::SetFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
}

// Returns true only when cache_ holds a glyph texture, which lets the callers read its size and
// texture without further checks.
bool Text::Render(int wrapWidth) {
    const std::shared_ptr<Font> font = GetFont();
    if (text_.empty() || !font) {
        cache_.reset();
        return false;
    }
    if (cache_ && cache_->text == text_ && cache_->font == font.get() &&
        cache_->size == fontSize_ && cache_->wrapWidth == wrapWidth && cache_->bold == bold_ &&
        cache_->alignment == alignment_ && cache_->outlineWidth == OutlineToRender()) {
        return !cache_->failed;
    }
    auto cache = std::make_shared<Cache>();
    cache->text = text_;
    cache->font = font.get();
    cache->size = fontSize_;
    cache->wrapWidth = wrapWidth;
    cache->bold = bold_;
    cache->alignment = alignment_;
    cache->outlineWidth = OutlineToRender();
    // Stored before rendering starts, so a failure below is remembered with its inputs and the
    // same text is not tried again each frame.
    cache_ = cache;

    const std::shared_ptr<Font> drawing = DrawingFont(font, text_);
    Font::Face* face = drawing->FaceAt(fontSize_);
    if (!face) {
        cache->failed = true;
        return false;
    }
    const int style = bold_ ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    // Setting a style makes SDL_ttf discard the face's cached glyphs, so it is set only when
    // another text left a different one.
    if (TTF_GetFontStyle(face->ttf) != style) {
        TTF_SetFontStyle(face->ttf, style);
    }
    // The remainder by 3 picks the column and, in DrawUi, the quotient picks the row: a value of 5
    // is column 2 (right) and row 1 (middle). Only the column matters here, for lining up the
    // lines within the texture.
    const int column = static_cast<int>(alignment_) % 3;
    TTF_SetFontWrappedAlign(face->ttf, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                       : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                     : TTF_WRAPPED_ALIGN_RIGHT);
    ++gRenderCount;
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        face->ttf, text_.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    if (!surface) {
        cache->failed = true;
        log::Error(Format("Text '{0}': cannot render: {1}", text_, TTF_GetError()));
        return false;
    }
    cache->texture = internal::TextureFromSurface(surface, "text");
    cache->width = surface->w;
    cache->height = surface->h;
    SDL_FreeSurface(surface);
    if (!cache->texture) {
        cache->failed = true;
        return false;
    }
    // A failed outline does not mark the cache as failed: its texture stays null and DrawUi takes
    // the path without an outline.
    if (cache->outlineWidth > 0) {
        OutlinedGlyphs outline = RenderOutline(face->ttf, text_, cache->outlineWidth, wrapWidth);
        cache->outline = std::move(outline.texture);
        cache->outlineW = outline.width;
        cache->outlineH = outline.height;
    }
    return true;
}

// A fully transparent outline counts as width 0, so no second texture is made for it. Changing its
// alpha from or to 0 therefore causes a new render, while other colour changes do not.
int Text::OutlineToRender() const {
    return outlineColor_.a > 0 ? outlineWidth_ : 0;
}

// Measuring renders the text and fills the cache, so a draw with the same wrap width reuses the
// result. The size leaves out the outline and the shadow.
Vec2 Text::RenderedSize() {
    const UiRect rect = Rect().Rect();
    const int wrapWidth = wrap_ ? std::max(0, static_cast<int>(std::lround(rect.width))) : 0;
    if (!Render(wrapWidth)) {
        return {};
    }
    return {static_cast<float>(cache_->width), static_cast<float>(cache_->height)};
}

void Text::DrawUi(const UiDrawArgs& args) {
    const Color color = DrawColor(args.groupAlpha);
    if (color.a <= 0 || text_.empty()) {
        return;
    }
    // The lower bound of 0 matters because Render casts the width to unsigned, where a negative
    // one would turn into a huge width. A rect of zero width thus wraps only at newlines.
    const int wrapWidth = wrap_ ? std::max(0, static_cast<int>(std::lround(args.rect.width))) : 0;
    if (!Render(wrapWidth)) {
        return;
    }
    const float w = static_cast<float>(cache_->width);
    const float h = static_cast<float>(cache_->height);
    const int column = static_cast<int>(alignment_) % 3;
    const int row = static_cast<int>(alignment_) / 3;
    const UiRect& r = args.rect;
    // Nothing is scaled to fit: text wider than the rect runs out on the right when left-aligned,
    // on the left when right-aligned, and evenly on both sides when centred.
    const float x = column == 0   ? r.XMin()
                    : column == 1 ? r.XMin() + (r.width - w) * 0.5f
                                  : r.XMax() - w;
    const float y = row == 0   ? r.YMax() - h
                    : row == 1 ? r.YMin() + (r.height - h) * 0.5f
                               : r.YMin();
    // Whole canvas units keep glyph edges on pixel edges at unit scale.
    const UiRect placed{std::round(x), std::round(y), w, h};

    internal::UiMesh& mesh = internal::ScratchMesh();
    if (cache_->outline) {
        // Shadow and outline from the outlined glyphs, in one draw; then the glyphs on top.
        const float ow = static_cast<float>(cache_->outlineW);
        const float oh = static_cast<float>(cache_->outlineH);
        const float grow = static_cast<float>(cache_->outlineWidth);
        // Lines up the top edges, since y points up and text runs down from the top. With placed.y
        // 10, h 20, grow 2 and oh 24 the quad starts at y 8 and ends at 32, two units beyond the
        // glyphs at each end.
        const UiRect around{placed.x - grow, placed.y + h + grow - oh, ow, oh};
        mesh.Clear();
        // The shadow quad goes into the mesh first so that the outline covers it. Its alpha is
        // multiplied by the text's, so both fade together.
        if (shadowColor_.a > 0) {
            Color shadow = shadowColor_;
            shadow.a *= color.a;
            internal::AppendQuad(mesh, args.localToDesign,
                                 {around.x + shadowOffset_.x, around.y + shadowOffset_.y, ow, oh},
                                 {}, shadow);
        }
        Color outline = outlineColor_;
        outline.a *= color.a;
        internal::AppendQuad(mesh, args.localToDesign, around, {}, outline);
        args.context.DrawTriangles(cache_->outline.get(), mesh.vertices, mesh.indices);
        // The glyphs are in another texture, so they need a mesh and a draw of their own.
        mesh.Clear();
        internal::AppendQuad(mesh, args.localToDesign, placed, {}, color);
        args.context.DrawTriangles(cache_->texture.get(), mesh.vertices, mesh.indices);
        return;
    }
    mesh.Clear();
    // Without an outline the shadow uses the plain glyphs, and one draw covers both quads.
    if (shadowColor_.a > 0) {
        Color shadow = shadowColor_;
        shadow.a *= color.a;
        internal::AppendQuad(mesh, args.localToDesign,
                             {placed.x + shadowOffset_.x, placed.y + shadowOffset_.y, w, h}, {},
                             shadow);
    }
    internal::AppendQuad(mesh, args.localToDesign, placed, {}, color);
    args.context.DrawTriangles(cache_->texture.get(), mesh.vertices, mesh.indices);
}

}  // namespace engine
