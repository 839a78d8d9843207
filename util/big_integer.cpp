/*
 * Holds a number as a sign and a magnitude in 32-bit words, and converts it to and from int64,
 * decimal text and two's complement bytes. Zero is the empty magnitude with a positive sign, and
 * the top word is never 0. The bit length, the ordering and the defaulted equality rely on that
 * single form, so code that may leave zero words on top ends with Trim. Sign handling stays apart
 * from the word loops, which work on magnitudes.
 */
#include "util/big_integer.h"

#include <algorithm>
#include <bit>

#include "engine/assert.h"

BigInteger::BigInteger(std::int64_t value) {
    negative_ = value < 0;
    // The magnitude of INT64_MIN does not fit an int64; unsigned negation handles it.
    std::uint64_t magnitude =
        negative_ ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    // Zero pushes no word, which gives its empty form; 2^32 + 5 becomes the words {5, 1}.
    while (magnitude != 0) {
        magnitude_.push_back(static_cast<std::uint32_t>(magnitude));
        magnitude >>= 32;
    }
}

BigInteger BigInteger::Pow2(int exponent) {
    BH_ASSERT(exponent >= 0, "Pow2 of a negative exponent");
    BigInteger result;
    // The set bit lands in the last word, so no Trim is needed: exponent 35 gives two words, {0,
    // 8}.
    result.magnitude_.assign(static_cast<std::size_t>(exponent / 32) + 1, 0);
    result.magnitude_.back() = 1u << (exponent % 32);
    return result;
}

void BigInteger::Trim() {
    while (!magnitude_.empty() && magnitude_.back() == 0) {
        magnitude_.pop_back();
    }
    // Without this, -1 divided by 2 would leave a negative zero that compares unequal to 0.
    if (magnitude_.empty()) {
        negative_ = false;
    }
}

std::int64_t BigInteger::BitLength() const {
    if (magnitude_.empty()) {
        return 0;
    }
    // Words below the top count in full: 2^32 is {0, 1}, so 32 + 1 = 33 bits.
    return static_cast<std::int64_t>(magnitude_.size() - 1) * 32 +
           std::bit_width(magnitude_.back());
}

BigInteger BigInteger::Negated() const {
    BigInteger result = *this;
    // Zero must not gain a sign.
    result.negative_ = !magnitude_.empty() && !negative_;
    return result;
}

