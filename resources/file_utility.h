// FileUtility: file reading, writing and listing for the game's tools, plus the decoded text of
// a file (the same rules as a text read from the application package) and the short digest of
// a text.
//
// Failures are answered with none or the empty text, except ReadAllBytes, which raises
// std::system_error for a file it cannot open and std::runtime_error for one of 2 GB or more or
// one that ends before its length.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "resources/text_decoding.h"

class FileUtility {
public:
    // A reader of the file's text as UTF-8, or none when it cannot be opened. The file is read
    // and decoded when opened (a byte-order mark decides first; otherwise `encoding`, and UTF-8
    // when none is given); others may go on reading and writing it meanwhile.
    static std::unique_ptr<std::istream> OpenReader(const std::string& path,
                                                    std::optional<TextEncoding> encoding);
    // A writer that creates the file or empties an existing one; UTF-8 without a mark, bytes
    // written as given. None when the file cannot be made.
    static std::unique_ptr<std::ostream> OpenWriter(const std::string& path);
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
    // Every file under `directory` whose name ends in `extension`: a folder's own files first,
    // in the order the file system lists them, then each subfolder in turn. Links to folders
    // are not followed (a link back up would never end). Empty when `directory` is missing.
    static std::vector<std::string> GetFileList(const std::string& directory,
                                                std::string_view extension);
    static std::string GetTextFromFile(const std::string& fileName);
    // Bytes 4 to 11 of the MD5 of the UTF-8 bytes of `str`, 16 upper-case hexadecimal digits.
    static std::string ComputeHash(std::string_view str);
};
