// UIUtility: the UI helpers shared by the views: the cache of the game's picture sets (sprites
// by set and name, from the SpriteList of each set's template), visibility through a node's
// CanvasGroup, a guarded switch of a node's active flag, a hit test on a rect, and the icon
// name of each currency.
//
// Picture sets load asynchronously: a lookup before its set has arrived logs
// "load image error：<set>" and changes nothing. Only the icon and Role sets are loaded.
//
// Limits: main thread only; the cache holds handles to the loaded templates' SpriteLists,
// which live as long as the bundle manager keeps the templates.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "ui/sprite_list.h"

class UIInstance;

// The picture sets; each lies at "ui/prefabs/external/<name>.prefab".
enum class EImagePath { icon = 0, Role2D = 1, Num = 2, Role = 3 };

std::string EImagePathName(EImagePath path);

class UIUtility {
public:
    // Empties the cache, then loads the icon and Role sets.
    static void PreloadExternalIcon();
    // Loads one set; when it arrives with a SpriteList, indexes it and caches it (replacing an
    // earlier entry). A template without a SpriteList is ignored.
    static void PreloadImal(EImagePath path);
    static void DestoryPool();
    // The resource path of a set's template.
    static std::string PicturePath(EImagePath path);
    // Whether a set has arrived (tests, start-up checks).
    static bool IsLoaded(EImagePath path);

    // Gives `image` the sprite `spriteName` of set `path`; an empty name clears the image; a
    // name the set lacks leaves the image without a sprite (the set logs it); a set not loaded
    // leaves the image as it was. `nativeSize` resizes the image to the sprite.
    static void SetSprite(engine::UiImage* image, EImagePath path, const std::string& spriteName,
                          bool nativeSize);
    // The same lookup without an image: the sprite or null.
    static std::shared_ptr<const engine::Sprite> SetSpriteBall(EImagePath path,
                                                               const std::string& spriteName,
                                                               bool nativeSize);

    // The CanvasGroup of the view's node, added when missing, set not to ignore parent groups.
    static engine::CanvasGroup* CreateCanvasGroup(UIInstance* uiObject);
    // Showing activates an inactive node; a change of the visible state sets opacity to 1 or
    // 0 and input blocking and interactivity to `b`; otherwise nothing changes.
    static void SetActiveByCanvasGroup(engine::CanvasGroup* group, bool b);
    // The group's opacity is above 0.
    static bool GetActiveState(const engine::CanvasGroup* group);
    // Whether a point of the node's local space lies in its rect, edges included.
    static bool IsInTouch(const engine::RectTransform* rect, engine::Vec3 localPos);
    // Sets the node's own active flag when it differs; nothing for a null node.
    static void Setactive(engine::Node* node, bool value);
    // The icon of a currency (RewardType): Ad (2) "video", gold (3) "coin1", else "coin2".
    static std::string GetCurrencySprite(int currencyType);

private:
    // The cached set, or null (logged "load image error：<set>").
    static SpriteList* CachedSet(EImagePath path);
};
