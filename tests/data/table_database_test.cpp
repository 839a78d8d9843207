// The table loader: the table text rules, the cache, downloaded texts, JSON cells and the
// failures that abandon a whole table.
#include "data/table_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/table_error.h"
#include "engine/log.h"
#include "test_records.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Item rows as "Id=1 Name=a Costs=1,2", fields at their initial values left out.
std::string Render(const Table& table) {
    std::string out;
    // Rows come out in the table's own iteration order, so the expected texts check the order of
    // records as well. Works on tables of Item only, since the cast result is used directly.
    for (const auto& section : table) {
        const auto item = std::dynamic_pointer_cast<Item>(section);
        if (!out.empty()) {
            out += " | ";
        }
        out += "Id=" + std::to_string(item->Id);
        if (!item->Name.empty())
            out += " Name=" + item->Name;
        // Minus zero compares equal to 0 and is left out too, which is why the number cell test
        // compares weights by their bits and not through this text.
        if (item->Weight != 0.0f)
            out += " Weight=" + engine::ToText(item->Weight);
        if (!item->Costs.empty()) {
            out += " Costs=";
            for (std::size_t i = 0; i < item->Costs.size(); ++i) {
                out += i ? "," : "";
                out += std::to_string(item->Costs[i]);
            }
        }
        if (item->Open)
            out += " Open=true";
        if (!item->b_x.empty())
            out += " b_x=" + item->b_x;
    }
    return out;
}

// A record whose construction fails once armed.
struct Fragile : Conditionable {
    // Static, so it outlives the test that sets it; the fixture's TearDown puts it back to false.
    static inline bool armed = false;
    std::int32_t Id = 0;
    Fragile() {
        if (armed) {
            throw std::runtime_error("no memory for records");
        }
    }
    static constexpr auto Describe() { return Record("Fragile", Field("Id", &Fragile::Id)); }
};

// Serves the loader from a map of texts and counts the requests, so tests can tell a cached table
// from one that was read again. The cache, the downloaded texts and the text source are static
// state of TableDatabase, so each test has to leave them empty for the next.
class TableDatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        TableDatabase::SetTextSource([this](const std::string& path) -> std::optional<std::string> {
            // Counted before the lookup, so requests for texts that do not exist count as well.
            ++reads[path];
            auto found = texts.find(path);
            if (found == texts.end()) {
                // No value means the text could not be had, which the loader reports as an error;
                // an empty string is a text that was found and gives no table without a message.
                return std::nullopt;
            }
            return found->second;
        });
    }
    void TearDown() override {
        LogCapture quiet;
        TableDatabase::UnLoadAll();
        TableDatabase::hotTableDownload.clear();
        // The source installed by SetUp captures this fixture, so it must be gone before the
        // fixture is destroyed.
        TableDatabase::SetTextSource(nullptr);
        Fragile::armed = false;
    }

    // Keyed by the full path the loader asks for, such as "tables/Items.tab", not by the table
    // name.
    std::map<std::string, std::string> texts;
    // Looking up a path with [] adds it with count 0, so a test that wants to show a path was
    // never requested uses count() instead.
    std::map<std::string, int> reads;
};

