/*
 * Checks that AtomicFile replaces a file completely or keeps the old one, and that a read gives
 * the whole content or an error. Write puts the bytes into a temporary file beside the target,
 * calls the hook if one is set and then renames the temporary file over the target, so the tests
 * look at both paths. The fixture gives each test a fresh folder and clears the hook afterwards,
 * because the hook is shared by the whole process and would act on later writes.
 */
#include "engine/platform/AtomicFile.h"

#include "HostileFiles.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using eng::AtomicFile;

namespace {

using platform_test::ReadBytes;
using platform_test::WriteBytes;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = platform_test::FreshTestFolder("AtomicFileTest");
        target_ = folder_ / "data.json";
    }
    void TearDown() override { AtomicFile::SetBeforeRenameHook({}); }

    fs::path folder_;
    fs::path target_;
};

TEST_F(AtomicFileTest, CreatesAndReplacesWithExactBytesLeavingNoTemporaryFile) {
    // Each write replaces the one before, with 5, 9, 0 and then 3145728 bytes, so a shorter
    // content must not keep the tail of a longer one. The length 9 is spelled out because the text
    // holds a zero byte, at which a plain literal would end.
    const std::string cases[] = {"first", std::string("bin\0ary\r\n", 9), "", std::string(3 << 20, 'x')};
    for (const std::string& bytes : cases) {
        std::string error;
        ASSERT_TRUE(AtomicFile::Write(target_, bytes, &error)) << error;
        EXPECT_EQ(ReadBytes(target_), bytes);
        EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(target_)));
    }
    EXPECT_EQ(AtomicFile::TempPathFor(target_), folder_ / "data.json.tmp");
}

TEST_F(AtomicFileTest, WriteInterruptedBeforeRenameLeavesPreviousFileIntact) {
    ASSERT_TRUE(AtomicFile::Write(target_, "old content", nullptr));
    fs::path seenTemp;
    AtomicFile::SetBeforeRenameHook([&](const fs::path& target, const fs::path& temp) {
        EXPECT_EQ(target, target_);
        // By now the new bytes are complete in the temporary file.
        EXPECT_EQ(ReadBytes(temp), "new content");
        seenTemp = temp;
        // Returning false stops the write here, as a crash would: the rename does not happen and
        // the temporary file stays behind.
        return false;
    });
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(target_, "new content", &error));
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(target_), "old content");
    EXPECT_TRUE(fs::exists(seenTemp));

    // The next run writes over the leftover temporary file.
    AtomicFile::SetBeforeRenameHook({});
    ASSERT_TRUE(AtomicFile::Write(target_, "newer", &error)) << error;
    EXPECT_EQ(ReadBytes(target_), "newer");
    EXPECT_FALSE(fs::exists(seenTemp));
}

TEST_F(AtomicFileTest, StaleTemporaryEntriesDoNotBlockWrites) {
    // A partial file from a crash, and a symlink someone left under the temporary name.
    WriteBytes(AtomicFile::TempPathFor(target_), "partial garbage that is longer than the new content");
    std::string error;
    // The leftover is longer than the two new bytes, so writing over it without cutting it off
    // would leave garbage at the end.
    ASSERT_TRUE(AtomicFile::Write(target_, "ok", &error)) << error;
    EXPECT_EQ(ReadBytes(target_), "ok");

    fs::path elsewhere = folder_ / "elsewhere.txt";
    WriteBytes(elsewhere, "keep me");
    // A write that followed this link would put its bytes into elsewhere.txt, which is why that
    // file is compared as well.
    fs::create_symlink(elsewhere, AtomicFile::TempPathFor(target_));
    ASSERT_TRUE(AtomicFile::Write(target_, "again", &error)) << error;
    EXPECT_EQ(ReadBytes(target_), "again");
    EXPECT_EQ(ReadBytes(elsewhere), "keep me");
}

