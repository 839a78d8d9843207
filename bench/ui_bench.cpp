// Frame cost of drawing a UI view: 30 controls (panels, buttons, icons) and 10 texts that do not
// change between frames, against the same textures copied with bare SDL_RenderCopy calls. Both
// draw through the headless driver's software renderer, from clearing the screen to the last
// draw; the UI run reports how many texts it rendered again per frame (text_renders, want 0).
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/internal/render_gpu_texture.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/ui.h"

namespace {

using namespace engine;

constexpr int kControls = 30;
constexpr int kTexts = 10;
constexpr int kFontSize = 28;
const char* const kTextSamples[] = {"免费领取礼包", "暂未开放", "最佳：128", "金币不足",
                                    "元宝不足"};

struct Placement {
    UiRect rect;  // design pixels, y up
};

// A cream panel with a brown frame, as panels and buttons are drawn: 64x64, borders of 24.
std::shared_ptr<Sprite> PanelSprite() {
    Image pixels = Image::Filled(64, 64, Color::FromHex(0x5B3A29));
    for (int y = 4; y < 60; ++y) {
        for (int x = 4; x < 60; ++x) {
            pixels.Set(x, y, PackRgba(Color::FromHex(0xFFF6E5)));
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "panel";
    sprite->texture = CreateTexture(pixels, "panel");
    sprite->region = {0, 0, 64, 64};
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 24;
    return sprite;
}

// Where the view's controls and texts lie: a column of ten rows, each a panel, a button on it
// and an icon, with a label on the button.
std::vector<Placement> ControlLayout() {
    std::vector<Placement> out;
    for (int row = 0; row < kControls / 3; ++row) {
        const float y = 80 + row * 115.0f;
        out.push_back({{40, y, 640, 100}});       // panel
        out.push_back({{380, y + 15, 260, 70}});  // button
        out.push_back({{60, y + 18, 64, 64}});    // icon
    }
    return out;
}

UiRect TextRect(int i) {
    return {390, 80 + i * 115.0f + 30, 240, 40};
}

SDL_Rect ToScreen(const UiRect& r) {
    return {static_cast<int>(r.x), static_cast<int>(kDesignHeight - r.y - r.height),
            static_cast<int>(r.width), static_cast<int>(r.height)};
}

void BM_UI_Draw30Controls(benchmark::State& state) {
    log::SetEcho(false);
    Engine engine;
    HeadlessDriver driver(engine);
    if (!driver.Ok()) {
        state.SkipWithError("no headless renderer");
        return;
    }
    UISystem ui;
    engine.AddSystem(&ui);
    auto panel = PanelSprite();
    auto icon =
        SpriteFromTexture(CreateTexture(Image::Filled(64, 64, Color::FromHex(0xF7C843))), "coin2");
    Node* root = Node::Create("Canvas");
    root->AddComponent<Canvas>();
    auto place = [&](const std::string& name, const UiRect& r) {
        Node* node = Node::Create(name, root);
        auto* rect = node->AddComponent<RectTransform>();
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({r.width, r.height});
        rect->SetAnchoredPosition({r.x, r.y});
        return node;
    };
    const std::vector<Placement> layout = ControlLayout();
    for (int i = 0; i < kControls; ++i) {
        Node* node = place("Control", layout[static_cast<std::size_t>(i)].rect);
        auto* image = node->AddComponent<UiImage>();
        if (i % 3 == 2) {
            image->SetSprite(icon);
        } else {
            image->SetSprite(panel);
            image->SetType(ImageType::Sliced);
        }
        if (i % 3 == 1) {
            image->SetColor(Color::FromHex(0x5BC85B));
            node->AddComponent<Button>();
        }
    }
    for (int i = 0; i < kTexts; ++i) {
        auto* text = place("Label", TextRect(i))->AddComponent<Text>();
        text->SetText(kTextSamples[i % 5]);
        text->SetFontSize(kFontSize);
        text->SetAlignment(TextAnchor::MiddleCenter);
    }
    engine.RunFrames(2, 1.0f / 60.0f);  // texts rendered once here
    const std::uint64_t rendersBefore = Text::RenderCount();
    for (auto _ : state) {
        engine.RunFrame(1.0f / 60.0f);
    }
    state.counters["text_renders"] =
        benchmark::Counter(static_cast<double>(Text::RenderCount() - rendersBefore),
                           benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * (kControls + kTexts));
    engine.RemoveSystem(&ui);
}
BENCHMARK(BM_UI_Draw30Controls);

void BM_UI_BareCopyBaseline(benchmark::State& state) {
    log::SetEcho(false);
    Engine engine;
    HeadlessDriver driver(engine);
    if (!driver.Ok()) {
        state.SkipWithError("no headless renderer");
        return;
    }
    SDL_Renderer* renderer = driver.GetRender().NativeRenderer();
    auto panel = PanelSprite();
    auto iconTexture = CreateTexture(Image::Filled(64, 64, Color::FromHex(0xF7C843)), "coin2");
    SDL_Texture* panelGpu = internal::AsGpu(panel->texture.get())->Bind(renderer);
    SDL_Texture* iconGpu = internal::AsGpu(iconTexture.get())->Bind(renderer);

    // The same ten labels, rendered as the text control renders them.
    TTF_Init();
    TTF_Font* font = TTF_OpenFontIndex(kDefaultFontPath, kFontSize, 0);
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_Rect> textRects;
    for (int i = 0; i < kTexts && font; ++i) {
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, kTextSamples[i % 5],
                                                        SDL_Color{255, 255, 255, 255}, 240);
        texts.push_back(SDL_CreateTextureFromSurface(renderer, s));
        const UiRect r = TextRect(i);
        textRects.push_back(ToScreen({r.x + (r.width - static_cast<float>(s->w)) / 2,
                                      r.y + (r.height - static_cast<float>(s->h)) / 2,
                                      static_cast<float>(s->w), static_cast<float>(s->h)}));
        SDL_FreeSurface(s);
    }
    const std::vector<Placement> layout = ControlLayout();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < kControls; ++i) {
            const SDL_Rect dst = ToScreen(layout[static_cast<std::size_t>(i)].rect);
            SDL_RenderCopy(renderer, i % 3 == 2 ? iconGpu : panelGpu, nullptr, &dst);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SDL_RenderCopy(renderer, texts[i], nullptr, &textRects[i]);
        }
        benchmark::DoNotOptimize(renderer);
    }
    for (SDL_Texture* t : texts) {
        SDL_DestroyTexture(t);
    }
    if (font) {
        TTF_CloseFont(font);
    }
    TTF_Quit();
    state.SetItemsProcessed(state.iterations() * (kControls + kTexts));
}
BENCHMARK(BM_UI_BareCopyBaseline);

}  // namespace
