/*
 * Keeps the picture sets in one map that asynchronous loads fill and sprite lookups read, and adds
 * small helpers for visibility, hit tests and currency icons. PreloadExternalIcon empties the map
 * and requests two sets; each load's callback later puts its SpriteList in, and SetSprite and
 * SetSpriteBall reach it through CachedSet. A lookup that comes too early is not repeated, so the
 * caller has to ask again once the set is there. The visibility helpers keep no state of their
 * own: they read it back from the CanvasGroup or the node.
 */
#include "ui/ui_utility.h"

#include "engine/log.h"
#include "resources/resources_database.h"
#include "ui/ui_instance.h"

namespace {

// The currency values of RewardType that have icons of their own.
constexpr int kRewardAd = 2;
constexpr int kRewardGold = 3;

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed map.
std::map<EImagePath, engine::Ref<SpriteList>>& ImageCache() {
    static std::map<EImagePath, engine::Ref<SpriteList>> cache;
    return cache;
}

}  // namespace

std::string EImagePathName(EImagePath path) {
    switch (path) {
        case EImagePath::icon:
            return "icon";
        case EImagePath::Role2D:
            return "Role2D";
        case EImagePath::Num:
            return "Num";
        case EImagePath::Role:
            return "Role";
    }
    // Reached by a value without a name in the enum: 7 becomes "7", and PicturePath then gives
    // "ui/prefabs/external/7.prefab".
    return std::to_string(static_cast<int>(path));
}

std::string UIUtility::PicturePath(EImagePath path) {
    return engine::Format("ui/prefabs/external/{0}.prefab", EImagePathName(path));
}

void UIUtility::PreloadExternalIcon() {
    ImageCache().clear();
    PreloadImal(EImagePath::icon);
    PreloadImal(EImagePath::Role);
}

void UIUtility::PreloadImal(EImagePath path) {
    // The callback may run after this call has returned, so it captures the set by value.
    ResourcesDatabase::Load(PicturePath(path), [path](const Asset& asset) {
        engine::Node* root = asset.AsNode();
        SpriteList* list = root ? root->GetComponent<SpriteList>() : nullptr;
        if (!list) {
            return;
        }
        // Init comes before the list enters the cache, so no lookup meets a set that is not
        // indexed yet.
        list->Init();
        ImageCache()[path] = list;
    });
}

void UIUtility::DestoryPool() {
    ImageCache().clear();
}

bool UIUtility::IsLoaded(EImagePath path) {
    auto it = ImageCache().find(path);
    // An entry whose handle is empty counts as not loaded, the same test CachedSet makes.
    return it != ImageCache().end() && it->second;
}

SpriteList* UIUtility::CachedSet(EImagePath path) {
    auto it = ImageCache().find(path);
    if (it == ImageCache().end() || !it->second) {
        engine::log::Error("load image error：" + EImagePathName(path));
        return nullptr;
    }
    return it->second.Get();
}

void UIUtility::SetSprite(engine::UiImage* image, EImagePath path, const std::string& spriteName,
                          bool nativeSize) {
    // An empty name is settled before the set is looked up, so the image is cleared even while the
    // set has not loaded.
    if (spriteName.empty()) {
        engine::log::Error("XUI_Image SetSprite 不要为空! path:" + EImagePathName(path) +
                           " spriteName:" + spriteName);
        if (image) {
            image->SetSprite(nullptr);
        }
        return;
    }
    // The set is looked up before the image is checked, so a missing set is logged for a null
    // image too.
    SpriteList* set = CachedSet(path);
    if (!set || !image) {
        return;
    }
    image->SetSprite(set->GetSprite(spriteName));
    if (nativeSize) {
        image->SetNativeSize();
    }
}

std::shared_ptr<const engine::Sprite> UIUtility::SetSpriteBall(EImagePath path,
                                                               const std::string& spriteName,
                                                               bool /*nativeSize*/) {
    if (spriteName.empty()) {
        engine::log::Error("sprite 不要为空! path:" + EImagePathName(path) +
                           " spriteName:" + spriteName);
        return nullptr;
    }
    SpriteList* set = CachedSet(path);
    return set ? set->GetSprite(spriteName) : nullptr;
}

engine::CanvasGroup* UIUtility::CreateCanvasGroup(UIInstance* uiObject) {
    engine::Node& node = uiObject->GetNode();
    auto* group = node.GetComponent<engine::CanvasGroup>();
    if (!group) {
        group = node.AddComponent<engine::CanvasGroup>();
    }
    // Applied to a group the node already had as well, not just to a new one.
    group->SetIgnoreParentGroups(false);
    return group;
}

void UIUtility::SetActiveByCanvasGroup(engine::CanvasGroup* group, bool b) {
    if (!group) {
        return;
    }
    // Activation works one way: hiding changes the group and leaves the node active. It cannot
    // wait for the test below, since a group at alpha 1 on an inactive node already counts as
    // visible there.
    if (b && !group->GetNode().ActiveSelf()) {
        group->GetNode().SetActive(true);
    }
    // Visibility is judged by alpha alone. At alpha 0.5 with b true the states agree, so alpha
    // stays 0.5 and the input flags stay as they are; with b false all three are set.
    if (b != GetActiveState(group)) {
        group->SetAlpha(b ? 1.0f : 0.0f);
        group->SetBlocksRaycasts(b);
        group->SetInteractable(b);
    }
}

bool UIUtility::GetActiveState(const engine::CanvasGroup* group) {
    return group && group->Alpha() > 0;
}

bool UIUtility::IsInTouch(const engine::RectTransform* rect, engine::Vec3 localPos) {
    return rect && rect->Rect().Contains({localPos.x, localPos.y});
}

void UIUtility::Setactive(engine::Node* node, bool value) {
    if (node && node->ActiveSelf() != value) {
        node->SetActive(value);
    }
}

std::string UIUtility::GetCurrencySprite(int currencyType) {
    switch (currencyType) {
        case kRewardAd:
            return "video";
        case kRewardGold:
            return "coin1";
        default:
            return "coin2";
    }
}
