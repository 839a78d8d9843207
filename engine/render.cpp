#include "engine/render.h"

#include <SDL.h>

#include <algorithm>
#include <span>

#include "engine/camera.h"
#include "engine/internal/render_context.h"
#include "engine/internal/render_digest.h"
#include "engine/internal/render_gpu_texture.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_canvas.h"

namespace engine {
namespace {

RenderSystem* gCurrent = nullptr;

// Everything one frame draws, gathered in one walk of the scene (depth first over the roots),
// so that equal orders keep scene order.
struct FrameContents {
    // Non-owning pointers, gathered afresh by each Draw and not kept after it.
    std::vector<Camera*> cameras;
    std::vector<Renderable*> renderables;
    std::vector<Overlay*> overlays;
};

void Gather(const Node& node, FrameContents& out) {
    // Returning here cuts off the whole subtree, so the children of an inactive or dying node are
    // not visited either.
    if (!node.ActiveInHierarchy() || node.DestroyRequested()) {
        return;
    }
    for (const auto& component : node.Components()) {
        if (!component->IsLive()) {
            continue;
        }
        Component* c = component.get();
        // The first matching type wins, so a component lands in at most one list.
        if (auto* renderable = dynamic_cast<Renderable*>(c)) {
            out.renderables.push_back(renderable);
        } else if (auto* camera = dynamic_cast<Camera*>(c)) {
            out.cameras.push_back(camera);
        } else if (auto* overlay = dynamic_cast<Overlay*>(c)) {
            out.overlays.push_back(overlay);
        }
    }
    // Children follow their parent's own components, so at equal sorting order a child is drawn
    // over its parent.
    for (int i = 0; i < node.ChildCount(); ++i) {
        Gather(*node.GetChild(i), out);
    }
}

internal::ViewMapping MappingOf(const Camera& camera) {
    const Vec2 centre = camera.ViewCentre();
    const float height = static_cast<float>(camera.TargetHeight());
    // OrthographicSize is half the visible height in world units: with a target 1280 pixels high
    // and a size of 5, the scale is 1280 / 10 = 128 pixels per unit.
    return {centre.x, centre.y, height / (2 * camera.OrthographicSize()),
            static_cast<float>(camera.TargetWidth()), height};
}

// The renderables `camera` draws, in drawing order, into `out`.
void SeenBy(const Camera& camera, const std::vector<Renderable*>& all,
            std::vector<Renderable*>& out) {
    out.clear();
    for (Renderable* r : all) {
        if (camera.DrawsLayer(r->GetNode().Layer())) {
            out.push_back(r);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Renderable* a, const Renderable* b) {
        return a->SortingOrder() < b->SortingOrder();
    });
}

// Overlays draw in design pixels over the whole design screen.
internal::ViewMapping OverlayMapping() {
    return {kDesignWidth * 0.5f, kDesignHeight * 0.5f, 1.0f, static_cast<float>(kDesignWidth),
            static_cast<float>(kDesignHeight)};
}

// Draws what `camera` sees onto the current render target; returns how many it drew.
int DrawCamera(SDL_Renderer* renderer, bool software, const Camera& camera,
               const std::vector<Renderable*>& all, std::vector<Renderable*>& scratch) {
    if (camera.ClearMode() == CameraClear::SolidColor) {
        const SDL_Color c{static_cast<Uint8>(PackRgba(camera.BackgroundColor()) >> 24),
                          static_cast<Uint8>(PackRgba(camera.BackgroundColor()) >> 16),
                          static_cast<Uint8>(PackRgba(camera.BackgroundColor()) >> 8),
                          static_cast<Uint8>(PackRgba(camera.BackgroundColor()))};
        // Fill rather than clear: on the screen a clear would also paint the letterbox bars.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        const SDL_Rect all_{0, 0, camera.TargetWidth(), camera.TargetHeight()};
        SDL_RenderFillRect(renderer, &all_);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    SeenBy(camera, all, scratch);
    internal::SdlRenderContext context(renderer, MappingOf(camera), software);
    for (Renderable* r : scratch) {
        r->Render(context);
    }
    return static_cast<int>(scratch.size());
}

// Lower depths come first and are painted over by higher ones; cameras of equal depth keep scene
// order.
void ByDepth(std::vector<Camera*>& cameras) {
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
}

// What drawing a canvas does to the scene besides drawing: its placement and its rects' layout.
void LayOut(Overlay& overlay) {
    if (auto* canvas = dynamic_cast<Canvas*>(&overlay); canvas && canvas->IsRootCanvas()) {
        canvas->UpdateLayout();
    }
}

// What this frame would draw, as a digest (engine/internal/render_digest.h), walked in the
// order drawing walks it; none when the calls cannot tell the picture.
std::optional<std::uint64_t> DigestFrame(SDL_Renderer* renderer,
                                         const std::vector<Camera*>& targetCameras,
                                         const std::vector<Camera*>& screenCameras, bool worldShows,
                                         std::span<Overlay* const> overlays,
                                         const std::vector<Renderable*>& all,
                                         std::vector<Renderable*>& scratch) {
    internal::FrameDigest digest;
    internal::DigestContext context(digest);
    int size[2] = {0, 0};
    SDL_GetRendererOutputSize(renderer, &size[0], &size[1]);
    digest.AddValue(size);
    auto view = [&](const Camera& camera, std::uint64_t target) {
        digest.AddValue(target);
        digest.AddValue(camera.ClearMode());
        digest.AddValue(camera.BackgroundColor());
        const int targetSize[2] = {camera.TargetWidth(), camera.TargetHeight()};
        digest.AddValue(targetSize);
        context.BeginView(MappingOf(camera));
        SeenBy(camera, all, scratch);
        for (Renderable* r : scratch) {
            r->Render(context);
        }
    };
    for (const Camera* camera : targetCameras) {
        if (camera->ClearMode() == CameraClear::Nothing) {
            return std::nullopt;  // its texture's picture also holds the frames before
        }
        view(*camera, internal::TextureIdentity(camera->TargetTexture().get()));
    }
    digest.AddValue(worldShows);
    if (worldShows) {
        for (const Camera* camera : screenCameras) {
            view(*camera, 0);
        }
    }
    context.BeginView(OverlayMapping());
    for (Overlay* overlay : overlays) {
        overlay->DrawOverlay(context);
        context.SetClip(nullptr);
    }
    return digest.Value();
}

// Reads from whichever target is current, so callers select it beforehand. A failed read is logged
// and gives an empty image, which SaveScreenshot checks for.
Image ReadTarget(SDL_Renderer* renderer, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, image.pixels.data(),
                             width * 4) != 0) {
        log::Error(Format("Render: cannot read pixels back: {0}", SDL_GetError()));
        return {};
    }
    return image;
}

}  // namespace

