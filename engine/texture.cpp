/*
 * Turns encoded bytes, files, images and render targets into textures that SDL uploads when they
 * are first bound. GpuTexture::Bind is the gate: it returns the current upload or calls the
 * subclass's Upload, and LiveTextures lists the objects so that ReleaseAllUploads can drop what a
 * renderer holds. PNG bytes stay encoded until a draw or an opacity question needs their pixels,
 * while other sources are converted to ARGB8888 at once. Image keeps its pixels as packed
 * RGBA8888, so a conversion lies between the two in both directions. Failures are logged and come
 * back as null, an empty optional or false.
 */
#include "engine/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/internal/render_gpu_texture.h"
#include "engine/log.h"

namespace engine {
namespace internal {
namespace {

// GpuTexture's constructor adds to this list and its destructor removes. Nothing locks it, so
// textures must not be created or destroyed on two threads at once.
std::vector<GpuTexture*>& LiveTextures() {
    static std::vector<GpuTexture*> live;
    return live;
}

// Declared ahead because SurfaceTexture::EnsurePixels calls it. The caller owns the surface
// returned; null means the failure has been logged.
SDL_Surface* DecodeSurface(std::span<const std::uint8_t> bytes, std::string_view name);

// Which pixels of a picture are fully opaque: one bit a pixel (rows padded to whole words),
// or no bits at all when every pixel is alike. Taken from the pixels before they are freed, it
// answers the region questions of the draw (a region that is all opaque needs no blending).
class OpacityMask {
public:
    // `pixels` ARGB8888 (alpha in the top byte), `pitch` in bytes.
    void Build(const std::uint8_t* pixels, int pitch, int width, int height) {
        // Rounds up to whole 64-bit words: a width of 100 gives (100 + 63) / 64 = 2 words a row,
        // the last 28 bits unused and zero.
        words_ = (static_cast<std::size_t>(width) + 63) / 64;
        bits_.assign(words_ * static_cast<std::size_t>(height), 0);
        std::size_t opaque = 0;
        for (int y = 0; y < height; ++y) {
            // Steps by pitch, in bytes, because SDL may pad rows beyond width * 4.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                pixels + static_cast<std::ptrdiff_t>(y) * pitch);
            std::uint64_t* out = &bits_[words_ * static_cast<std::size_t>(y)];
            for (int x = 0; x < width; ++x) {
                // Only full alpha counts: 0xFE still needs blending.
                if ((row[x] >> 24) == 0xFF) {
                    // Pixel x sits at bit x % 64 of word x / 64, so x = 70 is bit 6 of word 1.
                    // AllOpaque relies on this order for its head and tail masks.
                    out[x / 64] |= std::uint64_t{1} << (x % 64);
                    ++opaque;
                }
            }
        }
        const std::size_t all = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        kind_ = opaque == all ? Kind::AllOpaque : opaque == 0 ? Kind::NoneOpaque : Kind::Mixed;
        // With every pixel alike, AllOpaque answers from kind_ and does not read the bits.
        if (kind_ != Kind::Mixed) {
            bits_ = {};
        }
    }
    bool Known() const { return kind_ != Kind::Unknown; }

