// The floor a drawn frame is measured against: a bare SDL program with the game's headless SDL
// settings (bench/floor_sdl.h: offscreen video, the software renderer drawing into the window's
// own memory framebuffer, a hidden 720x1280 window with a 720x1280 logical size, no vsync) that
// draws, each frame, what any frame of a full-screen game must at least draw: a clear, one copy
// of a full-screen picture blended over it, and a present. The picture is translucent
// everywhere (alpha from 64 to 191), so every pixel of the copy really blends.
//
// usage: floor_frame [FRAMES]    (default 600); bench/frame-cpu.sh times two lengths of it
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "floor_sdl.h"

namespace {

constexpr int kWidth = floor_sdl::kDesignWidth, kHeight = floor_sdl::kDesignHeight;

SDL_Texture* MakePicture(SDL_Renderer* renderer) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Uint32 a = 64 + static_cast<Uint32>((x + y) % 128);
            const Uint32 r = static_cast<Uint32>(x * 255 / kWidth);
            const Uint32 g = static_cast<Uint32>(y * 255 / kHeight);
            pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
                a << 24 | r << 16 | g << 8 | 0x80;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames < 1) {
        std::fprintf(stderr, "usage: floor_frame [FRAMES]   (FRAMES from 1)\n");
        return 2;
    }
    const floor_sdl::Window window(floor_sdl::Video::Headless, "floor_frame");
    if (!window) {
        return 1;
    }
    SDL_Renderer* renderer = window.Renderer();
    SDL_Texture* picture = MakePicture(renderer);
    if (!picture) {
        std::fprintf(stderr, "floor_frame: no picture: %s\n", SDL_GetError());
        return 1;
    }
    for (int frame = 0; frame < frames; ++frame) {
        floor_sdl::DrainEvents();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(picture);
    return 0;
}