// Each rule is shown by the rows it yields. No case may log anything, not even those that end
// without a table, so all of these are normal input to the loader and not errors.
TEST(LoadByString, FollowsTheTableTextRules) {
    struct Case {
        const char* what;
        const char* text;
        const char* rows;  // nullptr: no table
    };
    // Two cases need a closer look. Only one prefix is taken off, so sz_b_x names the field b_x
    // and not x. With keys 1, 2, 1 the third row takes over the first position, giving c before b,
    // and the table still has two records.
    const Case cases[] = {
        {"comment, header and rows; list cells are enclosed in brackets",
         "# items\r\nId\tsz_Name\tCosts\r\n1\tFirst\t10,20\r\n2\t\t[5]\r\n",
         "Id=1 Name=First Costs=10,20 | Id=2 Costs=5"},
        {"lines must end with CR LF", "Id\tName\n1\ta\n", nullptr},
        {"empty text", "", nullptr},
        {"a last row without CR LF is not read", "Id\r\n1\r\n2", "Id=1"},
        {"a lone CR ends nothing", "Id\tName\r\n1\ta\rb\r\n", "Id=1 Name=a\rb"},
        {"comments anywhere; white space before # makes a row",
         "Id\tName\r\n1\ta\r\n#2\tb\r\n 3\t#c\r\n", "Id=1 Name=a | Id=3 Name=#c"},
        {"prefixes sz_ js_ b_ and suffix __s; one prefix only",
         "Id\tsz_Name\tjs_Weight\tb_Open\tCosts__s\tsz_b_x\r\n1\tn\t0.5\ttrue\t1\tx\r\n",
         "Id=1 Name=n Weight=0.5 Costs=1 Open=true b_x=x"},
        {"columns naming no field are ignored", "Id\tNope\tname\tName\r\n1\tz\ty\tn\r\n",
         "Id=1 Name=n"},
        {"a row with only its key", "Id\tName\tWeight\r\n4\r\n", "Id=4"},
        {"a later row with the same key replaces the record in place",
         "Id\tName\r\n1\ta\r\n2\tb\r\n1\tc\r\n", "Id=1 Name=c | Id=2 Name=b"},
        {"a row without a key cell is skipped", "Id\tName\r\n\tx\r\n1\ty\r\n", "Id=1 Name=y"},
        {"cells beyond the header are ignored", "Id\tName\r\n1\ta\tb\tc\r\n", "Id=1 Name=a"},
        {"empty lines between rows are skipped", "Id\r\n\r\n1\r\n\r\n", "Id=1"},
        {"an empty header line means no table", "\r\nId\r\n1\r\n", nullptr},
        {"an empty line after the comments means no table", "#c\r\n\r\nId\r\n1\r\n", nullptr},
        {"\\n and \\t in cells", "Id\tName\r\n1\ta\\nb\\tc\\\\x\\q\r\n",
         "Id=1 Name=a\nb\tc\\\\x\\q"},
        {"a list cell already opening with [ after white space is not enclosed again",
         "Id\tCosts\r\n1\t [1,2]\r\n2\t 3,4\r\n", "Id=1 Costs=1,2 | Id=2 Costs=3,4"},
        {"text cells keep their quotes", "Id\tName\r\n1\t\"a,b\"\r\n", "Id=1 Name=\"a,b\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const auto table = TableDatabase::LoadByString(TypeOf<Item>(), c.text, "Items", "");
        if (!c.rows) {
            EXPECT_FALSE(table) << c.what;
        } else if (table) {
            EXPECT_EQ(Render(*table), c.rows) << c.what;
        } else {
            ADD_FAILURE() << "no table: " << c.what;
        }
        EXPECT_TRUE(log.Entries().empty()) << c.what;
    }
}

// The first column is the key, so in the first text the valid Id in second place does not help.
// The second text has only comments and so no header at all. Both give one error, unlike an empty
// text, which gives no table silently.
TEST(LoadByString, KeyColumnMustNameAField) {
    const char* texts[] = {"Nope\tId\r\n1\t2\r\n", "# only\r\n# comments\r\n"};
    for (const char* text : texts) {
        LogCapture log;
        EXPECT_FALSE(TableDatabase::LoadByString(TypeOf<Item>(), text, "Items", ""));
        // Stops the test here if the log is empty, because the next lines index its first entry.
        ASSERT_EQ(log.Entries().size(), 1u) << text;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[0].message, "Items mainkey 不存在!!!");
    }
}

// A record is stored under the value its key field holds after conversion, not under the text of
// the cell. The row with x is therefore kept, under key 0.
TEST(LoadByString, KeysComeFromTheKeyField) {
    LogCapture log;
    // A key cell that does not convert leaves the key at its initial value (and is logged).
    auto items = TableDatabase::LoadByString(TypeOf<Item>(), "Id\r\nx\r\n3\r\n", "Items", "");
    ASSERT_TRUE(items);
    EXPECT_EQ(Render(*items), "Id=0 | Id=3");
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);
    // Text keys.
    auto words =
        TableDatabase::LoadByString(TypeOf<Word>(), "Key\tValue\r\na\t1\r\nb\t2\r\n", "Words", "");
    ASSERT_TRUE(words);
    // Text keys are found by text only: asking the same table for the number 1 finds nothing,
    // although a row has 1 as its Value.
    EXPECT_EQ(std::static_pointer_cast<Word>(words->GetSection("b"))->Value, 2);
    EXPECT_FALSE(words->GetSection(1));
}

