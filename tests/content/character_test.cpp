// The authored character under content/entity/role: the skeleton reads cleanly, every role's
// skin dresses the whole creature, the animations the game and its animator controller name are
// there, and the atlas picture has the size the skeleton's regions are measured on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/skeleton.h"

namespace {

namespace fs = std::filesystem;

// Reads the authored files straight from the content directory and checks the names and sizes that
// tie them together. The skeleton, the controller, the atlas picture and the portraits refer to
// each other by text alone, so a rename in one place shows up here. The skeleton tests load their
// own copy through LoadCharacter, which also fails the test when loading logs an error. Roles are
// numbered from 1, and a role beyond this count is not checked until the count is raised.
constexpr int kRoleCount = 8;

fs::path ContentDir() {
    // The content directory is found relative to the fixtures directory given by the build, two
    // levels up.
    return fs::path(BRICKHOP_FIXTURES_DIR) / ".." / ".." / "content";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // ASSERT_TRUE needs a function returning void, so this is an EXPECT: the test is marked failed
    // and the caller goes on with empty text.
    EXPECT_TRUE(in) << "cannot open " << file;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string SkinName(int role) {
    // Pads to two digits: 3 gives "s03", 12 gives "s12".
    return (role < 10 ? "s0" : "s") + std::to_string(role);
}

std::shared_ptr<const engine::SkeletonData> LoadCharacter() {
    engine::LogCapture log;
    auto data = engine::LoadSkeletonData(ReadText(ContentDir() / "entity/role/character.json"),
                                         "character.json");
    // Errors are counted apart from the result, because a loader can log a problem and still
    // return data. A null result is left to the caller's ASSERT_TRUE.
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
    return data;
}

TEST(CharacterContentTest, EveryRoleSkinDressesBodyFeetFaceAndOneAccessory) {
    const auto data = LoadCharacter();
    ASSERT_TRUE(data);
    for (int role = 1; role <= kRoleCount; ++role) {
        const std::string skin = SkinName(role);
        SCOPED_TRACE(skin);
        // The skin is looked up before a skeleton is built with it, and the skeleton is then asked
        // which skin it really wears.
        ASSERT_GE(data->FindSkin(skin), 0);
        engine::Skeleton skeleton(data, skin);
        ASSERT_EQ(skeleton.SkinName(), skin);
        auto shows = [&](const char* slot) {
            const int index = data->FindSlot(slot);
            // An unknown slot has a negative index, which must not reach VisibleAttachment; the
            // order of the two conditions ensures that.
            return index >= 0 && skeleton.VisibleAttachment(index) != nullptr;
        };
        for (const char* slot : {"shadow", "foot_l", "foot_r", "body", "face"}) {
            EXPECT_TRUE(shows(slot)) << slot;
        }
        // Comparing two booleans for inequality is an exclusive or: wearing both accessories fails
        // as well as wearing neither.
        EXPECT_NE(shows("accessory"), shows("accessory_back"))
            << "a role wears exactly one accessory, in front of the body or behind it";
    }
}

TEST(CharacterContentTest, AnimationsTheGameAndTheControllerPlayExist) {
    const auto data = LoadCharacter();
    ASSERT_TRUE(data);
    for (const char* name : {"idle", "jump", "jump2", "land", "fall"}) {
        const auto* animation = data->FindAnimation(name);
        ASSERT_NE(animation, nullptr) << name;
        // An animation with no duration would be found by name but would have nothing to play.
        EXPECT_GT(animation->duration, 0.0f) << name;
    }

    engine::LogCapture log;
    const auto controller = engine::LoadAnimatorController(
        ReadText(ContentDir() / "entity/role/character_controller.json"),
        "character_controller.json");
    ASSERT_TRUE(controller);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
    EXPECT_GE(controller->FindParameter("Step"), 0);
    for (const engine::AnimatorState& state : controller->states) {
        EXPECT_NE(data->FindAnimation(state.skeletonAnimation), nullptr)
            << "state " << state.name << " plays '" << state.skeletonAnimation << "'";
    }
}

TEST(CharacterContentTest, AtlasPictureHasTheSizeTheRegionsAreCutFrom) {
    const auto data = LoadCharacter();
    ASSERT_TRUE(data);
    const std::string svg = ReadText(ContentDir() / "entity/role/character_atlas.svg");
    // The root element's width="W" and height="H" attributes.
    const auto start = svg.find("<svg");
    ASSERT_NE(start, std::string::npos);
    // Cuts out the text from "<svg" up to the first '>', so that a width or height of an inner
    // element cannot be picked up.
    const std::string root = svg.substr(start, svg.find('>', start) - start);
    auto attribute = [&](const std::string& name) {
        // The leading space keeps "width" from matching inside a longer name such as
        // "stroke-width". For "width" the match is 5 + 3 = 8 characters long (space, name, equals
        // sign, quote), and stoi then reads digits up to the closing quote. An absent attribute
        // gives -1, which fails the comparison.
        const auto at = root.find(" " + name + "=\"");
        return at == std::string::npos ? -1 : std::stoi(root.substr(at + name.size() + 3));
    };
    EXPECT_EQ(attribute("width"), data->atlasWidth);
    EXPECT_EQ(attribute("height"), data->atlasHeight);
}

TEST(CharacterContentTest, EveryRoleHasItsPortrait) {
    for (int role = 1; role <= kRoleCount; ++role) {
        const std::string name = (role < 10 ? "role0" : "role") + std::to_string(role) + ".svg";
        EXPECT_TRUE(fs::exists(ContentDir() / "ui/atlas/role" / name)) << name;
    }
}

}  // namespace
