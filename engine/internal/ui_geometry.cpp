#include "engine/internal/ui_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_controls.h"

namespace engine::internal {
namespace {

// The sprite's region in pixels, the whole texture when the region is empty.
RectI RegionOf(const Sprite& sprite) {
    if (sprite.region.w > 0 && sprite.region.h > 0) {
        return sprite.region;
    }
    return {0, 0, sprite.texture->Width(), sprite.texture->Height()};
}

}  // namespace

UiMesh& ScratchMesh() {
    static UiMesh mesh;
    return mesh;
}

void AppendQuad(UiMesh& mesh, const Affine& toDesign, const UiRect& local, UvBox uv, Color color) {
    const int base = static_cast<int>(mesh.vertices.size());
    auto corner = [&](float x, float y, float u, float v) {
        const Vec3 p = toDesign.TransformPoint({x, y, 0});
        mesh.vertices.push_back({{p.x, p.y}, {u, v}, color});
    };
    corner(local.XMin(), local.YMin(), uv.u0, uv.v1);
    corner(local.XMax(), local.YMin(), uv.u1, uv.v1);
    corner(local.XMax(), local.YMax(), uv.u1, uv.v0);
    corner(local.XMin(), local.YMax(), uv.u0, uv.v0);
    // Both triangles share the bottom-right to top-left diagonal: SDL's software renderer then
    // recognises an axis-aligned quad and copies it as a rectangle, several times faster than
    // filling two triangles (measured by BM_UI_Draw30Controls).
    for (int i : {0, 1, 3, 1, 2, 3}) {
        mesh.indices.push_back(base + i);
    }
}

void AppendSprite(UiMesh& mesh, const Affine& toDesign, const UiRect& local, const Sprite& sprite,
                  bool sliced, Color color) {
    const RectI region = RegionOf(sprite);
    const float texW = static_cast<float>(sprite.texture->Width());
    const float texH = static_cast<float>(sprite.texture->Height());
    const float rx = static_cast<float>(region.x), ry = static_cast<float>(region.y);
    const float rw = static_cast<float>(region.w), rh = static_cast<float>(region.h);
    const bool hasBorders = sprite.borderLeft > 0 || sprite.borderRight > 0 ||
                            sprite.borderTop > 0 || sprite.borderBottom > 0;
    if (!sliced || !hasBorders) {
        AppendQuad(mesh, toDesign, local,
                   {rx / texW, ry / texH, (rx + rw) / texW, (ry + rh) / texH}, color);
        return;
    }
    // Borders in canvas units, shrunk together when the rect cannot hold both.
    const float unitScale =
        sprite.pixelsPerUnit > 0 ? kReferencePixelsPerUnit / sprite.pixelsPerUnit : 1;
    float left = sprite.borderLeft * unitScale, right = sprite.borderRight * unitScale;
    float bottom = sprite.borderBottom * unitScale, top = sprite.borderTop * unitScale;
    if (left + right > local.width && left + right > 0) {
        const float k = std::max(local.width, 0.0f) / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > local.height && bottom + top > 0) {
        const float k = std::max(local.height, 0.0f) / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {local.XMin(), local.XMin() + left, local.XMax() - right, local.XMax()};
    const float ys[4] = {local.YMin(), local.YMin() + bottom, local.YMax() - top, local.YMax()};
    const float us[4] = {rx / texW, (rx + sprite.borderLeft) / texW,
                         (rx + rw - sprite.borderRight) / texW, (rx + rw) / texW};
    // Bottom to top in the rect is down to up in the picture: v falls as y rises.
    const float vs[4] = {(ry + rh) / texH, (ry + rh - sprite.borderBottom) / texH,
                         (ry + sprite.borderTop) / texH, ry / texH};
    // Unturned, the pieces' edges are placed on whole design pixels, each edge once for the two
    // pieces it parts. A renderer that copies each piece as a rectangle rounds its position and
    // its size on their own, so fractional edges (a panel zooming in) would leave a pixel
    // between two pieces, showing what lies beneath as a thin seam.
    const bool snapped = toDesign.b == 0 && toDesign.c == 0;
    float edgesX[4] = {}, edgesY[4] = {};
    if (snapped) {
        for (int i = 0; i < 4; ++i) {
            edgesX[i] = std::round(toDesign.a * xs[i] + toDesign.tx);
            edgesY[i] = std::round(toDesign.d * ys[i] + toDesign.ty);
        }
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) {
                continue;
            }
            const UvBox uv{us[col], vs[row + 1], us[col + 1], vs[row]};
            if (!snapped) {
                AppendQuad(mesh, toDesign,
                           {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]}, uv,
                           color);
            } else if (edgesX[col] != edgesX[col + 1] && edgesY[row] != edgesY[row + 1]) {
                AppendQuad(mesh, Affine{},
                           {edgesX[col], edgesY[row], edgesX[col + 1] - edgesX[col],
                            edgesY[row + 1] - edgesY[row]},
                           uv, color);
            }
        }
    }
}

}  // namespace engine::internal
