// TableDigest: the MD5 digest of the text a table was built from, as 32 upper-case hex digits
// (empty for a table filled in code). It reads like the text it stands for, so code compares
// and prints it as a string.
//
// A loaded table is asked for its digest only when a downloaded text may replace it, which in
// this game is never, while hashing the text costs about twice as much as finding its lines
// and cells. So the loader hands over the text itself and the digest is worked out on first
// read, once; the table keeps the text until then. Reading is thread-safe, as tables are shared
// through the table cache.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

class TableDigest {
public:
    TableDigest() = default;
    TableDigest(const TableDigest&) = delete;
    TableDigest& operator=(const TableDigest&) = delete;

    // The digest itself, as given.
    TableDigest& operator=(std::string digest);
    // The digest of `text`, worked out when first read.
    void DigestOnFirstRead(std::string text);

    // The digest: 32 upper-case hex digits, or empty when none was given.
    const std::string& str() const;
    operator const std::string&() const { return str(); }
    bool empty() const { return str().empty(); }

    // The MD5 digest of the bytes of `text` as 32 upper-case hex digits.
    static std::string Of(std::string_view text);

    friend bool operator==(const TableDigest& digest, std::string_view text) {
        return digest.str() == text;
    }
    friend std::ostream& operator<<(std::ostream& out, const TableDigest& digest) {
        return out << digest.str();
    }

private:
    mutable std::mutex mutex_;
    mutable bool pending_ = false;  // text_ still waits to be digested
    mutable std::string text_;
    mutable std::string digest_;
};
