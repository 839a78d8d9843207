// Utility: large-number formatting and numbers kept in the store.
#include <algorithm>
#include <climits>

#include "engine/log.h"
#include "util/stored_json.h"
#include "util/utility.h"

std::string Utility::NumUnitTypeName(int value) {
    constexpr const char* kFirst[] = {"N", "K", "M", "B", "T"};
    constexpr int kFirstLetters = 5;
    constexpr int kLast = 30;  // az
    constexpr int kCapitalS = 23;
    if (value >= 0 && value < kFirstLetters) {
        return kFirst[value];
    }
    if (value == kCapitalS) {
        return "aS";
    }
    // Values 0 to 4 have returned above, so the second letter counts from 5: 5 gives "aa", 6 gives
    // "ab" and 30 gives "az".
    if (value > 0 && value <= kLast) {
        return std::string{'a', static_cast<char>('a' + (value - kFirstLetters))};
    }
    // A value beyond the suffixes reads as its number, as an unnamed enumeration value does.
    return std::to_string(value);
}

std::string Utility::UnitName(int value) {
    constexpr const char* kNames[] = {"None", "K", "M", "B", "T"};
    if (value >= 0 && value < static_cast<int>(std::size(kNames))) {
        return kNames[value];
    }
    return std::to_string(value);
}

std::string Utility::UnitConverSionNum(std::string_view strNum) {
    std::string text(strNum);
    if (const std::size_t dot = text.rfind('.'); dot != std::string::npos) {
        text.resize(dot);
    }
    const int length = static_cast<int>(text.size());
    // Counts the thousands groups behind the leading one to three digits. A length divisible by
    // three keeps a full group in front: 6 digits give 2 - 1 = 1, 7 digits give 2. Three digits or
    // fewer, empty text included, give 0 or less and get no suffix.
    const int groups = length / 3 - (length % 3 == 0 ? 1 : 0);
    if (groups <= 0) {
        return text;
    }
    const int lead = length % 3 == 0 ? 3 : length % 3;
    const std::string head = text.substr(0, static_cast<std::size_t>(lead));
    // With groups at least 1, three or more characters follow the lead, so both indexes into next
    // below are valid.
    const std::string next = text.substr(static_cast<std::size_t>(lead), 2);
    std::string fraction;
    if (next == "00") {
        fraction = "";
    } else if (next[0] != '0' && next[1] == '0') {
        // Drops only a trailing zero: "1500" has next "50" and gives "1.5K", while "1050" keeps
        // "05". Further digits are cut, not rounded, so "1999" gives "1.99K".
        fraction = next.substr(0, 1);
    } else {
        fraction = next;
    }
    std::string result = head;
    if (!fraction.empty()) {
        result.append(".").append(fraction);
    }
    return result + NumUnitTypeName(groups);
}

BigInteger Utility::GetObjectBallNum(int n) {
    if (n < 0) {
        engine::log::Error("GetObjectBallNum: the exponent must not be negative");
        return BigInteger();
    }
    return BigInteger::Pow2(n);
}

int Utility::GetNum(const BigInteger& x) {
    if (x <= BigInteger(1)) {
        return 0;
    }
    return static_cast<int>(x.BitLength() - 1);
}

int Utility::GetUntil(const BigInteger& x) {
    // Adding 7 before dividing by 10 moves to the next unit once the quotient reaches 8: a
    // quotient of 7 gives (2 + 7) / 10 = 0, 8 gives (3 + 7) / 10 = 1.
    return (GetNum(x.DividedBy(1024)) + 7) / 10;
}

int Utility::GetMainNum(const BigInteger& x, int divisor, int n) {
    if (divisor == 0) {
        engine::log::Error("GetMainNum: division by zero");
        return 0;
    }
    BigInteger value = x;
    // Widened to 64 bits before negating, because -INT_MIN does not fit in an int.
    const std::uint32_t magnitude =
        divisor < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(divisor))
                    : static_cast<std::uint32_t>(divisor);
    for (int i = 0; i < n && !value.IsZero(); ++i) {
        value = value.DividedBy(magnitude);
        // The magnitude has lost the divisor's sign, so each step puts it back.
        if (divisor < 0) {
            value = value.Negated();
        }
    }
    std::int64_t result = 0;
    // Too large even for 64 bits: the sign alone picks the bound.
    if (!value.ToInt64(result)) {
        return value.IsNegative() ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(std::clamp<std::int64_t>(result, INT_MIN, INT_MAX));
}

std::string Utility::SwitchUnit(const BigInteger& x) {
    const BigInteger quotient = x.DividedBy(1024);
    const int u = (GetNum(quotient) + 7) / 10;
    const int main = GetMainNum(x, 1024, u);
    const std::string suffix = u == 0 ? "" : UnitName(u);
    if (quotient >= BigInteger(8)) {
        return std::to_string(main) + suffix;
    }
    return x.ToString();
}

int Utility::GetBallColor(int index, int until) {
    constexpr int kColours = 12;
    int i = index > kColours ? index - until * 10 : index;
    // Remainder 0 stands for colour 12, so index 12 stays 12; index 13 with until 1 gives 13 - 10
    // = 3.
    i %= kColours;
    return i == 0 ? kColours : i;
}

void Utility::StoreSetBigInt(std::string_view key, const BigInteger& value) {
    stored_json::Write(key, value.ToByteArray());
}

BigInteger Utility::StoreGetBigInt(std::string_view key) {
    engine::Store& store = engine::Store::Current();
    if (!store.HasKey(key) || store.GetText(key).empty()) {
        return BigInteger();
    }
    std::vector<std::uint8_t> bytes;
    stored_json::Read(key, bytes);
    return BigInteger::FromByteArray(bytes);
}
