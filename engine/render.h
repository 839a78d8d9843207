// Render: draws each frame with the SDL renderer the driver made, in the engine's Draw stage:
//
//   1. cameras with a target texture that something shows this frame (a sprite, or an image or
//      raw image a canvas draws), by depth (each clears its texture unless told not to); a
//      texture nothing shows keeps its last picture, so a hidden preview costs nothing;
//   2. the screen: cleared black (the letterbox bars stay so), then the screen cameras by depth;
//   3. overlays (UI canvases), by overlay order;
//   4. screenshots asked for during the frame, read back before the driver presents.
//
// What an opaque full-screen overlay hides is not drawn: when an overlay covers the whole design
// screen (a full-screen view with an opaque backdrop), the screen cameras and the overlays
// before it are skipped, and so are the texture cameras only they showed. The picture is the
// same; a software-drawn frame costs only what shows.
//
// Drawing only when asked: a run whose frames nobody looks at (a headless game run, a test) may
// have only the frames drawn that something asks for: a frame with a screenshot requested for
// it, or one asked for with RequestDraw. Drawing changes nothing in the game but the pictures:
// what the draw walk does to the scene besides drawing (each root canvas placed and its rects
// laid out, engine/ui_canvas.h) is done on every frame all the same, so a run behaves the same
// however often it is drawn. A picture is the same as on a run drawn every frame, except that of
// a texture camera that draws over what is there (CameraClear::Nothing), which then holds only
// the frames drawn. What only drawing finds (a text that cannot be rendered, a texture that
// cannot be uploaded) is logged only on a drawn frame.
//
// Drawing only when the picture changes (DrawPolicy::WhenChanged, the windowed driver's): before
// rastering, the frame's draw list is walked through a digest of every draw call's arguments
// (engine/internal/render_digest.h); a frame whose digest equals the last drawn frame's would
// show the same picture, and is neither drawn nor presented. A changed text, a tween's step, an
// animation's frame, a moved camera or a resized window all change the calls, so they draw.
// A frame asked for (a screenshot, RequestDraw: the driver asks after an expose) always draws,
// and so does one with a texture camera that draws over what is there (CameraClear::Nothing),
// whose picture its calls cannot tell.
//
// Each camera draws the live Renderables on the layers of its culling mask, sorted by sorting
// order; equal orders keep scene order (depth first over the roots), so drawing is stable.
//
// Overlays: any live component deriving from Overlay is drawn after the world, in design
// pixels: (0, 0) is the bottom-left corner of the 720x1280 screen and y grows upwards, the same
// convention as pointer positions (engine/input.h). This is where UI canvases plug in; nothing
// needs registering.
//
// Limits: one render system at a time; the screen is always the 720x1280 design size (the
// renderer's logical size scales it to the window).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/texture.h"

struct SDL_Renderer;

namespace engine {

// A rectangle of the design screen: bottom-left corner and size, y up.
struct DesignRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// What overlays draw through: a RenderContext whose world units are design pixels, plus clipping.
class OverlayContext : public RenderContext {
public:
    // Limits drawing to a rectangle until changed; null draws everywhere again.
    virtual void SetClip(const DesignRect* rect) = 0;
};

// A component drawn over the world in screen space (UI canvases derive from it).
class Overlay : public Component {
public:
    // Lower orders are drawn first (behind).
    int OverlayOrder() const { return overlayOrder_; }
    void SetOverlayOrder(int order) { overlayOrder_ = order; }
    virtual void DrawOverlay(OverlayContext& context) = 0;
    // Adds the textures this frame's DrawOverlay will draw from (render textures matter: their
    // cameras draw only while shown). Overlays that draw no textures add nothing.
    virtual void CollectShownTextures(std::vector<const Texture*>& shown) const {}
    // Whether this frame's DrawOverlay paints every pixel of the design screen opaquely; asked
    // on drawn frames before anything is drawn. False when not sure.
    virtual bool CoversScreen() { return false; }

private:
    int overlayOrder_ = 0;
};

// Which frames the render system draws.
enum class DrawPolicy : std::uint8_t {
    EveryFrame,   // the default
    WhenAsked,    // frames with a screenshot requested for them, or asked with RequestDraw
    WhenChanged,  // frames whose picture differs from the last drawn one's, and those asked for
};

class RenderSystem final : public System {
public:
    // Draws with `renderer`, which the caller (a driver) owns and keeps until this is gone.
    explicit RenderSystem(SDL_Renderer* renderer);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The running render system, or null.
    static RenderSystem* Current();

    // The Draw stage; a frame the policy does not draw is laid out only.
    void Draw() override;

    DrawPolicy Policy() const { return policy_; }
    void SetPolicy(DrawPolicy policy) {
        policy_ = policy;
        lastDigest_.reset();
    }
    // Draws the coming Draw stage (this frame's, when asked before or during it) whatever the
    // policy.
    void RequestDraw() { drawRequested_ = true; }
    // Whether the last Draw stage drew (always, under DrawPolicy::EveryFrame).
    bool DrewLastFrame() const { return drewLastFrame_; }

    // A PNG of the screen as this frame's drawing left it (asked before or during drawing; asked
    // after it, the next frame's). Written before the frame is presented; the outcome is logged.
    void RequestScreenshot(std::string path);
    // Reads the whole drawable now, letterbox bars included, as drawn so far: call it during
    // the frame (after presenting, the back buffer's contents are undefined).
    Image ReadScreen() const;
    // Writes ReadScreen() as a PNG now; false (logged) on failure.
    bool SaveScreenshot(const std::string& path) const;
    // The current contents of a render texture (blank if nothing drew into it yet).
    Image ReadTexture(RenderTexture& texture) const;

    // Renderables drawn in the last frame, over all cameras.
    int DrawnLastFrame() const { return drawnLastFrame_; }

    SDL_Renderer* NativeRenderer() const { return renderer_; }

private:
    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software renderer: opaque drawing skips blending
    std::vector<std::string> pendingScreenshots_;
    int drawnLastFrame_ = 0;
    DrawPolicy policy_ = DrawPolicy::EveryFrame;
    bool drawRequested_ = false;
    bool drewLastFrame_ = false;
    // DrawPolicy::WhenChanged: the digest of the last drawn frame; none when it had none.
    std::optional<std::uint64_t> lastDigest_;
    RenderSystem* previous_ = nullptr;
};

}  // namespace engine