// Integer, float and integer-list cells have a short cut in the loader for their usual shapes;
// these cells sit on both sides of its edges, where a fault would show as a wrong value, a
// lost or extra message, or a failure that is not raised.
TEST(LoadByString, NumberAndNumberListCellsAtTheEdgesOfTheUsualShapes) {
    struct Case {
        const char* what;
        const char* row;  // cells for Id, Weight and Costs
        std::int32_t id;
        float weight;
        std::vector<std::int32_t> costs;
        // A scalar cell that does not convert costs one error and leaves its field at the initial
        // value, while the row and its other cells are still read.
        std::size_t errors;  // logged conversion errors
    };
    const std::vector<std::int32_t> nine(9, 9);
    // Holds 0 to 32, and manyCell the same numbers as comma-separated text, so the expected list
    // and the cell cannot drift apart.
    std::vector<std::int32_t> many(33);
    std::string manyCell;
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i] = static_cast<std::int32_t>(i);
        manyCell += (i ? "," : "") + std::to_string(i);
    }
    // Kept in a named string because the case below stores only a pointer to its characters, which
    // must stay valid while the cases run.
    const std::string manyRow = "5	1	" + manyCell;
    // Expected floats are literals, so both sides must round alike: 16777217 is 2^24 + 1, which a
    // float cannot hold, and becomes 16777216 in the literal and in the cell. 2147483648 is one
    // above the int32 maximum, so that key is an error and Id stays 0.
    const Case cases[] = {
        {"plain cells", "1	0.25	1,20,300", 1, 0.25f, {1, 20, 300}, 0},
        {"negative values", "-7	-0.5	-1,-20", -7, -0.5f, {-1, -20}, 0},
        {"leading zeros and minus zero", "007	-0	0,-0,010", 7, -0.0f, {0, 0, 10}, 0},
        {"nine and ten digits", "123456789	1234567	999999999,2147483647", 123456789,
         1234567.0f, {999999999, 2147483647}, 0},
        {"the int32 limits", "-2147483648	0.1	-2147483648", -2147483647 - 1, 0.1f,
         {-2147483647 - 1}, 0},
        {"a key out of range is logged and stays 0", "2147483648	1	1", 0, 1.0f, {1}, 1},
        {"sign and white space around numbers", "+5	 2.5 	 3,4", 5, 2.5f, {3, 4}, 0},
        {"white space after a number", "6 	+1.5	1 ,2", 6, 1.5f, {1, 2}, 0},
        {"eight significant digits and exponents", "8	16777217	1", 8, 16777217.0f, {1}, 0},
        {"an exponent", "9	1e3	1", 9, 1000.0f, {1}, 0},
        {"a fraction without digits on one side", "10	.5	1", 10, 0.5f, {1}, 0},
        {"digits on the other side only", "11	2.	1", 11, 2.0f, {1}, 0},
        {"a float that is not one number is logged", "12	1.2.3	1", 12, 0.0f, {1}, 1},
        {"a float out of range is logged", "13	1e99	1", 13, 0.0f, {1}, 1},
        {"a trailing separator adds nothing", "14	1	1,2,", 14, 1.0f, {1, 2}, 0},
        {"a single element", "15	1	5", 15, 1.0f, {5}, 0},
        {"nine elements", "16	1	9,9,9,9,9,9,9,9,9", 16, 1.0f, nine, 0},
        {"a list longer than the short cut takes", manyRow.c_str(), 5, 1.0f, many, 0},
        {"an integer with a fraction is logged", "1.5	1	1", 0, 1.0f, {1}, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const std::string text = std::string("Id\tWeight\tCosts\r\n") + c.row + "\r\n";
        const auto table = TableDatabase::LoadByString(TypeOf<Item>(), text, "Items", "");
        ASSERT_TRUE(table) << c.what;
        // Guards the dereference of begin() below, and shows that a row with a bad cell is not
        // dropped.
        ASSERT_EQ(table->count(), 1) << c.what;
        const auto item = std::dynamic_pointer_cast<Item>(*table->begin());
        EXPECT_EQ(item->Id, c.id) << c.what;
        // Compared bit for bit, so that -0 and 0 differ.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(item->Weight), std::bit_cast<std::uint32_t>(c.weight))
            << c.what << ": " << item->Weight;
        EXPECT_EQ(item->Costs, c.costs) << c.what;
        EXPECT_EQ(log.CountOf(LogLevel::Error), c.errors) << c.what;
        // Together with the count of errors this shows that no message of another level was
        // logged.
        EXPECT_EQ(log.Entries().size(), c.errors) << c.what;
    }
}

