// Utility: number formatting with unit suffixes, big numbers and their stored form, the
// date-time conversion the reward box depends on, the weighted draw and the colour index.
#include "util/utility.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <map>
#include <optional>
#include <string>

#include "engine/random.h"
#include "engine/store.h"
#include "support/temp_dir.h"

namespace {

// Calls Utility's static helpers with literal inputs and compares the results with exact values,
// mostly row by row from tables whose failures name the input. The number tests build their large
// values with GetObjectBallNum, which gives the power of two for its argument. The tests that
// touch process-wide state set it up themselves: the store test opens a current store and closes
// it, the time tests swap TZ through TimeZoneScope, and the draw test seeds the generator first.
TEST(UtilityNumbers, UnitConverSionNumFormatsDecimalThousands) {
    struct Case {
        const char* number;
        const char* text;
    };
    // Digits past the second decimal are cut, not rounded: 12345.67 is 12.34567K and must read
    // 12.34K, where rounding would give 12.35K. Trailing zeros go, and below 1000 the whole
    // fraction goes, so 999.99 reads 999.
    const Case cases[] = {
        {"999", "999"},
        {"1000", "1K"},
        {"1500", "1.5K"},
        {"1050", "1.05K"},
        {"1234", "1.23K"},
        {"12345.67", "12.34K"},
        {"100000", "100K"},
        {"1234567", "1.23M"},
        {"999.99", "999"},
        {"1000000000000", "1T"},
        {"1200000000000000", "1.2aa"},
        {"1000000000000000000000000000000000000000000000000000000000000000000000", "1aS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::UnitConverSionNum(c.number), c.text) << c.number;
    }
}

TEST(UtilityNumbers, SwitchUnitFormatsPowersOf1024) {
    struct Case {
        std::int64_t number;
        const char* text;
    };
    // A unit is taken only from 8192 of the smaller one, not from 1024. So 1048576 stays 1024K,
    // while 8388608 is 8192K and becomes 8M.
    const Case cases[] = {
        {8191, "8191"}, {8192, "8K"}, {1048576, "1024K"}, {8388608, "8M"}, {-5000, "-5000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::SwitchUnit(BigInteger(c.number)), c.text) << c.number;
    }
    // 2^45 is 32 times 2^40, hence 32T. 2^53 is 8192T, which reaches the next step: 8 of the fifth
    // unit, written as 8 followed by 5.
    EXPECT_EQ(Utility::SwitchUnit(Utility::GetObjectBallNum(45)), "32T");
    // Past T the unit has no name and reads as its number.
    EXPECT_EQ(Utility::SwitchUnit(Utility::GetObjectBallNum(53)), "85");
}

TEST(UtilityNumbers, PowersOfTwoAndTheirLogarithm) {
    EXPECT_EQ(Utility::GetObjectBallNum(100).ToString(), "1267650600228229401496703205376");
    EXPECT_EQ(Utility::GetNum(Utility::GetObjectBallNum(100)), 100);
    EXPECT_EQ(Utility::GetNum(BigInteger(1023)), 9);
    EXPECT_EQ(Utility::GetNum(BigInteger(1)), 0);
    EXPECT_EQ(Utility::GetNum(BigInteger(-8)), 0);
    EXPECT_EQ(Utility::GetUntil(Utility::GetObjectBallNum(23)), 2);
    // Two divisions by 1024 that cut toward zero: -3000000 gives -2929, then -2. Rounding down
    // would end at -3. A divisor of 0 gives 0 instead of a division fault.
    EXPECT_EQ(Utility::GetMainNum(BigInteger(-3000000), 1024, 2), -2);
    EXPECT_EQ(Utility::GetMainNum(BigInteger(3000), -10, 1), -300);
    EXPECT_EQ(Utility::GetMainNum(BigInteger(3000), 0, 1), 0);
}

TEST(UtilityNumbers, BigNumbersKeepTheirValueInTheStore) {
    testing_support::TempDir dir;
    engine::Store& store = engine::Store::OpenCurrent(dir.Str());
    struct Case {
        BigInteger value;
        const char* stored;
    };
    // The bytes are two's complement, lowest first, in the shortest form that keeps the sign. 128
    // needs the extra 0 because a lone 128 byte reads back as -128; -129 is FF7F in hex, so 127
    // comes before 255.
    const Case cases[] = {
        {BigInteger(0), "[0]"},        {BigInteger(127), "[127]"},
        {BigInteger(128), "[128,0]"},  {BigInteger(-1), "[255]"},
        {BigInteger(-128), "[128]"},   {BigInteger(-129), "[127,255]"},
        {BigInteger(-256), "[0,255]"}, {BigInteger(INT64_MIN), "[0,0,0,0,0,0,0,128]"},
    };
    for (const Case& c : cases) {
        Utility::StoreSetBigInt("Big", c.value);
        EXPECT_EQ(store.GetText("Big"), c.stored) << c.value.ToString();
        EXPECT_EQ(Utility::StoreGetBigInt("Big"), c.value) << c.stored;
    }
    const BigInteger huge = Utility::GetObjectBallNum(200);
    Utility::StoreSetBigInt("Big", huge);
    EXPECT_EQ(Utility::StoreGetBigInt("Big"), huge);
    EXPECT_EQ(Utility::StoreGetBigInt("Missing"), BigInteger(0));
    store.SetText("Big", "");
    EXPECT_EQ(Utility::StoreGetBigInt("Big"), BigInteger(0));
    engine::Store::CloseCurrent();
}

TEST(UtilityNumbers, GetBallColorWrapsIntoOneToTwelve) {
    struct Case {
        int index, until, colour;
    };
    // The rows fit index - 10 * until, taken modulo 12 with 0 turned into 12: 25 and 1 give 15,
    // then 3. A negative index keeps its negative remainder, so -5 stays -5.
    const Case cases[] = {{1, 0, 1},  {12, 0, 12}, {13, 0, 1},  {24, 0, 12},
                          {25, 1, 3}, {0, 0, 12},  {-5, 0, -5}, {35, 3, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::GetBallColor(c.index, c.until), c.colour) << c.index << " " << c.until;
    }
}

// Runs the body in a fixed time zone, then restores the machine's.
class TimeZoneScope {
public:
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. The optional keeps an unset TZ apart from an empty one, so the destructor knows
    // whether to set or unset it.
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = getenv("TZ")) {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(UtilityTime, ConvertDateTimeIntCountsFromTheLocalEpoch) {
    using namespace std::chrono;
    TimeZoneScope zone("CST-8");  // UTC+8, no daylight saving
    const Utility::LocalTime epoch = Utility::ConvertIntDateTime(0);
    EXPECT_EQ(epoch.time_since_epoch(), duration_cast<Utility::Ticks>(hours(8)));
    EXPECT_EQ(Utility::ConvertDateTimeInt(epoch), 0);
    EXPECT_EQ(Utility::ConvertDateTimeInt(epoch + seconds(1)), 1);
    EXPECT_EQ(Utility::ConvertDateTimeInt(epoch + milliseconds(1999)), 1);
    EXPECT_EQ(Utility::ConvertDateTimeInt(epoch - milliseconds(1500)), -1);  // toward zero
    EXPECT_EQ(Utility::ConvertDateTimeInt(Utility::ConvertIntDateTime(1700000000.25)), 1700000000);
    const std::int64_t unixNow =
        duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(Utility::ConvertDateTimeInt(Utility::LocalNow())),
                static_cast<double>(unixNow), 2.0);
    EXPECT_EQ(Utility::GetTimeZoneHour(), 8);
    EXPECT_EQ(Utility::GetTimeZoneMinute(), 0);
}

TEST(UtilityTime, TimeZoneComponentsKeepTheOffsetsSign) {
    TimeZoneScope zone("NST+3:30");  // UTC-3:30
    // The offset of -210 minutes splits into -3 and -30. Both parts carry the sign, so hours * 60
    // + minutes gives the offset back.
    EXPECT_EQ(Utility::GetTimeZoneHour(), -3);
    EXPECT_EQ(Utility::GetTimeZoneMinute(), -30);
}

TEST(UtilityRandom, DrawsOnlyKeysWithWeightAndNeverTheExcludedOne) {
    engine::random::Seed(7);
    const std::map<int, int> table{{1, 5}, {2, 0}, {3, 5}, {4, 90}};
    std::map<int, int> drawn;
    for (int i = 0; i < 2000; ++i) {
        ++drawn[Utility::Random(table, 4)];
    }
    // The absent keys are tested with count, since operator[] would insert them. Without key 4 the
    // weights left are 5 and 5, so each key should come up about 1000 times in 2000 draws.
    EXPECT_EQ(drawn.count(2), 0u);
    EXPECT_EQ(drawn.count(4), 0u);
    EXPECT_GT(drawn[1], 800);
    EXPECT_GT(drawn[3], 800);
    EXPECT_EQ(Utility::Random({{4, 10}}, 4), 0);
    EXPECT_EQ(Utility::Random({}, 0), 0);
}

TEST(UtilityPlatform, ScreenshotsGoBesideTheAndroidFolderOrIntoTheDataFolder) {
    EXPECT_EQ(Utility::ScreenshotFolder("/storage/emulated/0/Android/data/game/files"),
              "/storage/emulated/0//Pictures/Screenshots");
    EXPECT_EQ(Utility::ScreenshotFolder("/home/p/.local/share/brickhop"),
              "/home/p/.local/share/brickhop/Pictures/Screenshots");
}

}  // namespace
