// The store a loaded table makes its records in, and the line count that sizes it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "data/table_text.h"
#include "data/type_of.h"

namespace {

// Counts how many of its kind are alive, so a store that leaks or destroys twice shows.
struct Counted {
    static inline int alive = 0;
    int value = 0;
    Counted() { ++alive; }
    Counted(const Counted&) = delete;
    ~Counted() { --alive; }
};

// The loader's count of lines is an upper bound, but the store must hold more rows than it was
// sized for without moving any record: tables hand out references into it.
TEST(RowStore, RowsBeyondTheExpectedCountGoToNewBlocksAndNothingMoves) {
    {
        type_of_detail::RowBlocks<Counted> rows(3);
        std::vector<Counted*> made;
        for (int i = 0; i < 100; ++i) {
            Counted& record = rows.Add();
            record.value = i;
            made.push_back(&record);
        }
        EXPECT_EQ(Counted::alive, 100);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(made[static_cast<std::size_t>(i)]->value, i);
        }
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(TableText, CountFindsEveryByteWhateverTheLengthAndDensity) {
    struct Case {
        std::string text;
        std::size_t lines;
    };
    const std::string dense(16 * 300 + 5, '\n');  // more matches than one round of lanes holds
    std::string sparse;
    for (int row = 0; row < 1000; ++row) {
        sparse += std::to_string(row) + "\t0.5\tname\r\n";
    }
    const Case cases[] = {
        {"", 0},
        {"\n", 1},
        {"abc", 0},
        {"a\nb\r\nc\n", 3},
        {std::string(15, '\n'), 15},
        {std::string(16, '\n'), 16},
        {std::string(17, 'x') + "\n", 1},
        {dense, dense.size()},
        {sparse, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table_text::Count(c.text, '\n'), c.lines) << c.text.size() << " bytes";
    }
}

}  // namespace
