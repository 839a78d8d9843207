// Asset: what a resource load hands its caller. One of a template (a node tree to copy), a
// sprite, a texture, an audio clip, a font or a text, together with the resource path it was
// loaded from.
//
// An Asset is a small value that refers to its resource: a template (or a scene node given as
// the source of a copy) is held through a weak handle, so an Asset whose node was destroyed (or
// is being destroyed) reads as none; the other kinds share ownership of their data. Loaded
// templates themselves are owned by the bundle manager, which keeps what it loaded for the life
// of the game. A picture loads as a sprite; AsTexture of it gives the sprite's texture.
//
// Limits: main thread only, like the nodes it refers to.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/component_registry.h"
#include "engine/graphics.h"
#include "engine/node.h"
#include "engine/object.h"

namespace engine {
class AudioClip;
class Font;
}  // namespace engine

class Asset {
public:
    enum class Kind { None, Template, Sprite, Texture, AudioClip, Font, Text };

    Asset() = default;

    // A node tree to copy: a loaded template's detached root, or a node of the scene.
    static Asset FromNode(std::string path, engine::Node* node);
    static Asset FromSprite(std::string path, std::shared_ptr<const engine::Sprite> sprite);
    static Asset FromTexture(std::string path, std::shared_ptr<engine::Texture> texture);
    static Asset FromAudioClip(std::string path, std::shared_ptr<engine::AudioClip> clip);
    static Asset FromFont(std::string path, std::shared_ptr<engine::Font> font);
    static Asset FromText(std::string path, std::shared_ptr<const engine::TextAsset> text);

    Kind GetKind() const { return kind_; }
    // The resource path it was loaded from ("" for a scene node given directly).
    const std::string& Path() const { return path_; }

    // True while the asset refers to something that exists (a destroyed node reads as none).
    explicit operator bool() const;

    // The asset as each kind; null when it is of another kind or gone.
    engine::Node* AsNode() const;
    std::shared_ptr<const engine::Sprite> AsSprite() const;
    // A texture, or the texture of a sprite.
    std::shared_ptr<engine::Texture> AsTexture() const;
    std::shared_ptr<engine::AudioClip> AsAudioClip() const;
    std::shared_ptr<engine::Font> AsFont() const;
    std::shared_ptr<const engine::TextAsset> AsText() const;

    // Two assets are the same when they refer to the same node or the same data.
    bool operator==(const Asset& other) const;

    // "template ui/prefabs/x.prefab", "node Player" and the like, for messages.
    std::string Describe() const;
    static std::string_view KindName(Kind kind);

private:
    Asset(Kind kind, std::string path) : kind_(kind), path_(std::move(path)) {}
    template <class T>
    std::shared_ptr<T> DataAs(Kind kind) const;

    Kind kind_ = Kind::None;
    std::string path_;
    engine::Ref<engine::Node> node_;
    std::shared_ptr<const void> data_;
};