// Lists are stricter than single numbers: a bad scalar is logged and passed over, but one bad
// element, even after good ones as in 1,2,3x, logs one error and throws out of LoadByString, so no
// table comes back. TableDatabase::Load turns such an exception into a null result.
TEST(LoadByString, ListCellWithAnUnreadableNumberAbandonsTheTable) {
    const char* cells[] = {"1,x", "-", "1,-", "2147483648", "1,2,3x"};
    for (const char* cell : cells) {
        LogCapture log;
        const std::string text = std::string("Id\tCosts\r\n1\t") + cell + "\r\n";
        EXPECT_THROW(TableDatabase::LoadByString(TypeOf<Item>(), text, "Items", ""), TableError)
            << cell;
        EXPECT_EQ(log.CountOf(LogLevel::Error), 1u) << cell;
    }
}

TEST(LoadByString, RecordsTypeAndDigest) {
    const std::string text = "Id\r\n1\r\n";
    auto table = TableDatabase::LoadByString(TypeOf<Item>(), text, "Items", "");
    ASSERT_TRUE(table);
    // Types are compared by address, so TypeOf<Item>() must give the same object on each call.
    EXPECT_EQ(table->type, &TypeOf<Item>());
    EXPECT_EQ(table->md5, TableDatabase::CalcMD5CRC(text));
    // A digest given by the caller is stored as it is and not checked against the text.
    EXPECT_EQ(TableDatabase::LoadByString(TypeOf<Item>(), text, "Items", "GIVEN")->md5, "GIVEN");
}