RenderSystem::RenderSystem(SDL_Renderer* renderer) : renderer_(renderer), previous_(gCurrent) {
    gCurrent = this;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

RenderSystem::~RenderSystem() {
    // The renderer goes after this: take back every upload while it still exists.
    internal::ReleaseAllUploads();
    gCurrent = previous_;
}

RenderSystem* RenderSystem::Current() {
    return gCurrent;
}

void RenderSystem::Draw() {
    FrameContents contents;
    if (Scene::HasCurrent()) {
        const Scene& scene = Scene::Current();
        for (int i = 0; i < scene.RootCount(); ++i) {
            Gather(*scene.GetRoot(i), contents);
        }
    }
    std::stable_sort(
        contents.overlays.begin(), contents.overlays.end(),
        [](const Overlay* a, const Overlay* b) { return a->OverlayOrder() < b->OverlayOrder(); });

    const bool asked = drawRequested_ || !pendingScreenshots_.empty();
    drawRequested_ = false;
    drewLastFrame_ = policy_ != DrawPolicy::WhenAsked || asked;
    if (!drewLastFrame_) {
        // The canvases' walk moves nodes (a canvas follows its camera, a rect follows its
        // parent's), and the game sees those moves: a frame not drawn still takes them, in the
        // order drawing would.
        for (Overlay* overlay : contents.overlays) {
            LayOut(*overlay);
        }
        drawnLastFrame_ = 0;
        return;
    }
    // The topmost overlay that covers the whole screen hides the world and the overlays before
    // it: drawing starts there.
    std::size_t firstOverlay = 0;
    bool worldShows = true;
    for (std::size_t i = contents.overlays.size(); i-- > 0;) {
        if (contents.overlays[i]->CoversScreen()) {
            firstOverlay = i;
            worldShows = false;
            break;
        }
    }
    const std::span<Overlay* const> overlays = std::span(contents.overlays).subspan(firstOverlay);
    // The hidden canvases still take this frame's layout.
    for (Overlay* hidden : std::span(contents.overlays).first(firstOverlay)) {
        LayOut(*hidden);
    }

    // Textures something will draw from this frame: a camera into a texture nothing shows is
    // skipped (a preview behind a hidden screen would otherwise be drawn every frame).
    std::vector<const Texture*> shown;
    if (worldShows) {
        for (const Renderable* renderable : contents.renderables) {
            if (const Texture* texture = renderable->ShownTexture()) {
                shown.push_back(texture);
            }
        }
    }
    for (const Overlay* overlay : overlays) {
        overlay->CollectShownTextures(shown);
    }
    std::vector<Camera*> targetCameras, screenCameras;
    for (Camera* camera : contents.cameras) {
        if (!camera->TargetTexture()) {
            screenCameras.push_back(camera);
        } else if (std::find(shown.begin(), shown.end(), camera->TargetTexture().get()) !=
                   shown.end()) {
            targetCameras.push_back(camera);
        }
    }
    ByDepth(targetCameras);
    ByDepth(screenCameras);

    std::vector<Renderable*> scratch;
    if (policy_ == DrawPolicy::WhenChanged) {
        const std::optional<std::uint64_t> digest =
            DigestFrame(renderer_, targetCameras, screenCameras, worldShows, overlays,
                        contents.renderables, scratch);
        if (!asked && digest && digest == lastDigest_) {
            // The same picture as the one shown: the digest's walk has laid the canvases out.
            drewLastFrame_ = false;
            drawnLastFrame_ = 0;
            return;
        }
        lastDigest_ = digest;
    } else {
        lastDigest_.reset();
    }

    int drawn = 0;
    for (Camera* camera : targetCameras) {
        internal::GpuTexture* gpu = internal::AsGpu(camera->TargetTexture().get());
        SDL_Texture* target = gpu ? gpu->Bind(renderer_) : nullptr;
        if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
            continue;
        }
        drawn += DrawCamera(renderer_, software_, *camera, contents.renderables, scratch);
    }
    SDL_SetRenderTarget(renderer_, nullptr);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (worldShows) {
        for (Camera* camera : screenCameras) {
            drawn += DrawCamera(renderer_, software_, *camera, contents.renderables, scratch);
        }
    }

    internal::SdlRenderContext overlayContext(renderer_, OverlayMapping(), software_);
    for (Overlay* overlay : overlays) {
        overlay->DrawOverlay(overlayContext);
        overlayContext.SetClip(nullptr);
    }
    drawnLastFrame_ = drawn;

    std::vector<std::string> shots;
    shots.swap(pendingScreenshots_);
    for (const std::string& path : shots) {
        SaveScreenshot(path);
    }
}

