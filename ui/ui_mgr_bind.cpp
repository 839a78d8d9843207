/*
 * Builds or finds one root node per layer and keeps them in CanvasList, which GetLayerRoot reads.
 * The layer fields are the source and the list is derived from them, so a changed field takes
 * effect only after RefreshCanvasList. CreateUiRoot makes the whole tree in code, while a bind
 * with empty fields gets them filled by child name.
 */
#include "ui/ui_mgr_bind.h"

#include "engine/ui_canvas.h"
#include "engine/ui_rect.h"

namespace {

constexpr UILayer kLayers[] = {UILayer::Main, UILayer::Dialog, UILayer::Effect, UILayer::Tips,
                               UILayer::Loading};

// Yields a pointer to member, so one loop can read or assign the fields. The null for an unknown
// value must not be dereferenced; the callers pass only entries of kLayers.
engine::Ref<engine::Node> UIMgrBind::*FieldOf(UILayer layer) {
    switch (layer) {
        case UILayer::Main:
            return &UIMgrBind::View;
        case UILayer::Dialog:
            return &UIMgrBind::Dialog;
        case UILayer::Effect:
            return &UIMgrBind::Effect;
        case UILayer::Tips:
            return &UIMgrBind::Tips;
        case UILayer::Loading:
            return &UIMgrBind::Loading;
    }
    return nullptr;
}

}  // namespace

std::string UIMgrBind::RootName(UILayer layer) {
    return layer == UILayer::Main ? "View" : UILayerName(layer);
}

UIMgrBind* UIMgrBind::CreateUiRoot(const std::string& name) {
    engine::Node* root = engine::Node::Create(name);
    auto* bind = root->AddComponent<UIMgrBind>();
    for (UILayer layer : kLayers) {
        engine::Node* node = engine::Node::Create(RootName(layer), root);
        auto* rect = node->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta({engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight});
        // The enumeration value sets the stacking: Main gets 0 and Tips gets 3 times
        // kLayerSortStep.
        node->AddComponent<engine::Canvas>()->SetSortOrder(static_cast<int>(layer) *
                                                           kLayerSortStep);
        bind->*FieldOf(layer) = node;
    }
    bind->RefreshCanvasList();
    return bind;
}

void UIMgrBind::RefreshCanvasList() {
    CanvasList.clear();
    for (UILayer layer : kLayers) {
        engine::Ref<engine::Node>& field = this->*FieldOf(layer);
        // A field already set is kept. Otherwise the first direct child with the layer's name is
        // taken; deeper nodes are not searched.
        if (!field) {
            for (int i = 0; i < GetNode().ChildCount(); ++i) {
                engine::Node* child = GetNode().GetChild(i);
                if (child->Name() == RootName(layer)) {
                    field = child;
                    break;
                }
            }
        }
        // A layer without a node gets no entry, so GetLayerRoot returns null for it and UIMgr logs
        // the error.
        if (field) {
            CanvasList[layer] = field;
        }
    }
}

engine::Node* UIMgrBind::GetLayerRoot(UILayer layer) const {
    auto it = CanvasList.find(layer);
    return it == CanvasList.end() ? nullptr : it->second.Get();
}

void UIMgrBind::RemapReferences(const engine::CloneMap& map) {
    // Without this step a cloned bind's list would still refer to the layer roots of the tree it
    // was copied from.
    for (auto& [layer, node] : CanvasList) {
        node = map.Remap(node);
    }
}
