// The stored JSON form: the exact text the writer makes (escapes, nulls, order, no spaces), the
// reader taking it back unchanged, and stored texts that must be refused rather than half read.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "game/collection/ad_role.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "support/temp_dir.h"
#include "util/json_reader.h"
#include "util/json_writer.h"
#include "util/stored_json.h"

namespace {

// Every member gets a non-zero or non-empty value, so a member that is lost or reset shows up in
// the tests. The Chinese name forces the writer to escape.
RoleConfig SnowBall() {
    RoleConfig role;
    role.Id = 3;
    role.RoleName = "雪球";
    role.SpriteName = "role03";
    role.RolePrefab = 3;
    role.CurrencyType = 2;
    role.CurrencyCount = 3;
    role.OneStepSoundId = 2;
    role.TwoStepSoundId = 1;
    role.DeadSoundId = 3;
    role.PickupSoundId = 4;
    role.StartId = 5;
    return role;
}

TEST(JsonWriter, WritesARoleWithAChineseNameExactly) {
    // The comparison is on the exact text, so the order of members, the uppercase hex digits and
    // the absence of spaces are all part of the stored form.
    EXPECT_EQ(json_writer::ToJson(SnowBall()),
              R"({"Id":3,"RoleName":"\u96EA\u7403","SpriteName":"role03","RolePrefab":3,)"
              R"("CurrencyType":2,"CurrencyCount":3,"OneStepSoundId":2,"TwoStepSoundId":1,)"
              R"("DeadSoundId":3,"PickupSoundId":4,"StartId":5})");
}

TEST(JsonWriter, EscapesStringsInTheStoredForm) {
    struct Case {
        std::string text;
        std::string json;
    };
    // A slash stays as it is, while 0x7F is escaped. The text with a zero byte needs its explicit
    // length, or it would end at once. For the surrogate pair, U+1F600 less 0x10000 is 0xF600; its
    // upper ten bits 0x3D give D83D and its lower ten 0x200 give DE00. The literal with 0xFF is
    // split because the "b" would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001F")"},
        {" ~\x7f", R"(" ~\u007F")"},
        {"é€", R"("\u00E9\u20AC")"},
        {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},  // beyond 16 bits: a surrogate pair
        // Bytes that are not UTF-8 become the replacement character, one per bad byte.
        {"a\xff"
         "b",
         R"("a\uFFFDb")"},
        {"\xe9\x9b", R"("\uFFFD\uFFFD")"},
        {"\xc0\xaf", R"("\uFFFD\uFFFD")"},
        {"\xed\xa0\x80", R"("\uFFFD\uFFFD\uFFFD")"},
    };
    for (const Case& c : cases) {
        std::string out;
        // AppendString adds the quotes as well and appends to what is there, so each case starts
        // with an empty string.
        json_writer::AppendString(out, c.text);
        EXPECT_EQ(out, c.json) << c.json;
    }
}

TEST(JsonWriter, WritesNullsEmptyListsAndNegativeNumbers) {
    RoleConfig unnamed;
    // Strings that were not set are written as null, whereas numbers that were not set are written
    // as 0.
    unnamed.Id = -12;
    EXPECT_EQ(json_writer::ToJson(unnamed),
              R"({"Id":-12,"RoleName":null,"SpriteName":null,"RolePrefab":0,"CurrencyType":0,)"
              R"("CurrencyCount":0,"OneStepSoundId":0,"TwoStepSoundId":0,"DeadSoundId":0,)"
              R"("PickupSoundId":0,"StartId":0})");
    EXPECT_EQ(json_writer::ToJson(std::vector<AdRole>{}), "[]");
    EXPECT_EQ(json_writer::ToJson(std::vector<AdRole>{{3, 0}, {6, 2}}),
              R"([{"Id":3,"AdedNums":0},{"Id":6,"AdedNums":2}])");
    // A null pointer keeps its place in the list instead of being dropped.
    EXPECT_EQ(json_writer::ToJson(std::vector<std::shared_ptr<BoxRewardConfig>>{nullptr}),
              "[null]");
    EXPECT_EQ(json_writer::ToJson(std::map<std::string, int>{{"a", 1}, {"b", -2}}),
              R"({"a":1,"b":-2})");
}

