/*
 * Builds a name index over a list of sprites and answers lookups from it, deriving each key from
 * the sprite's path; a lookup finds only what the last indexing saw.
 */
#include "ui/sprite_list.h"

#include <utility>

#include "engine/log.h"

std::string SpriteList::NameOf(const engine::Sprite& sprite) {
    std::string_view name = sprite.name;
    // The folder goes first, so a dot in a folder name isn't taken for an extension.
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    // Only the last extension is cut, and a leading dot stays: "a.b.png" gives "a.b".
    if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

void SpriteList::Init() {
    for (const SpritePtr& sprite : Sprites) {
        if (sprite) {
            _dictionary.try_emplace(NameOf(*sprite), sprite);
        }
    }
}

SpriteList::SpritePtr SpriteList::GetSprite(std::string_view spName) const {
    auto it = _dictionary.find(std::string(spName));
    if (it == _dictionary.end()) {
        engine::log::Error(
            "外部设置的精灵图片为空,请检查SpriteName是否正确,或者是否增加图片之后没有重新生成"
            "prefab!  " +
            std::string(spName));
        return nullptr;
    }
    return it->second;
}

void SpriteList::AddSprite(SpritePtr sprite) {
    Sprites.push_back(std::move(sprite));
}
