#include "engine/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/internal/render_gpu_texture.h"
#include "engine/log.h"

namespace engine {
namespace internal {
namespace {

std::vector<GpuTexture*>& LiveTextures() {
    static std::vector<GpuTexture*> live;
    return live;
}

// A picture kept in memory (ARGB8888, which every SDL renderer takes) and uploaded on demand.
class SurfaceTexture final : public Texture, public GpuTexture {
public:
    SurfaceTexture(SDL_Surface* surface, std::string name)
        : surface_(surface), name_(std::move(name)) {}
    ~SurfaceTexture() override { SDL_FreeSurface(surface_); }
    int Width() const override { return surface_->w; }
    int Height() const override { return surface_->h; }

    bool OpaqueIn(const RectI& region) const override {
        const int x0 = std::max(region.x, 0), y0 = std::max(region.y, 0);
        const int x1 = std::min(region.x + region.w, surface_->w);
        const int y1 = std::min(region.y + region.h, surface_->h);
        if (x0 >= x1 || y0 >= y1) {
            return false;
        }
        // Sprites ask about the same few regions every frame: remember the answers.
        const std::uint64_t key =
            static_cast<std::uint64_t>(x0) << 48 | static_cast<std::uint64_t>(y0) << 32 |
            static_cast<std::uint64_t>(x1) << 16 | static_cast<std::uint64_t>(y1);
        if (const auto it = opaqueRegions_.find(key); it != opaqueRegions_.end()) {
            return it->second;
        }
        if (opaqueRegions_.size() >= kMaxRememberedRegions) {
            opaqueRegions_.clear();
        }
        return opaqueRegions_[key] = ScanOpaque(x0, y0, x1, y1);
    }

protected:
    SDL_Texture* Upload(SDL_Renderer* renderer) override {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface_);
        if (!texture) {
            log::Error(Format("Texture '{0}': cannot upload {1}x{2}: {3}", name_, surface_->w,
                              surface_->h, SDL_GetError()));
        }
        return texture;
    }

private:
    static constexpr std::size_t kMaxRememberedRegions = 256;

    // The surface is ARGB8888: alpha is the top byte.
    bool ScanOpaque(int x0, int y0, int x1, int y1) const {
        const bool lock = SDL_MUSTLOCK(surface_);
        if (lock && SDL_LockSurface(surface_) != 0) {
            return false;
        }
        bool opaque = true;
        for (int y = y0; y < y1 && opaque; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface_->pixels) +
                static_cast<std::ptrdiff_t>(y) * surface_->pitch);
            for (int x = x0; x < x1; ++x) {
                if ((row[x] >> 24) != 0xFF) {
                    opaque = false;
                    break;
                }
            }
        }
        if (lock) {
            SDL_UnlockSurface(surface_);
        }
        return opaque;
    }

    SDL_Surface* surface_;
    std::string name_;
    mutable std::unordered_map<std::uint64_t, bool> opaqueRegions_;
};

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
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()),
                                              image.width, image.height, 32, image.width * 4,
                                              SDL_PIXELFORMAT_RGBA8888);
}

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
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        log::Error(Format("Image '{0}': cannot decode: {1}", name, IMG_GetError()));
    }
    return surface;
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

GpuTexture::~GpuTexture() {
    ReleaseUpload();
    auto& live = LiveTextures();
    auto it = std::find(live.begin(), live.end(), this);
    if (it != live.end()) {
        *it = live.back();
        live.pop_back();
    }
}

SDL_Texture* GpuTexture::Bind(SDL_Renderer* renderer) {
    if (texture_ && owner_ == renderer) {
        return texture_;
    }
    ReleaseUpload();
    if (failedOn_ == renderer) {
        return nullptr;
    }
    texture_ = Upload(renderer);
    if (!texture_) {
        failedOn_ = renderer;
        return nullptr;
    }
    owner_ = renderer;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return texture_;
}

void GpuTexture::ReleaseUpload() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = nullptr;
    owner_ = nullptr;
}

bool IsOpaqueRegion(const Texture* texture, const RectI& region) {
    const GpuTexture* gpu = texture ? AsGpu(texture) : nullptr;
    return gpu && gpu->OpaqueIn(region);
}

GpuTexture* AsGpu(const Texture* texture) {
    return dynamic_cast<GpuTexture*>(const_cast<Texture*>(texture));
}

void ReleaseAllUploads() {
    for (GpuTexture* texture : LiveTextures()) {
        texture->ReleaseUpload();
    }
}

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

std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    SDL_Surface* surface = internal::LoadSurface(path);
    auto texture = internal::TextureFromSurface(surface, path);
    SDL_FreeSurface(surface);
    return texture;
}

std::shared_ptr<Texture> DecodeTexture(std::span<const std::uint8_t> pngBytes,
                                       std::string_view name) {
    SDL_Surface* surface = internal::DecodeSurface(pngBytes, name);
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
    auto texture = internal::TextureFromSurface(surface, name);
    SDL_FreeSurface(surface);
    return texture;
}

std::shared_ptr<Sprite> SpriteFromTexture(std::shared_ptr<Texture> texture, std::string name,
                                          float pixelsPerUnit, Vec2 pivot) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    if (texture) {
        sprite->region = {0, 0, texture->Width(), texture->Height()};
    }
    sprite->texture = std::move(texture);
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->pivot = pivot;
    return sprite;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1) {
        log::Error(Format("RenderTexture: size {0}x{1} raised to at least 1x1", width, height));
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    return std::make_shared<internal::TargetTexture>(width, height);
}

}  // namespace engine
