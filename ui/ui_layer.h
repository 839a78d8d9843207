// UILayer and UILoadType: the layers views are shown on (each a root node supplied by
// UIMgrBind) and how a view is instanced.
#pragma once

#include <string>

enum class UILayer { Main = 0, Dialog = 1, Effect = 2, Tips = 3, Loading = 4 };

// Single: one instance, loaded on first show, then kept and reused (closing hides it).
// Multi: a new instance on every show, destroyed on close.
enum class UILoadType { Single = 0, Multi = 1 };

// The layer's name ("Dialog"); a value outside the enumeration reads as its number.
inline std::string UILayerName(UILayer layer) {
    switch (layer) {
        case UILayer::Main:
            return "Main";
        case UILayer::Dialog:
            return "Dialog";
        case UILayer::Effect:
            return "Effect";
        case UILayer::Tips:
            return "Tips";
        case UILayer::Loading:
            return "Loading";
    }
    return std::to_string(static_cast<int>(layer));
}
