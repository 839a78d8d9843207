// The floor a drawn frame is measured against: a bare SDL program with the game's headless SDL
// settings (offscreen video, the software renderer drawing into the window's own memory
// framebuffer, a hidden 720x1280 window with a 720x1280 logical size, no vsync) that draws, each
// frame, what any frame of a full-screen game must at least draw: a clear, one copy of a
// full-screen picture blended over it, and a present. The picture is translucent everywhere (alpha
// from 64 to 191), so every pixel of the copy really blends.
//
// usage: floor_frame [FRAMES]    (default 600); bench/frame-cpu.sh times two lengths of it
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 720, kHeight = 1280;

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
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "floor_frame: SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    SDL_Texture* picture = renderer ? MakePicture(renderer) : nullptr;
    if (!picture) {
        std::fprintf(stderr, "floor_frame: SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_FALSE);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
