// Raw files of the application package: entry names, whole reads across blocks, decoded texts,
// silent misses, refused paths, damaged packages that fail one read and nothing more, and
// entries that would inflate far beyond what they declare.
#include "resources/package_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "resources/bundle_archive.h"
#include "resources/path_utility.h"
#include "resources/zip_entry.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing_support::NoisyBytes;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriteZip;
using testing_support::ZipEntry;

// A path with one folder, so that its entry name below shows how the slash is treated.
const std::string kRoleConfig = "tables/RoleConfig.tab";
// The flat form of kRoleConfig: the slash turns into an underscore, and the result stands between
// "assets/" and ".assetbundle". Written out by hand, so the first test can hold EntryName to it.
const std::string kRoleEntry = "assets/tables_RoleConfig.tab.assetbundle";
// Starts with the three-byte UTF-8 mark. A raw read must return those bytes and a text read must
// drop them, which the first test checks side by side.
const std::string kRoleText = "\xEF\xBB\xBFId\tName\r\n1\t小明\r\n";

std::string AsText(const std::optional<PackageReader::Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// Points the configured package path into a temporary folder but writes no file there. Each test
// has to write its own package before it expects a read to succeed.
class PackageReaderTest : public testing::Test {
protected:
    void SetUp() override {
        package_ = dir_.File("brickhop.zip");
        // The one-argument reads take no package path, so they depend on this call having been
        // made first.
        PathUtility::Configure(package_, dir_.File("streamingassets"), dir_.File("data"));
    }

    TempDir dir_;
    std::string package_;
};

TEST_F(PackageReaderTest, ReadsTheEntryOfAResourcePathAnewEachTime) {
    EXPECT_EQ(PackageReader::EntryName(kRoleConfig), kRoleEntry);
    EXPECT_EQ(PackageReader::EntryName("ui\\My View.txt"), "assets/ui_MyView.txt.assetbundle");

    WriteZip(package_, {{kRoleEntry, kRoleText}, {"assets/other.assetbundle", "x"}});
    EXPECT_EQ(AsText(PackageReader::GetResourceData(kRoleConfig)), kRoleText);
    EXPECT_EQ(PackageReader::GetResourceText(kRoleConfig), "Id\tName\r\n1\t小明\r\n");

    // Overwrites the file at the same path within one test. If the reader kept an open archive or
    // earlier bytes, the next read would still return kRoleText.
    WriteZip(package_, {{kRoleEntry, "rebuilt"}});
    EXPECT_EQ(PackageReader::GetResourceText(kRoleConfig), "rebuilt")
        << "a rebuilt package is read, not a kept copy";
    // The two-argument form names the package itself instead of using the configured one; here
    // both are the same file.
    EXPECT_EQ(AsText(PackageReader::GetResourceData(package_, kRoleConfig)), "rebuilt");
}

TEST_F(PackageReaderTest, AMissingEntryGivesNothingAndSaysNothing) {
    WriteZip(package_, {{kRoleEntry, kRoleText}});
    // Created after the package is written, so it records what the reads below log and nothing
    // from the setup.
    LogCapture log;
    EXPECT_FALSE(PackageReader::GetResourceData("tables/Missing.tab"));
    EXPECT_EQ(PackageReader::GetResourceText("tables/Missing.tab"), "");
    EXPECT_FALSE(PackageReader::GetResourceData("tables/roleconfig.tab")) << "names are exact";
    EXPECT_FALSE(PackageReader::GetResourceData("")) << "the empty path names no entry";
    // Covers all the reads above: a miss is an ordinary answer here, unlike the refused and
    // damaged cases further down, which log errors.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PackageReaderTest, EntriesAreReadWholeAcrossBlocks) {
    std::vector<ZipEntry> entries;
    // The sizes sit at and around 4096, where a block loop could drop or repeat a byte, with 0 and
    // 1 as the smallest cases. 100,000 needs many rounds: 24 times 4096 is 98,304, which leaves a
    // last part of 1,696 bytes.
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 100'000u}) {
        for (bool stored : {false, true}) {
            // The last letter keeps the two variants of one size apart: 4096 gives "4096d" for the
            // deflated entry and "4096s" for the stored one.
            const std::string name = std::to_string(size) + (stored ? "s" : "d");
            entries.push_back(
                {PackageReader::EntryName("blobs/" + name), NoisyBytes(size, size), stored});
        }
    }
    WriteZip(package_, entries);
    for (const ZipEntry& entry : entries) {
        // Gets the resource path back from the entry name by cutting the 13 characters of
        // "assets/blobs_" and the 12 of ".assetbundle". For "assets/blobs_4096d.assetbundle", 30
        // characters long, that leaves the 5 of "4096d", so the path is "blobs/4096d".
        const std::string resource =
            "blobs/" + entry.name.substr(std::string("assets/blobs_").size(),
                                         entry.name.size() - std::string("assets/blobs_").size() -
                                             std::string(".assetbundle").size());
        const auto bytes = PackageReader::GetResourceData(resource);
        // Stops the test on a miss, because the next line dereferences the optional.
        ASSERT_TRUE(bytes) << resource;
        EXPECT_EQ(bytes->size(), entry.bytes.size()) << resource;
        // Compared inside EXPECT_TRUE so that a mismatch prints the resource name and not up to
        // 100,000 bytes of noise twice.
        EXPECT_TRUE(AsText(bytes) == entry.bytes) << resource;
    }
}

