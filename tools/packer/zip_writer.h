// Zip writer over libzip: entries added in memory, written in one go to a temporary file that
// replaces the target only when its bytes differ, so an unchanged output keeps its time stamp
// and nothing downstream rebuilds. Entry times are fixed, so the same input gives the same
// bytes. An archive without entries is still written (an empty zip), so readers find a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace packer {

class ZipWriter {
public:
    // Stored entries are not compressed (pictures, sounds and fonts gain little from it).
    void Add(std::string name, std::vector<std::uint8_t> bytes, bool compress);
    void Add(std::string name, const std::string& text) {
        Add(std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()), true);
    }
    // Throws PackError on any failure to write.
    void WriteTo(const std::filesystem::path& target) const;

private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> bytes;
        bool compress;
    };
    std::vector<Entry> entries_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file,
                                        const std::string& display);

}  // namespace packer