// A JSON cell that cannot be read is logged at Info level and its field passed over, while the
// record stays in the table. This is milder than a bad list cell, which loses the whole table.
TEST(LoadByString, JsonCellsForMarkedFieldsAndJsonTrees) {
    LogCapture log;
    const char* text =
        "Id\tData\tPrize\tTree\r\n"
        "1\t{\"a\":1,\"b\":2}\t{\"Kind\":3,\"Counts\":[1,2]}\t[1,{\"x\":null}]\r\n"
        "2\t{a=1}\tnot json\t{\r\n"
        "3\t{\"a\":\"x\"}\t{\"Kind\":[1]}\t\"text\"\r\n";
    auto table = TableDatabase::LoadByString(TypeOf<JsonItem>(), text, "JsonItems", "");
    ASSERT_TRUE(table);
    const auto first = std::static_pointer_cast<JsonItem>(table->GetSection(1));
    EXPECT_EQ(first->Data, (std::map<std::string, std::int32_t>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(first->Prize.Kind, 3);
    EXPECT_EQ(first->Prize.Counts, (std::vector<std::int32_t>{1, 2}));
    // A null inside a tree is real content and is kept, unlike the null of the second record's
    // Tree, which only means that its cell could not be parsed.
    EXPECT_EQ(first->Tree, nlohmann::json::parse(R"([1,{"x":null}])"));
    const auto second = std::static_pointer_cast<JsonItem>(table->GetSection(2));
    EXPECT_TRUE(second->Data.empty());
    EXPECT_TRUE(second->Tree.is_null());
    EXPECT_EQ(std::static_pointer_cast<JsonItem>(table->GetSection(3))->Tree, "text");
    // Messages follow the rows, then the columns: three for row 2, whose cells are all malformed,
    // and two for row 3, where the JSON is well formed but does not fit the fields. The Tree of
    // row 3 accepts a bare string and adds none. Each message names the record type, the field
    // type, the field and the raw cell.
    const char* expected[] = {
        "error json format: JsonItem std::map<std::string, int32_t> Data {a=1}",
        "error json format: JsonItem Reward Prize not json",
        "error json format: JsonItem nlohmann::json Tree {",
        "error json format: JsonItem std::map<std::string, int32_t> Data {\"a\":\"x\"}",
        "error json format: JsonItem Reward Prize {\"Kind\":[1]}",
    };
    ASSERT_EQ(log.Entries().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(log.Entries()[i].level, LogLevel::Info);
        EXPECT_EQ(log.Entries()[i].message, expected[i]);
    }
}

TEST_F(TableDatabaseTest, CachesOneTablePerNameUntilUnloaded) {
    texts["tables/Items.tab"] = "Id\tName\r\n1\ta\r\n";
    const auto first = TableDatabase::Load<Item>("Items");
    const auto second = TableDatabase::Load<Item>("Items");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "each load hands out its own view";
    // Load wraps the cached table in a new view each time, so sharing shows in the inner table
    // pointer and not in the views.
    EXPECT_EQ(first->table, second->table);
    EXPECT_EQ(reads["tables/Items.tab"], 1);
    EXPECT_EQ(first->GetSection(1)->Name, "a");

    TableDatabase::UnLoad("Items");
    const auto third = TableDatabase::Load<Item>("Items");
    ASSERT_TRUE(third);
    // The first view still holds its table, so the new one cannot reuse that address and a
    // different pointer proves a rebuild.
    EXPECT_NE(third->table, first->table);
    EXPECT_EQ(first->GetSection(1)->Name, "a") << "views keep their table after unloading";

    LogCapture log;
    // A language change drops all cached tables and logs a warning; the next Load of Items must
    // therefore build a new one.
    TableDatabase::OnLanguageChanged({});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UnloadAll 配置表！！是否合理？"));
    EXPECT_NE(TableDatabase::Load<Item>("Items")->table, third->table);
}

// Only finished tables are cached. Each failed Load asks the text source again, so a text that
// turns up later can still be loaded, and each failed request logs its own error.
TEST_F(TableDatabaseTest, MissingTextsAndFailedTablesAreTriedAgain) {
    LogCapture log;
    EXPECT_FALSE(TableDatabase::Load<Item>("Missing"));
    EXPECT_FALSE(TableDatabase::Load<Item>("Missing"));
    EXPECT_EQ(reads["tables/Missing.tab"], 2);
    EXPECT_EQ(log.CountOf(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetTextResource failed:tables/Missing.tab"));

    // A resource that is missing from the package reads as empty text: no table, no message.
    log.Clear();
    texts["tables/Empty.tab"] = "";
    EXPECT_FALSE(TableDatabase::Load<Item>("Empty"));
    EXPECT_FALSE(TableDatabase::Load<Item>("Empty"));
    EXPECT_EQ(reads["tables/Empty.tab"], 2);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TableDatabaseTest, WithoutATextSourceEveryLoadFailsWithAMessage) {
    // A null source is accepted and acts like one that finds nothing: the error names the full
    // path and Load returns null.
    TableDatabase::SetTextSource(nullptr);
    LogCapture log;
    EXPECT_FALSE(TableDatabase::Load<Item>("Items"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetTextResource failed:tables/Items.tab"));
}

// Load catches what LoadByString throws, logs it with the table name and returns null. The good
// first row of each text is lost with the rest, and nothing goes into the cache.
TEST_F(TableDatabaseTest, AFailureWhileBuildingAbandonsTheWholeTable) {
    struct Case {
        const ValueType& type;
        std::string name;
        std::string text;
        std::string message;
    };
    // Elements are counted from 0, so x in 3,x is element 1. In the second text 01 converts to the
    // same key as 1 and collides with it, though the cells differ; the message quotes the key as
    // written in the cell.
    const Case cases[] = {
        {TypeOf<Item>(), "BadList", "Id\tCosts\r\n1\t1,2\r\n2\t3,x\r\n",
         "GetTextResource Exception failed: BadList error: element 1 of "
         "std::vector<int32_t> cannot be read as int32_t: \"x\""},
        {TypeOf<Everything>(), "BadKeys", "I32\tById\r\n1\t1=a\r\n2\t1=a,01=b\r\n",
         "GetTextResource Exception failed: BadKeys error: "
         "An item with the same key has already been added. Key: 01"},
    };
    for (const Case& c : cases) {
        texts["tables/" + c.name + ".tab"] = c.text;
        LogCapture log;
        EXPECT_FALSE(TableDatabase::Load(c.type, c.name)) << c.name;
        // Looks for the message instead of comparing the whole log, because a failing list cell is
        // also logged where it is read.
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.name;
        EXPECT_FALSE(TableDatabase::Load(c.type, c.name)) << "tried again, not cached";
        EXPECT_EQ(reads["tables/" + c.name + ".tab"], 2) << c.name;
    }
}

// A failing constructor is reported from the inside out: first the whole table text with the
// record type, then the reason, then Load's own message with the table name. The order of the
// three entries is part of the check.
TEST_F(TableDatabaseTest, ARecordThatCannotBeMadeIsReportedWithTheText) {
    const std::string text = "Id\r\n1\r\n";
    texts["tables/Fragile.tab"] = text;
    Fragile::armed = true;
    LogCapture log;
    EXPECT_FALSE(TableDatabase::Load<Fragile>("Fragile"));
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[0].message, "reader: " + text + "type: Fragile");
    EXPECT_EQ(log.Entries()[1].message, "no memory for records");
    EXPECT_EQ(log.Entries()[2].message,
              "GetTextResource Exception failed: Fragile error: no memory for records");

    // A type that is not a table record cannot be made either.
    log.Clear();
    texts["tables/Points.tab"] = "X\tY\r\n1\t2\r\n";
    EXPECT_FALSE(TableDatabase::Load(TypeOf<Point>(), "Points"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "GetTextResource Exception failed: Points error: "
                             "Point is not a table record type"));
}

TEST_F(TableDatabaseTest, FoldersAndDownloadedTexts) {
    // Download keys are flat: the slash of a folder becomes an underscore, while the path given to
    // the text source keeps it. Entries in hotTableDownload must use the flat form or they will
    // not be found.
    EXPECT_EQ(TableDatabase::DownloadKey("RoleConfig"), "tables_RoleConfig.tab");
    EXPECT_EQ(TableDatabase::DownloadKey("sub/Name"), "tables_sub_Name.tab");
    texts["tables/sub/Name.tab"] = "Id\r\n1\r\n";
    EXPECT_TRUE(TableDatabase::Load<Item>("sub/Name"));
    EXPECT_EQ(reads["tables/sub/Name.tab"], 1);

    // Both sources know this table. The downloaded text wins and the packaged one is not even
    // requested.
    TableDatabase::hotTableDownload["tables_Hot.tab"] = "Id\tName\r\n1\tdownloaded\r\n";
    texts["tables/Hot.tab"] = "Id\tName\r\n1\tpackaged\r\n";
    LogCapture log;
    const auto hot = TableDatabase::Load<Item>("Hot");
    ASSERT_TRUE(hot);
    EXPECT_EQ(hot->GetSection(1)->Name, "downloaded");
    EXPECT_EQ(reads.count("tables/Hot.tab"), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "got tab from hotTableDownload tables_Hot.tab"));
}

// ReLoadFromMemory looks at the downloaded texts and rebuilds a cached table only if its text
// differs. Views handed out earlier keep the old table, so callers must call Load again to see new
// rows.
TEST_F(TableDatabaseTest, ReloadReplacesOnlyTablesWhoseDownloadedTextChanged) {
    TableDatabase::hotTableDownload["tables_Hot.tab"] = "Id\tName\r\n1\told\r\n";
    texts["tables/Other.tab"] = "Id\r\n1\r\n";
    const auto before = TableDatabase::Load<Item>("Hot");
    const auto other = TableDatabase::Load<Item>("Other");
    ASSERT_TRUE(before && other);

    LogCapture log;
    TableDatabase::ReLoadFromMemory();
    EXPECT_EQ(TableDatabase::Load<Item>("Hot")->table, before->table) << "same text: kept";
    // The single entry covers the Load just above as well: it was answered from the cache, or it
    // would have logged that it took a downloaded text.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "ReLoadFromMemory 1 ");

    const std::string changed = "Id\tName\r\n1\tnew\r\n";
    TableDatabase::hotTableDownload["tables_Hot.tab"] = changed;
    log.Clear();
    TableDatabase::ReLoadFromMemory();
    const auto after = TableDatabase::Load<Item>("Hot");
    // The old table is still held by its view, so a different address means a different table.
    EXPECT_NE(after->table, before->table);
    EXPECT_EQ(after->GetSection(1)->Name, "new");
    EXPECT_EQ(after->table->md5, TableDatabase::CalcMD5CRC(changed));
    EXPECT_EQ(before->GetSection(1)->Name, "old");
    // Other came from the text source and has no downloaded text, so the reload leaves it in the
    // cache.
    EXPECT_EQ(TableDatabase::Load<Item>("Other")->table, other->table);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "tables_Hot.tab Reload"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "count = 1"));
}

// Four threads load and unload one name at the same time, so a Load may find the table cached,
// being built or just dropped. In each case it must return all 200 rows, and an UnLoad on another
// thread must not take the table away from a view in use.
TEST_F(TableDatabaseTest, ConcurrentLoadsEachGetACompleteTable) {
    std::string text = "Id\tName\r\n";
    for (int i = 1; i <= 200; ++i) {
        text += std::to_string(i) + "\tn\r\n";
    }
    // Replaces the fixture's source, whose reads map is not guarded against use from several
    // threads. The text is captured by value and only copied from.
    TableDatabase::SetTextSource([text](const std::string&) { return std::optional(text); });
    std::atomic<int> complete = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                if (const auto items = TableDatabase::Load<Item>("Shared");
                    items && items->count() == 200) {
                    ++complete;
                }
                TableDatabase::UnLoad("Shared");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Four threads with 25 rounds each make 100 loads, and not one may fail or come back short.
    EXPECT_EQ(complete, 100);
}

// Cell and line ends inside rows: a cell ends only at a tab or a CR LF, whatever the field's
// kind, so a CR alone stays in the cell (where the general reader then trims it from numbers).
TEST(LoadByString, CellsEndOnlyAtTabsAndLineEnds) {
    struct Case {
        const char* what;
        const char* rows;  // after the header Id, Name, Weight, Costs, Open
        const char* expected;
        std::size_t errors;
    };
    // A row counts only once its CR LF is seen, so 7, z and a lone CR at the end are dropped
    // whole. A key cell holding just a CR is not empty, so its row is kept: the CR does not
    // convert, one error is logged and Id stays 0. An escaped tab or line feed in a number cell
    // becomes white space and is trimmed.
    const Case cases[] = {
        {"a CR alone in every kind of cell", "1\r\ta\rb\t0.5\r\t1,2\r\ttrue\r\r\n",
         "Id=1 Name=a\rb Weight=0.5 Costs=1,2 Open=true", 0},
        {"a CR alone before the line end", "2\tx\r\r\n", "Id=2 Name=x\r", 0},
        {"a row ending in a tab, and cells beyond the header", "3\t\r\n4\ty\t1\t2\tfalse\t9\t9\r\n",
         "Id=3 | Id=4 Name=y Weight=1 Costs=2", 0},
        {"escapes in number cells", "5\t\t1\\t\t1,2\\n\r\n", "Id=5 Weight=1 Costs=1,2", 0},
        {"an unfinished last line", "6\r\n7\tz\r", "Id=6", 0},
        {"tabs after the last line end", "8\r\n9\tz\t1", "Id=8", 0},
        {"a key cell holding a CR alone", "\r\r\n10\r\n", "Id=0 | Id=10", 1},
        {"number cells the direct readers leave to the general reader",
         "11\tn\t1e2\t[3]\r\n12\t\t-.5\t 4 , 5\r\n",
         "Id=11 Name=n Weight=100 Costs=3 | Id=12 Weight=-0.5 Costs=4,5", 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const std::string text = std::string("Id\tName\tWeight\tCosts\tOpen\r\n") + c.rows;
        const auto table = TableDatabase::LoadByString(TypeOf<Item>(), text, "Items", "");
        ASSERT_TRUE(table) << c.what;
        // Render leaves out initial values, so the false in row 4 does not show in the expected
        // text.
        EXPECT_EQ(Render(*table), c.expected) << c.what;
        EXPECT_EQ(log.Entries().size(), c.errors) << c.what;
    }
}

// Shows who keeps a record alive: a loaded one can be held after its table is gone, and one stored
// by SetSection is shared between the table and the caller.
TEST(LoadByString, RecordsOfALoadedTableOutliveItAndCodeMayStoreBesideThem) {
    auto table = TableDatabase::LoadByString(
        TypeOf<Item>(), std::string("Id\tName\r\n1\ta\r\n2\tb\r\n"), "Items", "");
    ASSERT_TRUE(table);
    const auto first = std::static_pointer_cast<Item>(table->GetSection(1));
    auto replacement = std::make_shared<Item>();
    replacement->Id = 2;
    replacement->Name = "code";
    table->SetSection(2, replacement);
    // The key given to SetSection decides the place, not the record's own Id. This record is
    // stored under 3 and still renders as Id=0. Replacing key 2 above keeps its position, so the
    // count rises only to 3.
    table->SetSection(3, std::make_shared<Item>());
    EXPECT_EQ(table->count(), 3);
    EXPECT_EQ(table->GetSection(2), replacement);
    EXPECT_EQ(Render(*table), "Id=1 Name=a | Id=2 Name=code | Id=0");

    // A weak pointer watches the record without holding it. The local pointer and the table are
    // then both released, so expiry shows that nothing else kept it.
    const std::weak_ptr<Item> stored = replacement;
    replacement.reset();
    table.reset();
    EXPECT_TRUE(stored.expired()) << "a record stored from code goes with its table";
    EXPECT_EQ(first->Name, "a") << "a loaded record lives on while it is held";
}

TEST_F(TableDatabaseTest, TheDigestIsOfTheTextEachTableWasBuiltFrom) {
    const std::string text = "Id\tName\r\n1\ta\r\n";
    const std::string digest = TableDatabase::CalcMD5CRC(text);
    EXPECT_EQ(TableDatabase::LoadByString(TypeOf<Item>(), std::string(text), "Items", "")->md5,
              digest);
    EXPECT_EQ(TableDatabase::LoadByString(TypeOf<Item>(), std::string(text), "Items", "GIVEN")->md5,
              "GIVEN");
    texts["tables/Items.tab"] = text;
    const auto loaded = TableDatabase::Load<Item>("Items");
    ASSERT_TRUE(loaded);

    // The first read works the digest out; readers on other threads all see the one value.
    std::vector<std::string> seen(4);
    std::vector<std::thread> readers;
    for (std::string& one : seen) {
        readers.emplace_back([&] { one = loaded->table->md5.str(); });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(seen, std::vector<std::string>(4, digest));
    EXPECT_TRUE(Table().md5.empty()) << "a table filled in code has no digest";
}

// The digest is taken over bytes, not characters: the last text is one character but three bytes
// in UTF-8, so hashing it in another encoding would give a different result.
TEST(TableDatabase, DigestIsUpperCaseMd5OfTheUtf8Bytes) {
    EXPECT_EQ(TableDatabase::CalcMD5CRC("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(TableDatabase::CalcMD5CRC(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(TableDatabase::CalcMD5CRC("中"), "AED1DFBC31703955E64806B799B67645");
}

// Nothing is trimmed. The text is enclosed unless its first character after white space is the
// opening sign, and its own white space is kept. The end is not looked at, so a=1} gets both signs
// and becomes {a=1}}.
TEST(TableDatabase, TrimSpaceEnclosesUnlessAlreadyOpened) {
    struct Case {
        const char* value;
        const char* open;
        const char* close;
        const char* expected;
    };
    const Case cases[] = {
        {"1,2", "[", "]", "[1,2]"}, {" [1]", "[", "]", " [1]"},   {"", "[", "]", "[]"},
        {"  ", "{", "}", "{  }"},   {"{a=1}", "{", "}", "{a=1}"}, {"a=1}", "{", "}", "{a=1}}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TableDatabase::trimSpace(c.value, c.open, c.close), c.expected) << c.value;
    }
}

// The byte order mark must be skipped for #c to count as a comment. The column without a name is
// dropped in both modes, and W__s only when the flag is true. Each kept cell is followed by a tab,
// and short rows are filled up to the kept columns. The last row is used although it has no CR LF.
TEST(TableDatabase, RemoveCommentCutsLinesToTheHeaderColumns) {
    const std::string text =
        "\xEF\xBB\xBF#c\r\nId\tName\t\tW__s\r\n\r\n1\ta\tz\t5\r\n2\tb\r\n3\tc\td\te\tf";
    LogCapture log;
    EXPECT_EQ(TableDatabase::RemoveComment(text, true),
              "Id\tName\t\r\n1\ta\t\r\n2\tb\t\r\n3\tc\t\r\n");
    // Checked before the second call adds to the log. The messages compare a row's cells with all
    // four header columns, including dropped ones: row 2 has 2 cells and row 3 has 5, yet both
    // stay in the result.
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "wrong line:2\tb 2!=4"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "wrong line:3\tc\td\te\tf 5!=4"));
    // Cells are picked by header position: in row 3, d falls under the nameless column and f lies
    // beyond the header, so 3, c and e remain.
    EXPECT_EQ(TableDatabase::RemoveComment(text, false),
              "Id\tName\tW__s\t\r\n1\ta\t5\t\r\n2\tb\t\t\r\n3\tc\te\t\r\n");
}

}  // namespace