TEST_F(PackageReaderTest, TextsAreDecodedByTheirMark) {
    // The same two characters in three encodings. The UTF-8 and UTF-16 entries start with their
    // marks, and the UTF-16 one is little-endian. The GBK entry has no mark, and its bytes are not
    // valid UTF-8.
    WriteZip(package_, {
                           {PackageReader::EntryName("t/utf8.tab"), "\xEF\xBB\xBF名字"},
                           {PackageReader::EntryName("t/utf16.tab"),
                            std::string("\xFF\xFE\x0D\x54\x57\x5B", 6)},
                           {PackageReader::EntryName("t/gbk.tab"), "\xC3\xFB\xD7\xD6"},
                           {PackageReader::EntryName("t/empty.tab"), ""},
                       });
    EXPECT_EQ(PackageReader::GetResourceText("t/utf8.tab"), "名字");
    EXPECT_EQ(PackageReader::GetResourceText("t/utf16.tab"), "名字");
    EXPECT_EQ(PackageReader::GetResourceText("t/gbk.tab"), "名字");
    // An empty text and a missing entry both give "" here, so a caller who must tell them apart
    // needs GetResourceData, as the next line shows.
    EXPECT_EQ(PackageReader::GetResourceText("t/empty.tab"), "");
    EXPECT_TRUE(PackageReader::GetResourceData("t/empty.tab")) << "an empty entry is data";
}

TEST_F(PackageReaderTest, PathsThatReachOutsideThePackageAreRefused) {
    // Covers parent steps with either slash, a parent step hidden behind a folder, absolute paths
    // and a drive letter. The last path has a NUL inside, so it is built with its length of 9;
    // without the length the string would end after the two dots.
    const std::vector<std::string> unsafe = {
        "../secret.tab", "..\\secret.tab", "tables/../../secret.tab",    "/etc/passwd",
        "\\etc\\passwd", "C:\\secret.tab", std::string("..\0/x.tab", 9),
    };
    // Every refused path has an entry under its flat name, so a refusal cannot pass for a miss.
    std::vector<ZipEntry> entries;
    for (const std::string& path : unsafe) {
        entries.push_back({PackageReader::EntryName(path), "secret"});
    }
    // Two dots inside a longer folder name are not a parent step. This entry keeps the check from
    // becoming a plain search for "..".
    entries.push_back({PackageReader::EntryName("odd..name/x.tab"), "fine"});
    WriteZip(package_, entries);

    for (const std::string& path : unsafe) {
        // A new capture for each path, so that the count below starts from zero.
        LogCapture log;
        EXPECT_FALSE(PackageReader::GetResourceData(path)) << path;
        EXPECT_EQ(PackageReader::GetResourceText(path), "") << path;
        // One error from each of the two reads above. It is an ASSERT because the next line
        // indexes the entries.
        ASSERT_EQ(log.CountOf(LogLevel::Error), 2u) << path;
        EXPECT_NE(log.Entries()[0].message.find("reach outside"), std::string::npos);
    }
    EXPECT_EQ(PackageReader::GetResourceText("odd..name/x.tab"), "fine");
}