    // Whether every pixel of [x0, x1) x [y0, y1) (inside the picture, not empty) is opaque.
    bool AllOpaque(int x0, int y0, int x1, int y1) const {
        // Unknown answers false like NoneOpaque, so a picture without a mask is treated as needing
        // blending.
        if (kind_ != Kind::Mixed) {
            return kind_ == Kind::AllOpaque;
        }
        const std::size_t first = static_cast<std::size_t>(x0) / 64;
        // x1 is exclusive, hence x1 - 1; an empty region would break this, so the caller must clip
        // and test first.
        const std::size_t last = static_cast<std::size_t>(x1 - 1) / 64;
        const std::uint64_t all = ~std::uint64_t{0};
        const std::uint64_t head = all << (x0 % 64);
        // Head keeps the bits from x0 up, tail those below x1. For x0 = 60 and x1 = 70, word 0 is
        // tested on bits 60 to 63 and word 1 on bits 0 to 5. An x1 on a word boundary is handled
        // apart, since shifting a 64-bit value by 64 is undefined.
        const std::uint64_t tail = (x1 % 64) == 0 ? all : all >> (64 - x1 % 64);
        for (int y = y0; y < y1; ++y) {
            const std::uint64_t* row = &bits_[words_ * static_cast<std::size_t>(y)];
            for (std::size_t w = first; w <= last; ++w) {
                // When the region lies within one word, first equals last and both masks apply to
                // it.
                std::uint64_t want = all;
                if (w == first) {
                    want &= head;
                }
                if (w == last) {
                    want &= tail;
                }
                if ((row[w] & want) != want) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    enum class Kind { Unknown, AllOpaque, NoneOpaque, Mixed };
    // Stays Unknown until Build has run; the three other kinds are final for a picture whose
    // pixels do not change.
    Kind kind_ = Kind::Unknown;
    std::size_t words_ = 0;
    std::vector<std::uint64_t> bits_;
};

// A picture, uploaded to the renderer when first drawn. Its pixels are ARGB8888 (which every
// SDL renderer takes), given at once or decoded from the encoded bytes on first need (a draw,
// or a question about its opacity). A decoded picture's upload is the only copy of its pixels:
// they are freed once it is made, the opacity mask answers for them, and a later renderer
// decodes the bytes again. Pixels given at once (text, pictures made in memory) have nothing
// to be made again from and are kept.
class SurfaceTexture final : public Texture, public GpuTexture {
public:
    // Owns `surface` (ARGB8888).
    SurfaceTexture(SDL_Surface* surface, std::string name)
        : surface_(surface), width_(surface->w), height_(surface->h), name_(std::move(name)) {}
    // `encoded` holds a picture of `width` x `height`, decoded when first needed.
    SurfaceTexture(std::vector<std::uint8_t> encoded, int width, int height, std::string name)
        : encoded_(std::move(encoded)), width_(width), height_(height), name_(std::move(name)) {}
    // The surface may be null here, which SDL_FreeSurface accepts. The upload is released
    // afterwards by the GpuTexture destructor.
    ~SurfaceTexture() override { SDL_FreeSurface(surface_); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // False both before an encoded picture is decoded and after its upload has freed the pixels.
    bool HoldsPixels() const override { return surface_ != nullptr; }

    bool OpaqueIn(const RectI& region) const override {
        // The region is clipped to the picture first: x = -4 with w = 10 becomes columns 0 to 5,
        // and only those are judged. A region with nothing left inside answers false.
        const int x0 = std::max(region.x, 0), y0 = std::max(region.y, 0);
        const int x1 = std::min(region.x + region.w, width_);
        const int y1 = std::min(region.y + region.h, height_);
        if (x0 >= x1 || y0 >= y1) {
            return false;
        }
        // Sprites ask about the same few regions every frame: remember the answers.
        const std::uint64_t key =
            static_cast<std::uint64_t>(x0) << 48 | static_cast<std::uint64_t>(y0) << 32 |
            static_cast<std::uint64_t>(x1) << 16 | static_cast<std::uint64_t>(y1);
        // The key gives each clipped corner coordinate 16 bits: (1, 0) to (8, 8) is
        // 0x0001000000080008. Regions that clip to the same corners share one answer.
        if (const auto it = opaqueRegions_.find(key); it != opaqueRegions_.end()) {
            return it->second;
        }
        // Asking before the first draw may decode the picture here. The pixels then stay in
        // surface_, so the upload does not decode them again.
        if (!mask_.Known()) {
            if (!EnsurePixels()) {
                return false;
            }
            TakeMask();
        }
        // The whole memory is dropped when full; the answers can be worked out again from the
        // mask.
        if (opaqueRegions_.size() >= kMaxRememberedRegions) {
            opaqueRegions_.clear();
        }
        return opaqueRegions_[key] = mask_.AllOpaque(x0, y0, x1, y1);
    }

protected:
    SDL_Texture* Upload(SDL_Renderer* renderer) override {
        if (!EnsurePixels()) {
            return nullptr;
        }
        // SDL copies the pixels into the texture, so the surface can be freed afterwards.
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface_);
        if (!texture) {
            log::Error(Format("Texture '{0}': cannot upload {1}x{2}: {3}", name_, width_, height_,
                              SDL_GetError()));
            return nullptr;
        }
        // Only a picture with encoded bytes may lose its pixels, as EnsurePixels can decode those
        // again for another renderer. The mask must be taken before the surface is freed, or a
        // later opacity question would need a fresh decode.
        if (!encoded_.empty()) {
            TakeMask();  // what the draw asks of the pixels, before they go
            SDL_FreeSurface(surface_);
            surface_ = nullptr;
        }
        return texture;
    }

private:
    static constexpr std::size_t kMaxRememberedRegions = 256;

    // The pixels, decoded now when only the encoded bytes are held; false (logged once) when
    // there are none to be had.
    bool EnsurePixels() const {
        if (surface_) {
            return true;
        }
        // A failed decode is remembered in lost_, so a texture drawn each frame neither decodes
        // nor logs again.
        if (lost_ || encoded_.empty()) {
            if (!lost_) {
                log::Error(Format("Texture '{0}': its pixels are gone", name_));
                lost_ = true;
            }
            return false;
        }
        SDL_Surface* decoded = DecodeSurface(encoded_, name_);
        SDL_Surface* converted =
            decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        // Frees the decoder's own surface whether or not the conversion worked; null is accepted.
        SDL_FreeSurface(decoded);
        if (decoded && !converted) {
            log::Error(Format("Texture '{0}': cannot convert: {1}", name_, SDL_GetError()));
        }
        // Width() and Height() have been answering from the header, and TakeMask walks width_ by
        // height_ pixels. A surface of another size would make it read the wrong pixels or run
        // past them, so it is refused.
        if (converted && (converted->w != width_ || converted->h != height_)) {
            log::Error(Format("Texture '{0}': decodes to {1}x{2}, not the {3}x{4} its header says",
                              name_, converted->w, converted->h, width_, height_));
            SDL_FreeSurface(converted);
            converted = nullptr;
        }
        if (!converted) {
            lost_ = true;
            return false;
        }
        surface_ = converted;
        return true;
    }

    // Needs surface_ to be set; both callers run EnsurePixels first. The mask is built once and
    // outlives the pixels.
    void TakeMask() const {
        if (mask_.Known()) {
            return;
        }
        const bool lock = SDL_MUSTLOCK(surface_);
        if (lock && SDL_LockSurface(surface_) != 0) {
            // The mask stays Unknown here, so AllOpaque answers false.
            return;
        }
        mask_.Build(static_cast<const std::uint8_t*>(surface_->pixels), surface_->pitch, width_,
                    height_);
        if (lock) {
            SDL_UnlockSurface(surface_);
        }
    }

    std::vector<std::uint8_t> encoded_;  // the picture as it came, when it came encoded
    // Owned ARGB8888 pixels, or null while only the encoded bytes are held. Mutable because the
    // const opacity question may have to decode.
    mutable SDL_Surface* surface_ = nullptr;
    mutable OpacityMask mask_;
    // Once set it is not cleared: the picture counts as unreadable for the rest of this object's
    // life.
    mutable bool lost_ = false;
    int width_, height_;
    std::string name_;
    // Answers by packed region. They need no invalidation, because the pixels do not change after
    // construction.
    mutable std::unordered_map<std::uint64_t, bool> opaqueRegions_;
};

// What is drawn into a target lives only in its SDL texture. Releasing the upload loses it, and
// the next Bind starts again from a transparent one.
class TargetTexture final : public RenderTexture, public GpuTexture {
public:
    TargetTexture(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }

protected:
    SDL_Texture* Upload(SDL_Renderer* renderer) override {
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!texture) {
            log::Error(Format("RenderTexture {0}x{1}: cannot create: {2}", width_, height_,
                              SDL_GetError()));
            return nullptr;
        }
        // A new target holds garbage until cleared: start it transparent.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        // Upload can run in the middle of drawing, so the target in use is put back after the
        // clear; otherwise later draws would land in this texture.
        SDL_SetRenderTarget(renderer, texture);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, previous);
        return texture;
    }

private:
    int width_, height_;
};

// Surface over an image's pixels (no copy; valid while the image is).
SDL_Surface* WrapImage(const Image& image) {
    // SDL takes a non-const pointer, but the callers only read through the surface. Freeing the
    // surface leaves the image's pixels alone, as SDL does not own them.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()),
                                              image.width, image.height, 32, image.width * 4,
                                              SDL_PIXELFORMAT_RGBA8888);
}

// The given surface stays the caller's to free. RGBA8888 is a packed format with red in the top
// byte, which matches PackRgba.
std::optional<Image> ImageFromSurface(SDL_Surface* surface, std::string_view name) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA8888, 0);
    if (!rgba) {
        log::Error(Format("Image '{0}': cannot convert: {1}", name, SDL_GetError()));
        return std::nullopt;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    // Rows are copied one at a time because the surface may pad them while Image does not: 3
    // pixels with a pitch of 16 copy 12 bytes and skip 4.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w)],
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

SDL_Surface* DecodeSurface(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.empty()) {
        log::Error(Format("Image '{0}': no bytes to decode", name));
        return nullptr;
    }
    // SDL reads the bytes in place, so they must stay alive until the load returns. The 1 passed
    // to IMG_Load_RW makes it close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        log::Error(Format("Image '{0}': cannot decode: {1}", name, IMG_GetError()));
    }
    return surface;
}

// The size a PNG's header gives (its signature, then the IHDR chunk), when the bytes start as
// a PNG does; nothing otherwise.
std::optional<std::pair<int, int>> PngSize(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The first chunk's length, 13 as a big-endian number, followed by its type.
    static constexpr std::uint8_t kHeader[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // 33 bytes are the signature (8), the chunk's length and type (8), its data (13) and its
    // checksum (4). Testing the size first keeps the comparisons and the reads below in range.
    if (bytes.size() < 33 ||
        !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
        !std::equal(std::begin(kHeader), std::end(kHeader), bytes.begin() + 8)) {
        return std::nullopt;
    }
    // PNG numbers are big-endian: the bytes 0, 0, 1, 0 give 256. Width and height are the first
    // two fields of the chunk's data, at offsets 16 and 20.
    auto big = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) << 24 |
               static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const std::uint32_t width = big(16), height = big(20);
    // Sizes a renderer takes; anything past them is left to the decoder to refuse.
    constexpr std::uint32_t kLargest = 16384;
    // Checked while still unsigned, so the casts to int below cannot overflow. Without a size,
    // DecodeOwnedTexture decodes the bytes at once.
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
        return std::nullopt;
    }
    return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
}

