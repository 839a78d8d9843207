// The logical path of a run: its cells, where they lie, and where gaps may fall.
#include <gtest/gtest.h>

#include "engine/random.h"
#include "game/maps_mgr.h"

namespace {

TEST(PathGeneration, ANewRunHasCellsZeroToFortyWithASolidLeadAndSingleGaps) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        engine::random::Seed(seed);
        // A fresh manager for each seed, with no Init and no engine, shows that the cells come
        // from CreatCell and the random state alone.
        MapsMgr maps;
        maps.CreatCell();
        ASSERT_EQ(maps.Cells.size(), 41u) << "seed " << seed;
        EXPECT_EQ(maps.CellCount(), 40);
        int key = 0;
        for (const auto& [k, cell] : maps.Cells) {
            ASSERT_EQ(k, key++) << "keys run 0, 1, 2 ...";
            EXPECT_FLOAT_EQ(cell.X, MapsMgr::kSpacing * static_cast<float>(k));
            EXPECT_FLOAT_EQ(cell.Y, 0);
            if (k <= 5) {
                EXPECT_EQ(cell.Maptype, Maptype::One) << "seed " << seed << " cell " << k;
            }
            // Cell 0 has no cell before it, and at(-1) would throw.
            if (k > 0 && cell.Maptype == Maptype::None) {
                EXPECT_EQ(maps.Cells.at(k - 1).Maptype, Maptype::One)
                    << "two gaps together, seed " << seed << " cell " << k;
            }
        }
    }
}

TEST(PathGeneration, AfterASolidCellAGapComesTwoTimesInThree) {
    engine::random::Seed(77);
    int afterSolid = 0;
    int gaps = 0;
    for (int run = 0; run < 400; ++run) {
        MapsMgr maps;
        maps.CreatCell();
        // Each run offers 34 cells, 13,600 in all. About three fifths of them follow a solid cell,
        // since a gap is always followed by one, so the share rests on roughly 8,000 samples and
        // 0.02 is a wide enough margin.
        for (int k = 7; k <= 40; ++k) {
            if (maps.Cells.at(k - 1).Maptype == Maptype::One) {
                ++afterSolid;
                gaps += maps.Cells.at(k).Maptype == Maptype::None;
            }
        }
    }
    EXPECT_NEAR(static_cast<double>(gaps) / afterSolid, 2.0 / 3.0, 0.02);
}

}  // namespace
