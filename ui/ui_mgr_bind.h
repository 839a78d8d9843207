// UIMgrBind: the scene component on the UI root node that supplies the root node of each UI
// layer. Views shown on a layer become children of its root; the Tips root also carries the
// canvas tips are drawn on.
//
// The five roots are set as fields (View, Dialog, Tips, Effect, Loading: node references in
// the scene template); a field left empty is taken from the child of the bind's node with that
// name. CanvasList maps each UILayer to its root (Main -> View) and is refreshed when the
// component wakes and when UIMgr::Init takes the bind.
//
// CreateUiRoot builds the usual layout in code: a root "UIRoot" with the bind and five
// children, each a screen-covering root canvas drawn in layer order (Main at the back,
// Loading in front).
//
// Limits: the outline and plain sprite materials of the original binding have no counterpart
// in this engine's drawing and are not carried.
#pragma once

#include <map>
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "ui/ui_layer.h"

class UIMgrBind final : public engine::Cloneable<UIMgrBind> {
public:
    // Sort order step between the layer canvases that CreateUiRoot makes.
    static constexpr int kLayerSortStep = 10;

    engine::Ref<engine::Node> View;
    engine::Ref<engine::Node> Dialog;
    engine::Ref<engine::Node> Tips;
    engine::Ref<engine::Node> Effect;
    engine::Ref<engine::Node> Loading;

    std::map<UILayer, engine::Ref<engine::Node>> CanvasList;

    // The name of a layer's root node ("View" for Main, else the layer's name).
    static std::string RootName(UILayer layer);
    // A new root "UIRoot" (or `name`) with the five layer canvases and the bind.
    static UIMgrBind* CreateUiRoot(const std::string& name = "UIRoot");

    // Fills empty fields from the children of the bind's node, then CanvasList from the fields.
    void RefreshCanvasList();
    // The root of a layer, or null when it has none.
    engine::Node* GetLayerRoot(UILayer layer) const;

    void Awake() override { RefreshCanvasList(); }
    // CanvasList is no template field, so the registry does not remap it with the five roots.
    void RemapReferences(const engine::CloneMap& map) override;
};