SDL_Surface* LoadSurface(const std::string& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        log::Error(Format("Image '{0}': cannot read: {1}", path, IMG_GetError()));
    }
    return surface;
}

}  // namespace

GpuTexture::GpuTexture() {
    LiveTextures().push_back(this);
}

// Runs after the subclass part is gone, so it may only use what the base holds.
GpuTexture::~GpuTexture() {
    ReleaseUpload();
    auto& live = LiveTextures();
    auto it = std::find(live.begin(), live.end(), this);
    // The last entry takes the freed place, which avoids shifting the rest; the order of the list
    // carries no meaning.
    if (it != live.end()) {
        *it = live.back();
        live.pop_back();
    }
}

// One upload is held at a time, so drawing in turn on two renderers uploads again at each switch.
// The texture returned still belongs to this object; null means there is nothing to draw.
SDL_Texture* GpuTexture::Bind(SDL_Renderer* renderer) {
    if (texture_ && owner_ == renderer) {
        return texture_;
    }
    ReleaseUpload();
    // A renderer that refused the upload is not asked again, which keeps a draw each frame from
    // repeating the work and the error.
    if (failedOn_ == renderer) {
        return nullptr;
    }
    texture_ = Upload(renderer);
    if (!texture_) {
        failedOn_ = renderer;
        return nullptr;
    }
    owner_ = renderer;
    // Set after each upload, because a new SDL texture does not inherit these modes from the
    // previous one.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return texture_;
}

