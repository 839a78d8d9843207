/*
 * Reads, writes and lists files, with two ways of reading. TryReadFile reads block by block and
 * answers none on failure; OpenReader and GetTextFromFile build on it and pass the bytes to
 * text_decoding. ReadAllBytes asks for the length first and throws instead. GetFileList walks
 * folders through ListInto, which calls itself for each subfolder.
 */
#include "resources/file_utility.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/log.h"
#include "engine/digest.h"

namespace {

// One byte array holds less than 2 GB, so larger files are refused rather than cut.
constexpr std::uint64_t kReadAllBytesLimit = 2ull * 1024 * 1024 * 1024;

// Lets unique_ptr close the file on every return and throw; unique_ptr does not call it for a null
// file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads until fread gives nothing more, without asking for the length first. An empty file gives
// an empty array, which callers can tell from none.
std::optional<std::vector<std::uint8_t>> TryReadFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[64 * 1024];
    std::size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file.get())) > 0) {
        bytes.insert(bytes.end(), block, block + read);
    }
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. The bytes
    // read before an error are dropped.
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return bytes;
}

void ListInto(const std::filesystem::path& folder, std::string_view extension,
              std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<std::filesystem::path> subfolders;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        engine::log::Warning(
            engine::Format("GetFileList cannot list {0}: {1}", folder.string(), ec.message()));
        return;
    }
    // A failing increment turns the iterator into the end iterator, so the loop stops and keeps
    // the names found so far.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        // is_directory follows links, so the link test has to come first. A link to a plain file
        // goes on to the extension test.
        if (it->is_symlink(kind) && it->is_directory(kind)) {
            continue;
        }
        if (it->is_directory(kind)) {
            subfolders.push_back(it->path());
            continue;
        }
        const std::string name = it->path().filename().string();
        // The size test keeps the subtraction from wrapping below zero. The comparison is
        // case-sensitive, and an empty extension matches every file.
        if (name.size() >= extension.size() &&
            std::string_view(name).substr(name.size() - extension.size()) == extension) {
            out.push_back(it->path().string());
        }
    }
    for (const auto& sub : subfolders) {
        ListInto(sub, extension, out);
    }
}

}  // namespace

std::unique_ptr<std::istream> FileUtility::OpenReader(const std::string& path,
                                                      std::optional<TextEncoding> encoding) {
    const auto bytes = TryReadFile(path);
    if (!bytes) {
        return nullptr;
    }
    const TextEncoding detected = text_decoding::Detect(*bytes);
    // A GBK answer from Detect means no mark decided the matter, so the caller's encoding applies,
    // or UTF-8 without one. Any other answer outranks the caller.
    const TextEncoding chosen =
        detected != TextEncoding::GBK ? detected : encoding.value_or(TextEncoding::UTF8);
    return std::make_unique<std::istringstream>(text_decoding::Decode(*bytes, chosen));
}

std::unique_ptr<std::ostream> FileUtility::OpenWriter(const std::string& path) {
    // Binary mode keeps the stream from translating line ends.
    auto writer = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!writer->is_open()) {
        return nullptr;
    }
    return writer;
}

std::vector<std::uint8_t> FileUtility::ReadAllBytes(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    std::error_code ec;
    // The length is asked for only when the file opened, so after a failed fopen errno still holds
    // the cause used below.
    const std::uint64_t length = file ? std::filesystem::file_size(path, ec) : 0;
    if (!file || ec) {
        const int error = ec ? ec.value() : errno;
        throw std::system_error(error, std::generic_category(), "cannot open " + path);
    }
    if (length >= kReadAllBytesLimit) {
        throw std::runtime_error("Reading more than 2GB with this call is not supported");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // Fails when the file became shorter after its length was taken. A length of 0 passes, as 0
    // bytes are wanted and 0 are read.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw std::runtime_error("Unexpected end of stream");
    }
    return bytes;
}

std::vector<std::string> FileUtility::GetFileList(const std::string& directory,
                                                  std::string_view extension) {
    std::vector<std::string> out;
    std::error_code ec;
    // A path that is missing or not a folder gives an empty list without a warning; ListInto warns
    // only about folders it cannot list.
    if (!std::filesystem::is_directory(directory, ec)) {
        return out;
    }
    ListInto(directory, extension, out);
    return out;
}

std::string FileUtility::GetTextFromFile(const std::string& fileName) {
    const auto bytes = TryReadFile(fileName);
    // A file that cannot be read and an empty file both give the empty text.
    return bytes ? text_decoding::DecodeResourceText(*bytes) : std::string();
}

std::string FileUtility::ComputeHash(std::string_view str) {
    return engine::md5::Hex(engine::md5::OfBytes(str), true, 4, 8);
}