TEST(JsonReader, ReadsBackWhatWasWritten) {
    RoleGiftBageCofig bag;
    bag.Id = 2;
    bag.RoleIds = "5,8";
    bag.Name = "元宝礼包 😀";
    bag.CurrencyType = 3;
    bag.CurrencyCount = -35;
    // Mixes escapes with a short form, a quote, a backslash and 0x7F, so that the reader has to
    // undo each kind.
    bag.Description = "line\none\t\"quoted\" \\ \x7f";
    // The second record is left at its defaults to take nulls through the round trip.
    const std::vector<RoleGiftBageCofig> bags{bag, RoleGiftBageCofig{}};
    const std::string text = json_writer::ToJson(bags);

    std::vector<RoleGiftBageCofig> read;
    ASSERT_TRUE(json_reader::FromJson(text, read)) << text;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Name, bag.Name);
    EXPECT_EQ(read[0].Description, bag.Description);
    EXPECT_EQ(read[0].RoleIds, "5,8");
    EXPECT_EQ(read[0].CurrencyCount, -35);
    EXPECT_EQ(read[1].Name, "");
    // Writing the result again also covers members not compared above, such as Id, and shows that
    // a null read as an empty string is written as null again.
    EXPECT_EQ(json_writer::ToJson(read), text);
}

TEST(JsonReader, MatchesMembersByNameAndLeavesAbsentOnesAtZero) {
    // The target starts filled, so a value left over from before would be noticed: RolePrefab must
    // go from 3 to 0.
    RoleConfig role = SnowBall();
    // StartId comes before Id, the unknown member with its nested values is skipped whole, and hex
    // digits are accepted in either case.
    ASSERT_TRUE(json_reader::FromJson(
        R"({"StartId":9,"Unknown":[1,{"x":2}],"Id":7,"RoleName":"\u5c0f\u8DF3","SpriteName":null})",
        role));
    EXPECT_EQ(role.Id, 7);
    EXPECT_EQ(role.StartId, 9);
    EXPECT_EQ(role.RoleName, "小跳");
    EXPECT_EQ(role.SpriteName, "");
    EXPECT_EQ(role.RolePrefab, 0);  // absent: not kept from before
    EXPECT_EQ(role.CurrencyCount, 0);
}

TEST(JsonReader, RefusesTextsThatDoNotHoldTheValueAndKeepsTheTarget) {
    // 4294967296 is 2 to the power of 32; cut down to 32 bits it would pass as 0, so it must be
    // refused rather than wrapped.
    const char* const cases[] = {
        "",
        "not json",
        "null",
        "{}",                          // an object where a list belongs
        "[1,2]",                       // numbers where records belong
        R"([{"Id":"seven"}])",         // a text that is not a number
        R"([{"Id":4294967296}])",      // beyond 32 bits
        R"([{"Id":1.5}])",             // not a whole number
        R"([{"RoleName":"\uD800"}])",  // a lone surrogate
        R"([{"Id":1}] trailing)",
    };
    for (const char* text : cases) {
        // A filled list shows whether a failed read has touched its target. The text with trailing
        // characters begins with a valid record of Id 1, yet Id 3 must remain.
        std::vector<RoleConfig> roles{SnowBall()};
        EXPECT_FALSE(json_reader::FromJson(text, roles)) << text;
        ASSERT_EQ(roles.size(), 1u) << text;
        EXPECT_EQ(roles[0].Id, 3) << text;
    }
}

TEST(StoredJson, AnUnreadableValueIsReportedAndLeftInTheStore) {
    testing_support::TempDir dir;
    // stored_json is not handed a store and works on the current one, so this must be opened
    // before the first Read.
    engine::Store& store = engine::Store::OpenCurrent(dir.Str());
    // The text breaks off in the middle of a record, as no valid stored list does.
    store.SetText("RoleKeys", "[{\"Id\":");
    std::vector<RoleConfig> roles;
    engine::LogCapture log;
    EXPECT_EQ(stored_json::Read("RoleKeys", roles), stored_json::ReadResult::Unreadable);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, stored_json::UnreadableMessage("RoleKeys")));
    // The damaged text is still there after the failed read.
    EXPECT_EQ(store.GetText("RoleKeys"), "[{\"Id\":");
    // A missing key has a result of its own, so callers can tell it from damaged text.
    EXPECT_EQ(stored_json::Read("Missing", roles), stored_json::ReadResult::Absent);
    // An explicit Write does replace the unreadable text, after which the key can be read again.
    EXPECT_TRUE(stored_json::Write("RoleKeys", std::vector<RoleConfig>{SnowBall()}));
    EXPECT_EQ(stored_json::Read("RoleKeys", roles), stored_json::ReadResult::Read);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].RoleName, "雪球");
    // The store is closed before `dir`, which holds its files, is destroyed at the end of the
    // scope.
    engine::Store::CloseCurrent();
}

}  // namespace
