// Tables filled in code: keys compared by type and value, insertion order, the floor lookup
// and typed views.
#include "data/table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/table_t.h"
#include "test_records.h"

namespace {

std::shared_ptr<Item> MakeItem(std::int32_t id, std::string name = {}) {
    auto item = std::make_shared<Item>();
    item->Id = id;
    item->Name = std::move(name);
    return item;
}

std::shared_ptr<Table> TableWithKeys(std::initializer_list<std::int32_t> keys) {
    auto table = std::make_shared<Table>();
    for (std::int32_t key : keys) {
        table->SetSection(key, MakeItem(key));
    }
    return table;
}

std::vector<std::int32_t> Ids(const Table& table) {
    std::vector<std::int32_t> ids;
    for (const auto& section : table) {
        ids.push_back(std::static_pointer_cast<Item>(section)->Id);
    }
    return ids;
}

TEST(Table, KeysAreComparedByTypeAndValue) {
    Table table;
    const auto five = MakeItem(5);
    table.SetSection(5, five);
    EXPECT_EQ(table[5], five);
    EXPECT_EQ(table.GetSection(std::int32_t{5}), five);
    EXPECT_FALSE(table["5"]);
    EXPECT_FALSE(table[std::int64_t{5}]);
    EXPECT_FALSE(table[5u]);
    EXPECT_FALSE(table[5.0]);
    EXPECT_FALSE(table[6]);
    // long long and int64_t name the same key type.
    table.SetSection(7LL, MakeItem(7));
    EXPECT_TRUE(table[std::int64_t{7}]);
    // Enum members are keys of their own type.
    table.SetSection(TableKey::Enum(TypeOf<Color>(), 1), MakeItem(1));
    EXPECT_TRUE(table[TableKey::Enum(TypeOf<Color>(), 1)]);
    EXPECT_FALSE(table[1]);
}

TEST(Table, ReplacingKeepsThePlaceAndEmptyKeysAreIgnored) {
    Table table;
    table.SetSection(1, MakeItem(1, "first"));
    table.SetSection(2, MakeItem(2));
    table.SetSection(1, MakeItem(1, "second"));
    table.SetSection(TableKey(), MakeItem(3));
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(Ids(table), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(std::static_pointer_cast<Item>(*table.begin())->Name, "second");
}

TEST(Table, FloorLookupTakesTheLargestPositiveKeyBelow) {
    struct Case {
        std::initializer_list<std::int32_t> keys;
        TableKey id;
        std::int32_t expected;  // the record's key, or -1 for none
    };
    const Case cases[] = {
        {{1, 5, 10}, 5, 5},
        {{1, 5, 10}, 7, 5},
        {{1, 5, 10}, 3, 1},
        {{1, 5, 10}, 100, 10},
        {{1, 5, 10}, 0, -1},
        {{1, 5, 10}, -3, -1},
        {{0, 5}, 3, 0},
        {{-2, 5}, 3, -1},  // keys at or below 0 are never chosen
        {{1, 5, 10}, "7", 5},
        {{1, 5, 7, 10}, "7", 5},  // exact lookup compares types: the text "7" is not the key 7
        {{1, 5, 10}, " 6 ", 5},
        {{1, 5, 10}, "x", -1},
        {{1, 5, 10}, std::int64_t{8}, 5},
        // Fractions round to the nearest integer, halves to even; then only keys below count.
        {{1, 2, 3, 4}, 2.5, 1},
        {{1, 2, 3, 4}, 3.5, 3},
        {{1, 2, 3, 4}, 2.6, 2},
        {{1, 5, 10}, std::int64_t{1} << 40, -1},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<Table> table = TableWithKeys(c.keys);
        const auto found = std::static_pointer_cast<Item>(table->GetSectionEqualOrLess(c.id));
        EXPECT_EQ(found ? found->Id : -1, c.expected) << "case " << (&c - cases);
    }
}

TEST(TableT, TypedViewHidesRecordsOfAnotherType) {
    auto table = TableWithKeys({1, 3});
    table->SetSection(2, std::make_shared<Word>());
    TableT<Item> items(table);
    EXPECT_TRUE(items[1]);
    EXPECT_FALSE(items[2]);
    EXPECT_FALSE(items.GetSectionEqualOrLess(2));
    EXPECT_FALSE(items[4]);
    EXPECT_EQ(items.count(), 3);
    std::vector<bool> present;
    for (std::shared_ptr<Item> item : items) {
        present.push_back(item != nullptr);
    }
    EXPECT_EQ(present, (std::vector<bool>{true, true, false}));
    // Writes go to the shared table.
    TableT<Item> other(table);
    items.SetSection(4, MakeItem(4, "four"));
    EXPECT_EQ(other[4]->Name, "four");
    // A view without a table is empty.
    TableT<Item> none(nullptr);
    EXPECT_FALSE(none[1]);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.begin(), none.end());
}

}  // namespace
