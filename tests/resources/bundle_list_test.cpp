/*
 * Feeds the bundle list parser a table of texts and checks what it keeps and what it reports. Each
 * row pairs a text with the dependency map it must give and the error messages it must log, in
 * order. A bad line costs only itself, so the good lines around it still count.
 */
#include "resources/bundle_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {
using engine::LogCapture;
using engine::LogLevel;
using Deps = std::map<std::string, std::vector<std::string>>;

TEST(BundleListTest, ReadsTheListAsThePackerWritesItAndToleratesItsVariants) {
    struct Case {
        std::string text;
        Deps expected;
        std::vector<std::string> errors;
    };
    // In the last row the line of f ends in CR CR LF: one CR goes with the line end, the other
    // stays and is the control character reported.
    const Case cases[] = {
        {"art_.assetbundle\nui_prefabs_.assetbundle\tsounds_ui_.assetbundle\tui_atlas_."
         "assetbundle\n",
         {{"art_.assetbundle", {}},
          {"ui_prefabs_.assetbundle", {"sounds_ui_.assetbundle", "ui_atlas_.assetbundle"}}},
         {}},
        // CR LF, a last line without LF, empty lines.
        {"a\tb\r\n\n\r\nb", {{"a", {"b"}}, {"b", {}}}, {}},
        // Itself as a dependency, a bundle listed twice: merged, each name once.
        {"a\ta\tb\na\tc\tb\n", {{"a", {"b", "c"}}}, {}},
        {"", {}, {}},
        // Lines that make no sense are skipped, with the line they came from.
        {"\tb\nc\t\td\ne\nf\tg\r\r\n",
         {{"e", {}}},
         {"Bundle list L: line 1 names no bundle; the line is skipped",
          "Bundle list L: line 2 (c) has an empty dependency; the line is skipped",
          "Bundle list L: line 4 holds a control character; the line is skipped"}},
    };
    for (const Case& c : cases) {
        // A capture per row keeps one row's messages out of the next.
        LogCapture log;
        const BundleList list = BundleList::Parse(c.text, "L");
        EXPECT_EQ(list.All(), c.expected) << c.text;
        std::vector<std::string> errors;
        for (const engine::LogEntry& e : log.Entries()) {
            EXPECT_EQ(e.level, LogLevel::Error);
            errors.push_back(e.message);
        }
        EXPECT_EQ(errors, c.errors) << c.text;
    }
    const BundleList list = BundleList::Parse("a\tb\n", "L");
    EXPECT_TRUE(list.Contains("a"));
    // An unlisted name has no dependencies; asking for them is no failure.
    EXPECT_TRUE(list.DependenciesOf("zzz").empty());
}

}  // namespace