TEST_F(PackageReaderTest, ADamagedPackageFailsThatReadAndTheNextGoodOneWorks) {
    const std::string good = dir_.File("good.zip");
    const std::string text = NoisyBytes(20'000);
    // Both entries hold the same bytes, the first deflated and the second stored, so one expected
    // text serves whichever resource a case reads.
    WriteZip(good, {{kRoleEntry, text}, {"assets/stored.assetbundle", text, true}});
    const std::string bytes = ReadFile(good);

    // Where the deflated entry's data starts: after its local header, name and extra field.
    auto u16 = [&](std::size_t at) {
        // Zip numbers are little-endian. The cast to an unsigned byte comes first because a plain
        // char of 0x80 or more may be negative and would spread its sign over the upper bits.
        return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8;
    };
    // A local header has 30 fixed bytes, with the name length at offset 26 and the extra field
    // length at 28. kRoleEntry has 40 characters, so without an extra field the data would start
    // at 70.
    const std::size_t dataStart = 30 + u16(26) + u16(28);
    std::string flipped = bytes;
    // XOR with a nonzero value is sure to change the byte, and the length stays the same. The
    // directory at the end still fits, so the fault shows only when the entry's data is read.
    flipped[dataStart + 1000] = static_cast<char>(flipped[dataStart + 1000] ^ 0x5A);
    std::string gap = bytes;
    // Unlike the flip, this moves what follows 500 bytes forward, so the offsets recorded in the
    // archive no longer match.
    gap.erase(dataStart + 1000, 500);
    // The stored entry follows the first one; damage one byte of its data.
    const std::size_t second = bytes.find("PK\x03\x04", dataStart);
    // The search started past the first header, so a hit is the stored entry's own header. Without
    // one, the offsets below would be meaningless.
    ASSERT_NE(second, std::string::npos);
    std::string storedFlip = bytes;
    const std::size_t storedData = second + 30 + u16(second + 26) + u16(second + 28);
    // Stored data is not inflated, so no decoder can stumble over one changed bit; it takes the
    // entry's checksum to notice it.
    storedFlip[storedData + 5000] = static_cast<char>(storedFlip[storedData + 5000] ^ 0x01);

    struct Case {
        const char* what;
        std::string resource;
        std::optional<std::string> contents;  // none: no package file at all
    };
    // The cases go from no file at all, through files that cannot be opened as a zip, to archives
    // where just the entry's data is wrong. The caller must see the same result for each.
    const std::vector<Case> cases = {
        {"no package", kRoleConfig, std::nullopt},
        {"empty file", kRoleConfig, ""},
        {"not a zip", kRoleConfig, "Id\tName\r\n"},
        {"cut in half", kRoleConfig, bytes.substr(0, bytes.size() / 2)},
        {"cut before the last byte", kRoleConfig, bytes.substr(0, bytes.size() - 1)},
        {"deflated data changed", kRoleConfig, flipped},
        {"bytes missing from the middle", kRoleConfig, gap},
        {"stored data changed", "stored", storedFlip},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, so that "no package" really has none. Removing a
        // file that does not exist is not an error.
        std::filesystem::remove(package_);
        if (c.contents) {
            WriteFile(package_, *c.contents);
        }
        // The log line names the resource in its flat form, not as the caller wrote it.
        const std::string unique = PathUtility::GetUniquePath(c.resource);
        LogCapture log;
        EXPECT_FALSE(PackageReader::GetResourceData(c.resource)) << c.what;
        // Checked before the text read further down, which is a read of its own.
        EXPECT_EQ(log.CountOf(LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE(
            log.Contains(LogLevel::Info, "error!!!!!!!!!GetResourceData the resource is " + unique))
            << c.what;
        EXPECT_EQ(PackageReader::GetResourceText(c.resource), "") << c.what;

        // Reads from the intact archive right after the failure, by the two-argument form, to show
        // that a failed read leaves nothing behind that disturbs the next.
        EXPECT_EQ(AsText(PackageReader::GetResourceData(good, c.resource)), text)
            << c.what << ": a good package still reads";
    }
}

// Sets the uncompressed size the first entry declares, in its local header and in the central
// directory, as a damaged or hostile archive would.
std::string WithDeclaredSize(std::string zip, std::uint32_t size) {
    // Writes the size as four little-endian bytes: 100 becomes 64 00 00 00 in hex. The shift binds
    // tighter than the mask, so each round takes one byte.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            zip[at + i] = static_cast<char>(size >> (8 * i) & 0xFF);
        }
    };
    // Offset 22 is the size field of a local header that starts at byte 0, so this works for the
    // first entry of an archive with nothing in front of it.
    put(22);
    const std::size_t central = zip.find("PK\x01\x02");
    EXPECT_NE(central, std::string::npos);
    // The same field lies 24 bytes into a central directory record. Both copies are changed so
    // that they agree with each other.
    put(central + 24);
    return zip;
}

TEST_F(PackageReaderTest, EntriesThatInflateBeyondWhatTheyDeclareAreRefusedEarly) {
    // 32 MiB of zeros deflate to about 32 KiB: a small file that inflates to much more.
    const std::string good = dir_.File("bomb.zip");
    // 32 MiB is below the cap of 67,108,864 bytes quoted in the cases, so the unchanged entry can
    // still be read whole at the end.
    WriteZip(good, {{kRoleEntry, std::string(32u << 20, '\0')}});
    const std::string bytes = ReadFile(good);
    // Confirms that the file really is small, without which the cases would not show a large
    // expansion.
    ASSERT_LT(bytes.size(), 64'000u);

    struct Case {
        const char* what;
        std::uint32_t declared;
        std::string cause;
    };
    // The first two claims are under the cap, so the excess can be noticed only while inflating.
    // The third, 1,073,741,824 bytes, is over the cap and is refused for the number it declares.
    const Case cases[] = {
        {"claims 100 bytes", 100, "the entry inflates beyond its declared 100 bytes"},
        {"claims one block", 4096, "the entry inflates beyond its declared 4096 bytes"},
        {"claims 1 GiB", 1u << 30,
         "the entry declares 1073741824 bytes, more than the 67108864 an entry may hold"},
    };
    for (const Case& c : cases) {
        WriteFile(package_, WithDeclaredSize(bytes, c.declared));
        {
            // This capture ends with the inner block, so the bundle's error below is counted
            // separately.
            LogCapture log;
            EXPECT_FALSE(PackageReader::GetResourceData(kRoleConfig)) << c.what;
            ASSERT_EQ(log.CountOf(LogLevel::Error), 1u) << c.what;
            EXPECT_NE(log.Entries().front().message.find(c.cause), std::string::npos)
                << c.what << ": " << log.Entries().front().message;
        }
        // A bundle's reader is held to the same caps.
        LogCapture log;
        // Opening still succeeds: a wrong size does not matter until the entry itself is read.
        auto bundle = BundleArchive::Open(package_, "bomb.assetbundle");
        ASSERT_NE(bundle, nullptr) << c.what;
        EXPECT_FALSE(bundle->Read(kRoleEntry)) << c.what;
        ASSERT_EQ(log.CountOf(LogLevel::Error), 1u) << c.what;
        EXPECT_NE(log.Entries().front().message.find(c.cause), std::string::npos) << c.what;
    }
    // What a bundle reads up to the refusal is at most one block past the declared size.
    int error = 0;
    // Written again because the loop left the package with the 1 GiB claim.
    WriteFile(package_, WithDeclaredSize(bytes, 100));
    zip_t* archive = zip_open(package_.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    std::string read;
    // Entry 0 is the one entry in the archive. The returned string holds the cause of a failure,
    // while the bytes read go into the last argument.
    EXPECT_NE(zip_entry::Read(archive, 0, read), "");
    EXPECT_LE(read.size(), 100 + zip_entry::kBlockSize);
    // Closes the archive without writing any changes back.
    zip_discard(archive);

    // The same entry declaring its true size reads whole.
    EXPECT_EQ(PackageReader::GetResourceData(good, kRoleConfig)->size(), 32u << 20);
}

}  // namespace
