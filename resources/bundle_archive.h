// BundleArchive: one packed bundle file (a zip archive in the folder of packed files) held open
// for reading its entries by name, whole, in blocks of 4096 bytes.
//
// Bad input never reaches the caller as anything but "no archive" or "no data", each with one
// logged error naming the bundle: a file that is missing or not a zip, an entry name that would
// reach outside the bundle ("..", absolute, a NUL), an entry that cannot be read whole (a
// truncated or corrupt archive, a wrong checksum). A missing entry is silent.
//
// Limits: main thread only (one libzip handle, not shared); an entry is read into memory whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

class BundleArchive {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Opens the zip at `file`; `name` is how messages call it. Null (logged) on failure.
    static std::unique_ptr<BundleArchive> Open(const std::string& file, std::string name);
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    const std::string& Name() const { return name_; }
    bool Has(std::string_view entry) const;
    // The entry's bytes; none when missing (silent) or unreadable (logged).
    std::optional<Bytes> Read(std::string_view entry) const;

private:
    BundleArchive(zip* archive, std::string name) : archive_(archive), name_(std::move(name)) {}

    zip* archive_;
    std::string name_;
};
