/*
 * Writes a scene as indented text by walking each root and its children depth first, a parent
 * before its children. DumpSceneToFile sends the same output to a file and logs how it went.
 */
#include "app/scene_dump.h"

#include <cstdio>
#include <fstream>

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"

namespace app {
namespace {

// Three significant digits: 0.12345 gives 0.123 and 1234.5 gives 1.23e+03. Negative zero compares
// equal to 0 and is replaced, so it prints as 0 and not -0.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", static_cast<double>(v) == 0 ? 0.0 : v);
    return buffer;
}

void DumpNode(const engine::Node& node, int depth, std::ostream& out) {
    const engine::Vec3 p = node.Position();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node.Name()
        << (node.ActiveSelf() ? " [on] (" : " [off] (") << Number(p.x) << ", " << Number(p.y)
        << ", " << Number(p.z) << ")";
    // Collected apart from the type names, because the line lists all the names first and the text
    // and sprite parts after them.
    std::string extras;
    for (const auto& component : node.Components()) {
        // A component already marked for destruction is left out, though it is still in the node's
        // list.
        if (component->DestroyRequested()) {
            continue;
        }
        out << ' ' << component->TypeName();
        if (const auto* text = dynamic_cast<const engine::Text*>(component.get())) {
            extras += " text=\"" + text->GetText() + "\"";
        } else if (const auto* image = dynamic_cast<const engine::UiImage*>(component.get())) {
            // An image without a sprite still has its type name printed, just no sprite part.
            if (const auto& sprite = image->GetSprite()) {
                extras += " sprite=\"" + sprite->name + "\"";
            }
        } else if (const auto* renderer =
                       dynamic_cast<const engine::SpriteRenderer*>(component.get())) {
            if (const auto& sprite = renderer->GetSprite()) {
                extras += " sprite=\"" + sprite->name + "\"";
            }
        }
    }
    out << extras << '\n';
    for (int i = 0; i < node.ChildCount(); ++i) {
        DumpNode(*node.GetChild(i), depth + 1, out);
    }
}

}  // namespace

void DumpScene(const engine::Scene& scene, std::ostream& out) {
    for (int i = 0; i < scene.RootCount(); ++i) {
        DumpNode(*scene.GetRoot(i), 0, out);
    }
}

bool DumpSceneToFile(const engine::Scene& scene, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        DumpScene(scene, out);
        // Flushed before the check, so that an error in writing the last buffered text is caught
        // too.
        out.flush();
    }
    if (!out) {
        engine::log::Error("cannot write the scene dump to " + path);
        return false;
    }
    engine::log::Info("scene dump written to " + path);
    return true;
}

}  // namespace app