void RenderSystem::RequestScreenshot(std::string path) {
    pendingScreenshots_.push_back(std::move(path));
}

Image RenderSystem::ReadScreen() const {
    // The logical size keeps reads inside the letterboxed area and in output pixels; lift it for
    // the read so the whole drawable comes back, bars included.
    int logicalW = 0, logicalH = 0;
    // For example, a 1000x1280 output showing 720x1280 has bars 140 pixels wide on both sides, and
    // the image comes back 1000 pixels wide.
    SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    Image image = ReadTarget(renderer_, width, height);
    // A logical size of 0x0 means none was set, so there is nothing to restore.
    if (logicalW > 0 && logicalH > 0) {
        SDL_RenderSetLogicalSize(renderer_, logicalW, logicalH);
    }
    return image;
}

bool RenderSystem::SaveScreenshot(const std::string& path) const {
    const Image image = ReadScreen();
    if (image.Empty()) {
        log::Error(Format("Screenshot '{0}' not written: nothing was read", path));
        return false;
    }
    if (!image.SavePng(path)) {
        return false;
    }
    log::Info(Format("Screenshot written: {0} ({1}x{2})", path, image.width, image.height));
    return true;
}

Image RenderSystem::ReadTexture(RenderTexture& texture) const {
    internal::GpuTexture* gpu = internal::AsGpu(&texture);
    SDL_Texture* target = gpu ? gpu->Bind(renderer_) : nullptr;
    if (!target) {
        return {};
    }
    // The current target is saved and put back, so a call in the middle of drawing does not
    // redirect what follows.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target);
    Image image = ReadTarget(renderer_, texture.Width(), texture.Height());
    SDL_SetRenderTarget(renderer_, previous);
    return image;
}

}  // namespace engine
