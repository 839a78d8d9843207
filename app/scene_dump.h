// Scene dump: the live scene tree as text, one node a line, indented two spaces a level:
//
//   Canvas [on] (360, 640, 0) Canvas RectTransform
//     StartBtn [off] (360, 200, 0) RectTransform UiImage Button sprite="btn_green"
//       Label [on] (360, 200, 0) RectTransform Text text="开始"
//
// Each line: the node's name, its own active flag, its world position, its components' type
// names, then the text of a text control and the sprite name of an image when it has them.
#pragma once

#include <ostream>
#include <string>

#include "engine/scene.h"

namespace app {

void DumpScene(const engine::Scene& scene, std::ostream& out);
// Writes the dump to a file; false (logged) when it cannot be written.
bool DumpSceneToFile(const engine::Scene& scene, const std::string& path);

}  // namespace app