BigInteger BigInteger::DividedBy(std::uint32_t divisor) const {
    BH_ASSERT(divisor != 0, "BigInteger division by zero");
    BigInteger quotient;
    quotient.negative_ = negative_;
    quotient.magnitude_.resize(magnitude_.size());
    std::uint64_t remainder = 0;
    // Long division from the top word down. The remainder stays below the divisor, so `current`
    // fits 64 bits and each quotient word fits 32. For 2^32 / 3 the top word gives 0 remainder 1,
    // then 2^32 / 3 gives 1431655765, and Trim drops the top 0.
    for (std::size_t i = magnitude_.size(); i-- > 0;) {
        const std::uint64_t current = (remainder << 32) | magnitude_[i];
        quotient.magnitude_[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    quotient.Trim();
    return quotient;
}

bool BigInteger::ToInt64(std::int64_t& out) const {
    if (magnitude_.size() > 2) {
        return false;
    }
    std::uint64_t magnitude = 0;
    for (std::size_t i = magnitude_.size(); i-- > 0;) {
        magnitude = (magnitude << 32) | magnitude_[i];
    }
    // The negative side reaches one further: magnitude 2^63 fits only with a minus sign. `out` is
    // written only after this check.
    const std::uint64_t limit = negative_ ? (std::uint64_t{1} << 63) : INT64_MAX;
    if (magnitude > limit) {
        return false;
    }
    out = negative_ ? static_cast<std::int64_t>(~magnitude + 1)
                    : static_cast<std::int64_t>(magnitude);
    return true;
}

std::string BigInteger::ToString() const {
    if (magnitude_.empty()) {
        return "0";
    }
    // Nine decimal digits at a time, least significant group first.
    constexpr std::uint32_t kGroup = 1000000000;
    std::vector<std::uint32_t> groups;
    BigInteger rest = *this;
    rest.negative_ = false;
    while (!rest.IsZero()) {
        const BigInteger next = rest.DividedBy(kGroup);
        // DividedBy discards its remainder, so the same pass is repeated here to get the group's
        // digits.
        std::uint64_t remainder = 0;
        for (std::size_t i = rest.magnitude_.size(); i-- > 0;) {
            remainder = ((remainder << 32) | rest.magnitude_[i]) % kGroup;
        }
        groups.push_back(static_cast<std::uint32_t>(remainder));
        rest = next;
    }
    std::string text = negative_ ? "-" : "";
    text += std::to_string(groups.back());
    // Groups below the top one need their leading zeros: 1000000005 splits into {5, 1} and reads
    // "1" then "000000005".
    for (std::size_t i = groups.size() - 1; i-- > 0;) {
        const std::string digits = std::to_string(groups[i]);
        text.append(9 - digits.size(), '0').append(digits);
    }
    return text;
}

std::vector<std::uint8_t> BigInteger::ToByteArray() const {
    // The magnitude's bytes with one spare byte, so the sign bit has room.
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : magnitude_) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    bytes.push_back(0);
    // Two's complement: invert every byte and add 1, carrying upward from the lowest byte.
    if (negative_) {
        unsigned carry = 1;
        for (std::uint8_t& byte : bytes) {
            const unsigned sum = static_cast<std::uint8_t>(~byte) + carry;
            byte = static_cast<std::uint8_t>(sum);
            carry = sum >> 8;
        }
    }
    // Drop top bytes that only repeat the sign of the byte below them.
    const std::uint8_t filler = negative_ ? 0xFF : 0x00;
    // The byte below must already show the sign: 128 keeps 80 00, since 80 alone would read as
    // -128, while -128 shrinks to 80. The size test keeps one byte for zero.
    while (bytes.size() > 1 && bytes.back() == filler &&
           ((bytes[bytes.size() - 2] & 0x80) != 0) == negative_) {
        bytes.pop_back();
    }
    return bytes;
}

BigInteger BigInteger::FromByteArray(const std::vector<std::uint8_t>& bytes) {
    BigInteger result;
    if (bytes.empty()) {
        return result;
    }
    std::vector<std::uint8_t> magnitude = bytes;
    result.negative_ = (bytes.back() & 0x80) != 0;
    // Undoes the two's complement to get the magnitude: the single byte 80 inverts to 7F, plus 1
    // is 80, so the value is -128.
    if (result.negative_) {
        unsigned carry = 1;
        for (std::uint8_t& byte : magnitude) {
            const unsigned sum = static_cast<std::uint8_t>(~byte) + carry;
            byte = static_cast<std::uint8_t>(sum);
            carry = sum >> 8;
        }
    }
    // Rounds up to whole words, so 5 bytes take 2; Trim then removes zero words that sign padding
    // left on top.
    result.magnitude_.assign((magnitude.size() + 3) / 4, 0);
    for (std::size_t i = 0; i < magnitude.size(); ++i) {
        result.magnitude_[i / 4] |= static_cast<std::uint32_t>(magnitude[i]) << (8 * (i % 4));
    }
    result.Trim();
    return result;
}

std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
    if (a.negative_ != b.negative_) {
        return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    std::strong_ordering magnitude = std::strong_ordering::equal;
    // More words means a larger magnitude only because the top word is never 0.
    if (a.magnitude_.size() != b.magnitude_.size()) {
        magnitude = a.magnitude_.size() <=> b.magnitude_.size();
    } else {
        for (std::size_t i = a.magnitude_.size(); i-- > 0;) {
            if (a.magnitude_[i] != b.magnitude_[i]) {
                magnitude = a.magnitude_[i] <=> b.magnitude_[i];
                break;
            }
        }
    }
    // Among negatives the larger magnitude is the smaller number: 5 > 3, so -5 < -3.
    if (a.negative_ && magnitude != std::strong_ordering::equal) {
        return magnitude == std::strong_ordering::less ? std::strong_ordering::greater
                                                       : std::strong_ordering::less;
    }
    return magnitude;
}
