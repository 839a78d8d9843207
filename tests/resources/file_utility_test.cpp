// File helpers of the tools: whole-file reads and their limits, recursive listing, readers and
// writers, and decoded texts of files.
#include "resources/file_utility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"
#include "zip_fixture.h"

namespace {

using testing_support::NoisyBytes;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FileUtility, ReadAllBytesReadsWholeFilesAndRaisesOtherwise) {
    TempDir dir;
    const std::string bytes = NoisyBytes(70'000);
    WriteFile(dir.File("big.bin"), bytes);
    const auto read = FileUtility::ReadAllBytes(dir.File("big.bin"));
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);

    // A missing file raises the system error type, while the size limit below raises a plain
    // runtime error with a fixed text.
    EXPECT_THROW(FileUtility::ReadAllBytes(dir.File("missing")), std::system_error);

    // A sparse file of exactly 2 GB costs no disk space.
    WriteFile(dir.File("huge.bin"), "");
    // The ll suffix matters: 2 * 1024 * 1024 * 1024 is 2147483648, one more than a 32-bit int
    // holds. If the file did not grow it would stay empty and be read without complaint, so the
    // test stops here.
    ASSERT_EQ(truncate(dir.File("huge.bin").c_str(), 2ll * 1024 * 1024 * 1024), 0);
    // std::system_error is a runtime_error too and would land in the same handler; comparing the
    // message tells the size limit from a failed open.
    try {
        FileUtility::ReadAllBytes(dir.File("huge.bin"));
        ADD_FAILURE() << "a 2 GB file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Reading more than 2GB with this call is not supported");
    }
}

TEST(FileUtility, FileListGivesAFoldersOwnFilesBeforeItsSubfolders) {
    TempDir dir;
    const auto root = dir.Path();
    std::filesystem::create_directories(root / "sub" / "deeper");
    std::filesystem::create_directories(root / "other");
    for (const char* name :
         {"z.tab", "b.txt", "sub/c.tab", "sub/deeper/d.tab", "other/e.tab", "other/E.TAB"}) {
        WriteFile((root / name).string(), "x");
    }
    // The link leads back to the root. A listing that followed it would find the same files again
    // below sub/loop and break the count of four.
    std::filesystem::create_directory_symlink(root, root / "sub" / "loop");

    const auto files = FileUtility::GetFileList(dir.Str(), ".tab");
    // Four of the six files match: b.txt has another extension, and E.TAB differs in case.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], (root / "z.tab").string()) << "the folder's own file comes first";
    // Gives the position in the list, or 4 when the name is absent, so a result below 4 also
    // proves that the file was found. The order of sub and other is left open.
    auto at = [&](const char* name) {
        return std::find(files.begin(), files.end(), (root / name).string()) - files.begin();
    };
    EXPECT_LT(at("sub/c.tab"), at("sub/deeper/d.tab"));
    EXPECT_LT(at("other/e.tab"), 4);
    EXPECT_LT(at("sub/deeper/d.tab"), 4);

    EXPECT_TRUE(FileUtility::GetFileList(dir.File("missing"), ".tab").empty());
}

TEST(FileUtility, ReadersAndWritersRoundTripText) {
    TempDir dir;
    {
        // The inner scope destroys the writer, which flushes and closes the file before the reader
        // opens it.
        auto writer = FileUtility::OpenWriter(dir.File("notes.txt"));
        ASSERT_TRUE(writer);
        *writer << "first 你好\nsecond";
    }
    auto reader = FileUtility::OpenReader(dir.File("notes.txt"), std::nullopt);
    ASSERT_TRUE(reader);
    std::string line;
    ASSERT_TRUE(std::getline(*reader, line));
    EXPECT_EQ(line, "first 你好");
    ASSERT_TRUE(std::getline(*reader, line));
    EXPECT_EQ(line, "second");

    WriteFile(dir.File("gbk.txt"), "\xC4\xE3\xBA\xC3");
    reader = FileUtility::OpenReader(dir.File("gbk.txt"), TextEncoding::GBK);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(std::getline(*reader, line));
    EXPECT_EQ(line, "你好");
    // The literal is split because \xFE followed by A would be taken as one longer hex escape. The
    // length of 4 keeps the final zero byte, the high half of the UTF-16 letter.
    WriteFile(dir.File("utf16.txt"), std::string("\xFF\xFE"
                                                 "A\0",
                                                 4));
    reader = FileUtility::OpenReader(dir.File("utf16.txt"), TextEncoding::GBK);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(std::getline(*reader, line));
    EXPECT_EQ(line, "A") << "a byte-order mark decides before the given encoding";

    EXPECT_FALSE(FileUtility::OpenReader(dir.File("missing"), std::nullopt));
    // The writer does not create missing folders; it comes back empty instead of raising.
    EXPECT_FALSE(FileUtility::OpenWriter(dir.File("no/such/folder/x.txt")));
}

TEST(FileUtility, TextOfAFileIsDecodedByItsMark) {
    TempDir dir;
    // Only the three mark bytes go; the CR LF stays in the text.
    WriteFile(dir.File("table.tab"), "\xEF\xBB\xBFId\tName\r\n");
    EXPECT_EQ(FileUtility::GetTextFromFile(dir.File("table.tab")), "Id\tName\r\n");
    // Unlike ReadAllBytes, a missing file gives an empty text here and raises nothing.
    EXPECT_EQ(FileUtility::GetTextFromFile(dir.File("missing.tab")), "");
}

}  // namespace