TEST_F(AtomicFileTest, FailedReplacementKeepsTargetAndRemovesTemporaryFile) {
    // A folder in the target's place cannot be renamed over.
    fs::create_directories(target_ / "inside");
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(target_, "bytes", &error));
    EXPECT_NE(error.find(target_.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target_ / "inside"));
    // The rename is the part that fails, after the bytes were written, so the write has to remove
    // its own temporary file.
    EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(target_)));

    // A missing folder fails before anything is created.
    error.clear();
    EXPECT_FALSE(AtomicFile::Write(folder_ / "missing" / "file", "bytes", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    // The error pointer may be null when a write fails too.
    EXPECT_FALSE(AtomicFile::Write(folder_ / "missing" / "file", "bytes", nullptr));
}

TEST_F(AtomicFileTest, ReadReturnsWholeFileOrAnError) {
    // The old text shows that a failed read empties the output, so a caller cannot mistake earlier
    // bytes for the file's content.
    std::string bytes = "stale";
    std::string error;
    EXPECT_FALSE(AtomicFile::Read(folder_ / "absent", bytes, &error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find("absent"), std::string::npos);

    EXPECT_FALSE(AtomicFile::Read(folder_, bytes, &error));

    std::string content(200000, '\0');
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, so zero bytes and
    // line endings are among them.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    WriteBytes(target_, content);
    ASSERT_TRUE(AtomicFile::Read(target_, bytes, &error)) << error;
    EXPECT_EQ(bytes, content);
}

// A folder, a FIFO, an endless device or an oversized file is refused at once, without blocking or reading
// from it, and says what it is.
TEST_F(AtomicFileTest, ReadRefusesWhatIsNotARegularFileOfAllowedSize) {
    constexpr size_t kLimit = 1000;
    const fs::path path = folder_ / "thing";
    for (const hostile_files::Case& c : hostile_files::Cases()) {
        SCOPED_TRACE(c.name);
        hostile_files::Make(c, path, kLimit);
        std::string bytes = "stale";
        std::string error;
        AtomicFile::ReadProblem problem = AtomicFile::ReadProblem::None;
        EXPECT_FALSE(AtomicFile::Read(path, bytes, &error, kLimit, &problem));
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        // An oversized file has its own problem value and the other kinds share NotRegular, so a
        // caller can tell them apart without searching the message.
        EXPECT_EQ(problem, c.kind == hostile_files::Kind::TooLarge ? AtomicFile::ReadProblem::TooLarge
                                                                   : AtomicFile::ReadProblem::NotRegular);
        // A refusal must leave the entry as it was.
        EXPECT_TRUE(hostile_files::IsStill(c, path, kLimit));
    }

    AtomicFile::ReadProblem problem = AtomicFile::ReadProblem::None;
    std::string bytes;
    EXPECT_FALSE(AtomicFile::Read(folder_ / "absent", bytes, nullptr, kLimit, &problem));
    EXPECT_EQ(problem, AtomicFile::ReadProblem::Missing);

    fs::remove_all(path);
    // A file of exactly 1000 bytes is still accepted, so the limit is inclusive. The success also
    // sets the problem back from Missing to None.
    WriteBytes(path, std::string(kLimit, 'x'));
    EXPECT_TRUE(AtomicFile::Read(path, bytes, nullptr, kLimit, &problem));
    EXPECT_EQ(bytes.size(), kLimit);
    EXPECT_EQ(problem, AtomicFile::ReadProblem::None);
}

// The kill test counts the steps of every write: seven for a small file when no kill is asked for.
TEST_F(AtomicFileTest, EveryWriteCountsItsSteps) {
    // The counter runs on through the whole process, so only the difference belongs to this write.
    const long long before = AtomicFile::FileStepsTaken();
    ASSERT_TRUE(AtomicFile::Write(target_, "bytes", nullptr));
    EXPECT_EQ(AtomicFile::FileStepsTaken() - before, 7);
}

}  // namespace
