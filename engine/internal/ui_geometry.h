// Triangles of UI graphics: plain quads and nine-slice sprites, in a graphic's local space,
// placed into design pixels. One scratch mesh is reused for every draw of a frame.
#pragma once

#include <vector>

#include "engine/graphics.h"
#include "engine/ui_rect.h"

namespace engine::internal {

struct UiMesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// Texture coordinates of a quad: u0, v0 at the top-left corner, u1, v1 at the bottom-right (v
// counts down the texture, as pictures are stored).
struct UvBox {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

void AppendQuad(UiMesh& mesh, const Affine& toDesign, const UiRect& local, UvBox uv, Color color);
// The sprite's region (or its nine slices when it has borders) stretched over `local`.
void AppendSprite(UiMesh& mesh, const Affine& toDesign, const UiRect& local, const Sprite& sprite,
                  bool sliced, Color color);

UiMesh& ScratchMesh();

}  // namespace engine::internal