// Does nothing when there is no upload, so it can be called repeatedly. failedOn_ is left as it
// is.
void GpuTexture::ReleaseUpload() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = nullptr;
    owner_ = nullptr;
}

// Null, or a texture that is not a GpuTexture, answers false, so the caller blends.
bool IsOpaqueRegion(const Texture* texture, const RectI& region) {
    const GpuTexture* gpu = texture ? AsGpu(texture) : nullptr;
    return gpu && gpu->OpaqueIn(region);
}

// Texture and GpuTexture are separate bases of the same object, so only a dynamic_cast can cross
// between them. It gives null for other textures.
GpuTexture* AsGpu(const Texture* texture) {
    return dynamic_cast<GpuTexture*>(const_cast<Texture*>(texture));
}

// Call this before destroying the renderer: SDL_DestroyRenderer frees its textures itself, and the
// pointers kept here would then dangle. The textures stay usable and upload again at their next
// Bind.
void ReleaseAllUploads() {
    for (GpuTexture* texture : LiveTextures()) {
        texture->ReleaseUpload();
    }
}

// Converts into a new surface that the texture owns; the caller still frees its own. Null passes
// through unlogged, since the loaders have already reported it.
std::shared_ptr<Texture> TextureFromSurface(SDL_Surface* surface, std::string_view name) {
    if (!surface) {
        return nullptr;
    }
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) {
        log::Error(Format("Texture '{0}': cannot convert: {1}", name, SDL_GetError()));
        return nullptr;
    }
    return std::make_shared<SurfaceTexture>(copy, std::string(name));
}

}  // namespace internal

