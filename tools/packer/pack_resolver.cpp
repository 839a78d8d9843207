/*
 * Looks up resources by path in the scanned content and returns them as engine objects. Each
 * lookup passes through Find, which tests the kind and notes the path as used. Sprites are then
 * built afresh from their settings and the picture's size, while the other objects go through
 * Cached and are shared between requests. An unknown path gives null without a message, and a path
 * of the wrong kind gives null and logs an error.
 */
#include "pack_resolver.h"

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/skeleton.h"
#include "engine/texture.h"
#include "engine/ui_text.h"
#include "zip_writer.h"

namespace packer {

namespace {

std::string TextOf(const Resource& r) {
    const auto bytes = ReadFileBytes(r.source, r.display);
    return std::string(bytes.begin(), bytes.end());
}

// Decodes a resource once per kind and keeps it, so a clip used by fifty templates is read once.
template <class T, class Make>
std::shared_ptr<T> Cached(std::map<std::string, std::shared_ptr<const void>>& cache,
                          const std::string& key, Make make) {
    // The cache has lost the type, so the cast is right only if a key always goes with the same T.
    // Callers ensure this with a letter before the path: one .json asked for as skeleton,
    // controller and text gets three entries, under "S", "C" and "X".
    if (auto it = cache.find(key); it != cache.end()) {
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(it->second));
    }
    std::shared_ptr<T> made = make();
    // A null result is not kept, so the next request for that key runs make again.
    if (made) {
        cache[key] = made;
    }
    return made;
}

}  // namespace

// The path is noted in used_ only when it exists and has the right kind. `wanted` serves the error
// message alone. The returned pointer leads into content_ and is good only while that entry stays.
const Resource* PackResolver::Find(std::string_view path, ResourceKind kind,
                                   std::string_view wanted) {
    auto it = content_.find(std::string(path));
    if (it == content_.end()) {
        return nullptr;
    }
    if (it->second.kind != kind) {
        engine::log::Error(engine::Format("{0} is not a {1}", it->second.display, wanted));
        return nullptr;
    }
    used_.insert(it->first);
    return &it->second;
}

std::shared_ptr<const engine::Sprite> PackResolver::ResolveSprite(std::string_view path) {
    const Resource* r = Find(path, ResourceKind::Picture, "picture");
    if (!r) {
        return nullptr;
    }
    // The picture's size must be in pictures_ before its sprite is resolved; at() throws for a
    // missing entry.
    const Picture& picture = pictures_.at(r->path);
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = r->path;
    // The region covers the whole picture: one of 200x80 gives {0, 0, 200, 80}.
    sprite->region = {0, 0, picture.width, picture.height};
    sprite->pivot = {r->sprite.pivotX, r->sprite.pivotY};
    sprite->pixelsPerUnit = r->sprite.pixelsPerUnit;
    sprite->borderLeft = r->sprite.borderLeft;
    sprite->borderBottom = r->sprite.borderBottom;
    sprite->borderRight = r->sprite.borderRight;
    sprite->borderTop = r->sprite.borderTop;
    return sprite;
}

std::shared_ptr<engine::Texture> PackResolver::ResolveTexture(std::string_view path) {
    const Resource* r = Find(path, ResourceKind::Picture, "picture");
    if (!r) {
        return nullptr;
    }
    // The texture is 1x1 whatever the picture measures, so code that needs the real size has to
    // take it from the sprite's region.
    return Cached<engine::Texture>(decoded_, "T" + r->path, [&] {
        // A blank stand-in: templates only need to know the texture exists.
        return engine::CreateTexture(engine::Image::Filled(1, 1, engine::Color::White()), r->path);
    });
}

std::shared_ptr<engine::AudioClip> PackResolver::ResolveAudioClip(std::string_view path) {
    const Resource* r = Find(path, ResourceKind::Audio, "sound");
    if (!r) {
        return nullptr;
    }
    // The lambda runs only when the cache has no entry, so the file is neither read nor decoded on
    // later requests.
    return Cached<engine::AudioClip>(decoded_, "A" + r->path, [&] {
        return engine::AudioClip::Decode(ReadFileBytes(r->source, r->display), r->display);
    });
}

std::shared_ptr<engine::Font> PackResolver::ResolveFont(std::string_view path) {
    const Resource* r = Find(path, ResourceKind::Font, "font");
    if (!r) {
        return nullptr;
    }
    return Cached<engine::Font>(decoded_, "F" + r->path, [&] {
        return engine::Font::FromBytes(ReadFileBytes(r->source, r->display), r->display);
    });
}

std::shared_ptr<const engine::SkeletonData> PackResolver::ResolveSkeletonData(
    std::string_view path) {
    // Find can tell only that this is a text resource, so a .txt gets through as well; judging the
    // content is left to the loader.
    const Resource* r = Find(path, ResourceKind::Text, "skeleton (.json)");
    if (!r) {
        return nullptr;
    }
    return Cached<const engine::SkeletonData>(
        decoded_, "S" + r->path, [&] { return engine::LoadSkeletonData(TextOf(*r), r->display); });
}

std::shared_ptr<const engine::AnimatorController> PackResolver::ResolveAnimatorController(
    std::string_view path) {
    const Resource* r = Find(path, ResourceKind::Text, "animator controller (.json)");
    if (!r) {
        return nullptr;
    }
    return Cached<const engine::AnimatorController>(decoded_, "C" + r->path, [&] {
        return engine::LoadAnimatorController(TextOf(*r), r->display);
    });
}

std::shared_ptr<const engine::TextAsset> PackResolver::ResolveText(std::string_view path) {
    const Resource* r = Find(path, ResourceKind::Text, "text (.json, .txt)");
    if (!r) {
        return nullptr;
    }
    return Cached<const engine::TextAsset>(decoded_, "X" + r->path, [&] {
        // The asset carries the resource path as its name, whereas the loaders above are given the
        // display name.
        return std::make_shared<const engine::TextAsset>(engine::TextAsset{r->path, TextOf(*r)});
    });
}

}  // namespace packer
