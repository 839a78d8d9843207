// SpriteList: the component a picture set's template carries (ui/prefabs/external/<set>.prefab):
// its list of sprites, looked up by name once Init has indexed them. A sprite's name is its
// picture's file name without folder and extension ("coin1" for ui/atlas/icon/coin1.png).
//
// Limits: AddSprite appends to the list only; the name index changes on the next Init.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/graphics.h"

class SpriteList final : public engine::Cloneable<SpriteList> {
public:
    using SpritePtr = std::shared_ptr<const engine::Sprite>;

    std::vector<SpritePtr> Sprites;

    // Indexes Sprites by name, skipping empty entries; the first sprite of a name wins, and a
    // second call adds only names that are new.
    void Init();
    // The sprite of that name, or null (logged).
    SpritePtr GetSprite(std::string_view spName) const;
    void AddSprite(SpritePtr sprite);

    // The name a sprite is looked up by.
    static std::string NameOf(const engine::Sprite& sprite);

    void SetSprites(std::vector<SpritePtr> sprites) { Sprites = std::move(sprites); }
    void OnDestroy() override { _dictionary.clear(); }

private:
    std::unordered_map<std::string, SpritePtr> _dictionary;
};
