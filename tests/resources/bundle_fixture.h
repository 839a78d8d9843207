// Shared set-up of the resource database and bundle manager tests: a headless engine, the three
// platform folders pointed into a fresh temporary folder, and helpers that write bundles the
// way the content packer does (one zip per resource folder, each asset under its asset name,
// a manifest.json, and the bundle list in streamingassets.assetbundle).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "resources/zip_fixture.h"
#include "support/temp_dir.h"

namespace testing_support {

inline constexpr float kFrameTime = 1.0f / 60.0f;

// One asset as the packer would list it.
struct FixtureAsset {
    std::string path;         // resource path
    std::string kind;         // manifest kind
    std::string bytes;        // the entry's contents
    std::string sprite = "";  // manifest "sprite" object (JSON), pictures only
};

// PNG bytes of a picture filled with one colour.
inline std::string PngBytes(const TempDir& dir, int width, int height) {
    const std::string file = dir.File("picture.png");
    EXPECT_TRUE(
        engine::Image::Filled(width, height, engine::Color::FromHex(0xE8894A)).SavePng(file));
    return ReadFile(file);
}

inline std::string FixtureFile(const std::string& relative) {
    return ReadFile(std::string(BRICKHOP_FIXTURES_DIR) + "/" + relative);
}

class ResourcesFixture : public ::testing::Test {
protected:
    ResourcesFixture() {
        std::filesystem::create_directories(BundleFolder());
        PathUtility::Configure(dir_.File("brickhop.zip"), BundleFolder(), dir_.File("data"));
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
    }
    ~ResourcesFixture() override {
        // While the engine still runs: cached templates and routines go with it.
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        PathUtility::Configure("", "", "");
    }

    std::string BundleFolder() const {
        return dir_.File(std::string(PathUtility::BundleFolderName));
    }
    std::string BundleFile(const std::string& bundle) const {
        return BundleFolder() + "/" + bundle;
    }

    // Writes every bundle the assets fall into (by PathUtility::GetAbName), each with its
    // manifest.
    void WriteBundles(const std::vector<FixtureAsset>& assets) {
        std::map<std::string, std::vector<const FixtureAsset*>> bundles;
        for (const FixtureAsset& asset : assets) {
            bundles[PathUtility::GetAbName(asset.path)].push_back(&asset);
        }
        for (const auto& [bundle, members] : bundles) {
            std::vector<ZipEntry> entries;
            std::string manifest = "{\"assets\": [";
            for (const FixtureAsset* asset : members) {
                const std::string name = PathUtility::GetAssetName(asset->path);
                entries.push_back({name, asset->bytes});
                if (manifest.back() != '[') {
                    manifest += ", ";
                }
                manifest += "{\"name\": \"" + name + "\", \"path\": \"" + asset->path +
                            "\", \"kind\": \"" + asset->kind + "\"";
                if (!asset->sprite.empty()) {
                    manifest += ", \"sprite\": " + asset->sprite;
                }
                manifest += "}";
            }
            entries.push_back({"manifest.json", manifest + "]}\n"});
            WriteZip(BundleFile(bundle), entries);
        }
    }

    // The bundle list: one line per bundle, "name<TAB>dep<TAB>dep".
    void WriteBundleList(const std::string& text) {
        WriteZip(BundleFile(std::string(AssetBundleMgr::BundleListFileName)),
                 {{std::string(PathUtility::BundleListAssetName), text}});
    }

    // The usual start-up: bundle list read, the database's node made.
    void StartUp() {
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
    }

    void Frame() { engine_.RunFrame(kFrameTime); }
    void Frames(int count) { engine_.RunFrames(count, kFrameTime); }
    int FrameNumber() { return engine_.GetClock().frame; }
    // Runs frames until the load queues are empty (at most `limit`).
    void RunUntilLoadsDone(int limit = 100) {
        for (int i = 0; i < limit && (ResourcesDatabase::ToLoadCount() > 0 ||
                                      ResourcesDatabase::LoadingCount() > 0);
             ++i) {
            Frame();
        }
    }

    TempDir dir_{"brickhop-resources"};
    engine::Engine engine_;
};

}  // namespace testing_support
