/*
 * Wraps one loaded resource, or one scene node, in a small value tagged with its kind, and gives
 * it back only as that kind. The factories answer an empty asset for null, so a kind other than
 * None starts out with a resource behind it. Nodes go into the weak node_, everything else into
 * the type-erased data_, where kind_ is the only record of the real type.
 */
#include "resources/asset.h"

#include "engine/audio.h"
#include "engine/ui_text.h"

template <class T>
std::shared_ptr<T> Asset::DataAs(Kind kind) const {
    // The kind must match before the cast: data_ points to void, so a wrong T would reinterpret an
    // unrelated object.
    if (kind_ != kind || !data_) {
        return nullptr;
    }
    // Data is stored as const whatever its kind. The const is taken off again only for the kinds
    // that came in without it (texture, audio clip, font); sprites and texts ask for a const T.
    return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(data_));
}

Asset Asset::FromNode(std::string path, engine::Node* node) {
    // The path is dropped along with a null node, so the result has kind None and describes itself
    // as "none".
    if (!node) {
        return {};
    }
    Asset asset(Kind::Template, std::move(path));
    asset.node_ = node;
    return asset;
}

Asset Asset::FromSprite(std::string path, std::shared_ptr<const engine::Sprite> sprite) {
    if (!sprite) {
        return {};
    }
    Asset asset(Kind::Sprite, std::move(path));
    asset.data_ = std::move(sprite);
    return asset;
}

Asset Asset::FromTexture(std::string path, std::shared_ptr<engine::Texture> texture) {
    if (!texture) {
        return {};
    }
    Asset asset(Kind::Texture, std::move(path));
    asset.data_ = std::move(texture);
    return asset;
}

Asset Asset::FromAudioClip(std::string path, std::shared_ptr<engine::AudioClip> clip) {
    if (!clip) {
        return {};
    }
    Asset asset(Kind::AudioClip, std::move(path));
    asset.data_ = std::move(clip);
    return asset;
}

Asset Asset::FromFont(std::string path, std::shared_ptr<engine::Font> font) {
    if (!font) {
        return {};
    }
    Asset asset(Kind::Font, std::move(path));
    asset.data_ = std::move(font);
    return asset;
}

Asset Asset::FromText(std::string path, std::shared_ptr<const engine::TextAsset> text) {
    if (!text) {
        return {};
    }
    Asset asset(Kind::Text, std::move(path));
    asset.data_ = std::move(text);
    return asset;
}

Asset::operator bool() const {
    switch (kind_) {
        case Kind::None:
            return false;
        case Kind::Template:
            return AsNode() != nullptr;
        default:
            // Moving from an asset empties data_ but leaves kind_ as it was, so the pointer is
            // tested, not the kind.
            return data_ != nullptr;
    }
}

engine::Node* Asset::AsNode() const {
    if (kind_ != Kind::Template) {
        return nullptr;
    }
    engine::Node* node = node_.Get();
    // A node whose destruction is pending is as good as gone: copying it would outlive it.
    return node && !node->DestroyRequested() ? node : nullptr;
}

std::shared_ptr<const engine::Sprite> Asset::AsSprite() const {
    return DataAs<const engine::Sprite>(Kind::Sprite);
}

std::shared_ptr<engine::Texture> Asset::AsTexture() const {
    // A sprite without a texture answers null here and does not fall through to the texture case.
    if (auto sprite = AsSprite()) {
        return sprite->texture;
    }
    return DataAs<engine::Texture>(Kind::Texture);
}

std::shared_ptr<engine::AudioClip> Asset::AsAudioClip() const {
    return DataAs<engine::AudioClip>(Kind::AudioClip);
}

std::shared_ptr<engine::Font> Asset::AsFont() const {
    return DataAs<engine::Font>(Kind::Font);
}

std::shared_ptr<const engine::TextAsset> Asset::AsText() const {
    return DataAs<const engine::TextAsset>(Kind::Text);
}

bool Asset::operator==(const Asset& other) const {
    if (kind_ != other.kind_) {
        return false;
    }
    // Paths play no part, and two empty assets are equal because both data_ are null.
    return kind_ == Kind::Template ? node_ == other.node_ : data_ == other.data_;
}

std::string_view Asset::KindName(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Template:
            return "template";
        case Kind::Sprite:
            return "sprite";
        case Kind::Texture:
            return "texture";
        case Kind::AudioClip:
            return "audio clip";
        case Kind::Font:
            return "font";
        case Kind::Text:
            return "text";
    }
    return "asset";
}

std::string Asset::Describe() const {
    std::string text(KindName(kind_));
    if (!path_.empty()) {
        return text + " " + path_;
    }
    if (kind_ == Kind::Template) {
        // Reads node_ directly, not through AsNode, so a node whose destruction is pending can
        // still be named.
        if (engine::Node* node = node_.Get()) {
            return "node " + node->Name();
        }
    }
    return text;
}
