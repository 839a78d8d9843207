// Pictures and their pixels: a PNG decodes only when first needed, the renderer's upload is the
// one copy of its pixels, the opacity the draw asks about is still answered after they are
// freed, and a texture uploaded to one renderer still draws on the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/internal/render_gpu_texture.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "support/temp_dir.h"

namespace texture_pixels {

using engine::Color;
using engine::Image;
using engine::Node;
using engine::RectI;

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kHalfGreen{0, 1, 0, 0.5f};

// 100 x 32 (rows wider than one 64-bit word of the opacity mask): x 0..79 opaque red, x 80..99
// green at half opacity, one clear pixel at the red part's bottom-right corner (79, 31).
Image Picture() {
    Image image = Image::Filled(100, 32, kRed);
    for (int y = 0; y < 32; ++y) {
        for (int x = 80; x < 100; ++x) {
            image.Set(x, y, engine::PackRgba(kHalfGreen));
        }
    }
    image.Set(79, 31, engine::PackRgba(kClear));
    return image;
}

std::vector<std::uint8_t> PngBytes(const Image& image) {
    testing_support::TempDir dir;
    EXPECT_TRUE(image.SavePng(dir.File("p.png")));
    std::ifstream file(dir.File("p.png"), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool HoldsPixels(const std::shared_ptr<engine::Texture>& texture) {
    return engine::internal::AsGpu(texture.get())->HoldsPixels();
}

bool Opaque(const std::shared_ptr<engine::Texture>& texture, RectI region) {
    return engine::internal::IsOpaqueRegion(texture.get(), region);
}

// Channels within a small tolerance (the software renderer rounds blends).
bool Near(std::uint32_t got, Color want) {
    const std::uint32_t packed = engine::PackRgba(want);
    for (int shift : {24, 16, 8}) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                     static_cast<int>((packed >> shift) & 0xFF)) > 3) {
            return false;
        }
    }
    return true;
}

// A black screen with the texture drawn pixel for pixel at the screen's top-left corner.
class Screen {
public:
    explicit Screen(const std::shared_ptr<engine::Texture>& texture) {
        Node* cameraNode = Node::Create("Camera");
        auto* camera = cameraNode->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(6.4f);  // 100 pixels a unit
        camera->SetBackgroundColor(kBlack);
        Node* node = Node::Create("Sprite");
        node->SetPosition({-3.6f, 6.4f, 0});
        node->AddComponent<engine::SpriteRenderer>()->SetSprite(
            engine::SpriteFromTexture(texture, "picture", 100, {0, 1}));
    }
};

// An engine with a headless driver whose renderer can be replaced.
struct Stage {
    Image DrawFrame() {
        engine.RunFrame(1.0f / 60.0f);
        return driver->GetRender().ReadScreen();
    }
    void NewRenderer() {
        driver.reset();
        driver = std::make_unique<engine::HeadlessDriver>(engine);
    }

    engine::Engine engine;
    std::unique_ptr<engine::HeadlessDriver> driver =
        std::make_unique<engine::HeadlessDriver>(engine);
};

// What each kind of texture must show: the picture's pixels over black.
void ExpectPicture(const Image& frame) {
    EXPECT_TRUE(Near(frame.At(5, 5), kRed));
    EXPECT_TRUE(Near(frame.At(70, 20), kRed));
    EXPECT_TRUE(Near(frame.At(79, 31), kBlack));               // the clear pixel
    EXPECT_TRUE(Near(frame.At(90, 5), Color{0, 0.5f, 0, 1}));  // half green over black
    EXPECT_TRUE(Near(frame.At(105, 5), kBlack));               // beside the picture
    EXPECT_TRUE(Near(frame.At(5, 33), kBlack));
}

TEST(TextureTest, PicturesKeepOneCopyOnceUploadedAndDrawOnALaterRenderer) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::Texture> texture;
        bool madeFromPixels;  // pixels given at once, nothing to decode them from again
    };
    const Case cases[] = {
        {"from PNG bytes", engine::DecodeTexture(PngBytes(Picture()), "p.png"), false},
        {"from pixels", engine::CreateTexture(Picture(), "pixels"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.texture);
        // The size is known before any pixel is decoded.
        EXPECT_EQ(c.texture->Width(), 100);
        EXPECT_EQ(c.texture->Height(), 32);
        EXPECT_EQ(HoldsPixels(c.texture), c.madeFromPixels);

        // The draw's question decodes what it needs; the upload then frees decoded pixels.
        EXPECT_TRUE(Opaque(c.texture, {0, 0, 80, 31}));
        EXPECT_TRUE(HoldsPixels(c.texture));
        Stage stage;
        Screen screen(c.texture);
        ExpectPicture(stage.DrawFrame());
        EXPECT_EQ(HoldsPixels(c.texture), c.madeFromPixels);

        // Regions never asked before are answered without the pixels.
        EXPECT_TRUE(Opaque(c.texture, {40, 2, 40, 29}));  // across a word of the mask
        EXPECT_FALSE(Opaque(c.texture, {0, 0, 80, 32}));  // holds the clear pixel
        EXPECT_FALSE(Opaque(c.texture, {60, 0, 21, 4}));  // reaches into the half green
        EXPECT_FALSE(Opaque(c.texture, {85, 10, 10, 10}));
        EXPECT_EQ(HoldsPixels(c.texture), c.madeFromPixels);
        ExpectPicture(stage.DrawFrame());

        // The renderer goes and another comes: the picture uploads again, the same.
        stage.NewRenderer();
        ExpectPicture(stage.DrawFrame());
        EXPECT_EQ(HoldsPixels(c.texture), c.madeFromPixels);
    }
}

TEST(TextureTest, APngWhosePixelsDoNotDecodeIsFoundOutAtFirstDrawOnce) {
    std::vector<std::uint8_t> bytes = PngBytes(Picture());
    bytes.resize(bytes.size() - 20);  // the pixel data cut short, the header intact
    auto texture = engine::DecodeTexture(bytes, "cut.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 100);

    engine::LogCapture log;
    Stage stage;
    Screen screen(texture);
    const Image first = stage.DrawFrame();
    EXPECT_TRUE(Near(first.At(5, 5), kBlack));
    EXPECT_FALSE(Opaque(texture, {0, 0, 8, 8}));
    stage.DrawFrame();
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_NE(log.Entries()[0].message.find("cut.png"), std::string::npos);
}

}  // namespace texture_pixels
