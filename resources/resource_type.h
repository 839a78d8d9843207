// ResourceType: the kinds of resource file the game and its tools tell apart by extension, and
// AssetKind, the kind of asset a load of each kind yields. The values are stored 32-bit numbers
// and must not change. Classifying a path lives in resources/resources_utility.h.
#pragma once

#include <cstdint>

enum class ResourceType : std::int32_t {
    unknow = 0,
    first = 1,  // the first real kind; the same value as script
    script = 1,
    scene = 2,
    prefab = 3,
    controller = 4,
    fbx = 5,
    audio = 6,
    material = 7,
    physicMaterial = 8,
    anim = 9,
    mask = 10,
    shader = 11,
    font = 12,
    mp4 = 13,
    texture = 14,
    bytes = 15,
    asset = 16,
    shadervariants = 17,
    speedTree = 18,
    terrainLayer = 19,
    flare = 20,
    sbsar = 21,
    playable = 22,  // no extension maps to it
    table = 23,
    physicsMaterial2D = 24,
    renderTexture = 25,
    text = 26,
};

// What a load asks the bundle for, by resource kind.
enum class AssetKind {
    Any,
    NodeTemplate,
    AnimationController,
    AudioClip,
    Material,
    PhysicMaterial,
    Shader,
    Font,
    ShaderVariantCollection,
    PhysicsMaterial2D,
    RenderTexture,
    TextAsset,
};
