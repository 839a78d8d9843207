// BigInteger: a signed integer of any size, for the large-number helpers of Utility (powers of
// two, 1024-based unit formatting, numbers kept in the store as byte arrays). It offers what
// those helpers need and no more: construction from a 64-bit integer, powers of two,
// comparison, division by a small divisor (truncating toward zero), the bit length, decimal
// text, and the two's complement byte form (least significant byte first, as short as the
// value allows).
//
// Limits: no addition or multiplication of two big values; division by zero is the caller's
// fault (checked with BH_ASSERT).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

class BigInteger {
public:
    BigInteger() = default;
    BigInteger(std::int64_t value);  // NOLINT: implicit, like the number it holds

    // 2 to the power `exponent` (exponent >= 0).
    static BigInteger Pow2(int exponent);
    // The value of a two's complement byte form, least significant byte first; 0 for none.
    static BigInteger FromByteArray(const std::vector<std::uint8_t>& bytes);

    bool IsZero() const { return magnitude_.empty(); }
    bool IsNegative() const { return negative_; }
    // Bits of the magnitude (0 for zero): floor(log2 |x|) + 1.
    std::int64_t BitLength() const;

    BigInteger Negated() const;
    // The quotient truncated toward zero, as integer division does.
    BigInteger DividedBy(std::uint32_t divisor) const;
    // Whether the value fits an int64 and, if so, that value.
    bool ToInt64(std::int64_t& out) const;

    std::string ToString() const;
    // Two's complement, least significant byte first, in the fewest bytes that keep the sign
    // (zero is one byte 0).
    std::vector<std::uint8_t> ToByteArray() const;

    friend bool operator==(const BigInteger&, const BigInteger&) = default;
    friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b);

private:
    void Trim();

    bool negative_ = false;
    std::vector<std::uint32_t> magnitude_;  // least significant word first, no leading zeros
};