std::uint32_t PackRgba(Color color) {
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return channel(color.r) << 24 | channel(color.g) << 16 | channel(color.b) << 8 |
           channel(color.a);
}

Image Image::Filled(int width, int height, Color color) {
    Image image;
    // Negative sizes become 0 before the cast to size_t, which would otherwise turn them into huge
    // counts.
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.pixels.assign(
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
        PackRgba(color));
    return image;
}

std::optional<Image> Image::Load(const std::string& path) {
    SDL_Surface* surface = internal::LoadSurface(path);
    if (!surface) {
        return std::nullopt;
    }
    auto image = internal::ImageFromSurface(surface, path);
    SDL_FreeSurface(surface);
    return image;
}

std::optional<Image> Image::Decode(std::span<const std::uint8_t> bytes, std::string_view name) {
    SDL_Surface* surface = internal::DecodeSurface(bytes, name);
    if (!surface) {
        return std::nullopt;
    }
    auto image = internal::ImageFromSurface(surface, name);
    SDL_FreeSurface(surface);
    return image;
}

bool Image::SavePng(const std::string& path) const {
    // WrapImage takes width and height at their word, so too short a pixel array must be stopped
    // here or SDL would read past its end.
    if (Empty() || pixels.size() < static_cast<std::size_t>(width) * height) {
        log::Error(Format("Image: nothing to write to '{0}'", path));
        return false;
    }
    SDL_Surface* surface = internal::WrapImage(*this);
    const bool ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) {
        log::Error(Format("Image: cannot write '{0}': {1}", path, IMG_GetError()));
    }
    SDL_FreeSurface(surface);
    return ok;
}

// A texture read from a path is decoded now and keeps its pixels after upload, unlike one made
// from PNG bytes.
std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    SDL_Surface* surface = internal::LoadSurface(path);
    auto texture = internal::TextureFromSurface(surface, path);
    SDL_FreeSurface(surface);
    return texture;
}

std::shared_ptr<Texture> DecodeTexture(std::span<const std::uint8_t> pngBytes,
                                       std::string_view name) {
    // Copies the bytes because the texture may decode them long after the caller's span is gone. A
    // caller with a vector to give away avoids the copy through DecodeOwnedTexture.
    return DecodeOwnedTexture(std::vector<std::uint8_t>(pngBytes.begin(), pngBytes.end()), name);
}

std::shared_ptr<Texture> DecodeOwnedTexture(std::vector<std::uint8_t> bytes,
                                            std::string_view name) {
    // Only the header is read here, so a PNG damaged further on still gives a texture; the error
    // shows at its first draw or opacity question.
    if (const auto size = internal::PngSize(bytes)) {
        return std::make_shared<internal::SurfaceTexture>(std::move(bytes), size->first,
                                                          size->second, std::string(name));
    }
    // Not a PNG: whatever else SDL_image reads is decoded now, to learn its size.
    SDL_Surface* surface = internal::DecodeSurface(bytes, name);
    auto texture = internal::TextureFromSurface(surface, name);
    SDL_FreeSurface(surface);
    return texture;
}

std::shared_ptr<Texture> CreateTexture(const Image& image, std::string_view name) {
    if (image.Empty() || image.pixels.size() < static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height)) {
        log::Error(Format("Texture '{0}': image has no pixels", name));
        return nullptr;
    }
    SDL_Surface* surface = internal::WrapImage(image);
    if (!surface) {
        log::Error(Format("Texture '{0}': cannot wrap pixels: {1}", name, SDL_GetError()));
        return nullptr;
    }
    // Makes a converted copy, so the image may change or go away afterwards.
    auto texture = internal::TextureFromSurface(surface, name);
    SDL_FreeSurface(surface);
    return texture;
}

std::shared_ptr<Sprite> SpriteFromTexture(std::shared_ptr<Texture> texture, std::string name,
                                          float pixelsPerUnit, Vec2 pivot) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    if (texture) {
        // Read before the texture is moved away below. Without a texture the region keeps its
        // default.
        sprite->region = {0, 0, texture->Width(), texture->Height()};
    }
    sprite->texture = std::move(texture);
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->pivot = pivot;
    return sprite;
}

// Bad sizes are raised rather than refused, so callers get a target in either case. The SDL
// texture itself is made at the first Bind.
std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1) {
        log::Error(Format("RenderTexture: size {0}x{1} raised to at least 1x1", width, height));
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    return std::make_shared<internal::TargetTexture>(width, height);
}

}  // namespace engine
