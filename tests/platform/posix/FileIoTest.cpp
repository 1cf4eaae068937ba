#include "platform/posix/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Platform;
namespace fs = std::filesystem;

std::string Slurp(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

TEST(FileIo, ReplaceWritesThroughASymbolicLink) {
    fs::path Dir = fs::temp_directory_path() / ("zvfileio-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "real.ini") << "old";
    fs::create_symlink(Dir / "real.ini", Dir / "link.ini");
    auto R = ReplaceFile((Dir / "link.ini").string(), "new");
    EXPECT_EQ(R.Result, ReplaceResult::Outcome::Replaced);
    EXPECT_TRUE(fs::is_symlink(Dir / "link.ini"));
    EXPECT_EQ(Slurp((Dir / "real.ini").string()), "new");
    fs::remove_all(Dir);
}

// A link someone else planted (owned by another user, as in a folder others can write) is never followed
// for a write: the file it points to keeps its bytes. A link of root's is followed as the user's own.
TEST(FileIo, OnlyTheUsersOwnOrRootsLinksAreWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user's needs root";
    fs::path Dir = fs::temp_directory_path() / ("zvfileio-links-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "important.txt") << "keep";
    fs::create_symlink(Dir / "important.txt", Dir / "planted.txt");
    ASSERT_EQ(::lchown((Dir / "planted.txt").c_str(), 65534, 65534), 0);
    const auto Planted = ReplaceFile((Dir / "planted.txt").string(), "the note");
    EXPECT_EQ(Planted.Result, ReplaceResult::Outcome::CannotCreate);
    EXPECT_EQ(Planted.Error, EPERM);
    EXPECT_EQ(CreateEmptyFile((Dir / "planted.txt").string()), EPERM);
    EXPECT_EQ(Slurp((Dir / "important.txt").string()), "keep");
    EXPECT_TRUE(fs::is_symlink(Dir / "planted.txt"));

    fs::create_symlink(Dir / "important.txt", Dir / "own.txt"); // root's: this user's own here
    EXPECT_EQ(ReplaceFile((Dir / "own.txt").string(), "new").Result, ReplaceResult::Outcome::Replaced);
    EXPECT_EQ(Slurp((Dir / "important.txt").string()), "new");
    fs::remove_all(Dir);
}

// A document the user writes gets the mode the umask gives when it is new; the files the program keeps
// stay readable by their owner only; a replaced document keeps its mode.
TEST(FileIo, NewDocumentsTakeTheUmaskAndKeptFilesStayPrivate) {
    fs::path Dir = fs::temp_directory_path() / ("zvfileio-modes-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    const mode_t Old = ::umask(022);
    TPosixFiles Files;
    const auto ModeOf = [](const fs::path& P) { return static_cast<unsigned>(fs::status(P).permissions()); };
    EXPECT_EQ(Files.WriteDocument((Dir / "doc.txt").string(), OnePiece("text")).Result,
              ReplaceResult::Outcome::Replaced);
    EXPECT_EQ(ModeOf(Dir / "doc.txt"), 0644u);
    EXPECT_EQ(Files.ReplaceFile((Dir / "kept.ini").string(), OnePiece("notes")).Result,
              ReplaceResult::Outcome::Replaced);
    EXPECT_EQ(ModeOf(Dir / "kept.ini"), 0600u);
    fs::permissions(Dir / "doc.txt", fs::perms(0640));
    EXPECT_EQ(Files.WriteDocument((Dir / "doc.txt").string(), OnePiece("more")).Result,
              ReplaceResult::Outcome::Replaced);
    EXPECT_EQ(ModeOf(Dir / "doc.txt"), 0640u);
    EXPECT_EQ(Slurp((Dir / "doc.txt").string()), "more");
    ::umask(Old);
    fs::remove_all(Dir);
}

// A new file is made whole under a name nothing holds, never over a file or through a link, and leaves
// no temporary file behind either way.
TEST(FileIo, NewFilesNeverReplaceAnything) {
    fs::path Dir = fs::temp_directory_path() / ("zvfileio-new-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "kept.txt") << "kept";
    fs::create_symlink(Dir / "target.txt", Dir / "dangling.txt");
    TPosixFiles Files;
    for (const char* Taken : {"kept.txt", "dangling.txt"}) {
        const ReplaceResult R = Files.WriteNewFile((Dir / Taken).string(), OnePiece("new"));
        EXPECT_EQ(R.Result, ReplaceResult::Outcome::CannotCreate) << Taken;
        EXPECT_EQ(R.Error, EEXIST) << Taken;
    }
    EXPECT_EQ(Slurp((Dir / "kept.txt").string()), "kept");
    EXPECT_FALSE(fs::exists(Dir / "target.txt"));
    EXPECT_EQ(Files.WriteNewFile((Dir / "made.txt").string(), OnePiece("new")).Result,
              ReplaceResult::Outcome::Replaced);
    EXPECT_EQ(Slurp((Dir / "made.txt").string()), "new");
    EXPECT_EQ(static_cast<unsigned>(fs::status(Dir / "made.txt").permissions()), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);
    fs::remove_all(Dir);
}

// The new file takes the old one's place in one step, and the old one comes back to be looked at: by its
// stamp alone when it is the one expected, with its bytes when another program wrote it meanwhile (here
// while the new file is being written). On a file system that cannot exchange, the file in place is
// looked at before the rename instead. Both ways keep the file's mode, write through a link, make a first
// file with no displaced one, and leave no temporary file behind.
TEST(FileIo, ExchangeHandsBackWhatItDisplaced) {
    for (const bool CanExchange : {true, false}) {
        SCOPED_TRACE(CanExchange ? "exchange" : "rename");
        fs::path Dir = fs::temp_directory_path() / ("zvfileio-swap-" + std::to_string(::getpid()));
        fs::create_directories(Dir / "real");
        const std::string Real = (Dir / "real" / "s.ini").string(), Link = (Dir / "s.ini").string();
        fs::create_symlink(Real, Link);
        std::string OtherWrites; // what another program writes to the file during the next write
        int Exchanges = 0;
        TPosixFiles Files(FileSysCalls{
            [&](int Fd, std::string_view Bytes) {
                if (!OtherWrites.empty()) std::ofstream(Real, std::ios::binary | std::ios::trunc) << OtherWrites;
                OtherWrites.clear();
                return ::write(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
            },
            {},
            [&](const std::string& From, const std::string& To) {
                ++Exchanges;
                if (CanExchange) {
                    const int Swapped = ::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_EXCHANGE);
                    EXPECT_EQ(Swapped, 0) << "this file system exchanges";
                    return Swapped;
                }
                errno = EINVAL;
                return -1;
            }});

        Displaced First;
        ASSERT_EQ(Files.ExchangeFile(Link, OnePiece("one"), Files.StampOf(Link), First).Result,
                  ReplaceResult::Outcome::Replaced);
        EXPECT_FALSE(First.Found);
        EXPECT_EQ(First.Written, Files.StampOf(Link));
        EXPECT_EQ(static_cast<unsigned>(fs::status(Real).permissions()), 0600u);
        EXPECT_EQ(Exchanges, 0);

        fs::permissions(Real, static_cast<fs::perms>(0640));
        Displaced Unchanged;
        ASSERT_EQ(Files.ExchangeFile(Link, OnePiece("two"), Files.StampOf(Link), Unchanged).Result,
                  ReplaceResult::Outcome::Replaced);
        EXPECT_TRUE(Unchanged.Found);
        EXPECT_TRUE(Unchanged.AsExpected);
        EXPECT_EQ(Slurp(Real), "two");

        const FileStamp Before = Files.StampOf(Link);
        OtherWrites = "theirs";
        Displaced Changed;
        ASSERT_EQ(Files.ExchangeFile(Link, OnePiece("mine"), Before, Changed).Result,
                  ReplaceResult::Outcome::Replaced);
        EXPECT_TRUE(Changed.Found);
        EXPECT_FALSE(Changed.AsExpected);
        ASSERT_EQ(Changed.ReadError, 0);
        EXPECT_EQ(std::string(Changed.Bytes.Data.get(), Changed.Bytes.Size), "theirs");
        EXPECT_EQ(Slurp(Real), "mine");
        EXPECT_EQ(Changed.Written, Files.StampOf(Link));
        EXPECT_EQ(static_cast<unsigned>(fs::status(Real).permissions()), 0640u);
        EXPECT_TRUE(fs::is_symlink(Link));
        EXPECT_EQ(Exchanges, 2);
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "real"), fs::directory_iterator()), 1);
        fs::remove_all(Dir);
    }
}

// What killed writes left behind, and folders of files handed out, go when they are old enough; younger
// ones may still be in use by another copy or another program.
TEST(FileIo, LeftoversAndOldFoldersGoByAge) {
    fs::path Dir = fs::temp_directory_path() / ("zvfileio-age-" + std::to_string(::getpid()));
    fs::create_directories(Dir / "folders" / "old");
    fs::create_directories(Dir / "folders" / "young");
    std::ofstream(Dir / "folders" / "old" / "a.txt") << "a";
    const std::string Hive = (Dir / "user.reg").string();
    std::ofstream(Dir / (TemporaryPrefix(Hive) + "aaaaaa")) << "old";
    std::ofstream(Dir / (TemporaryPrefix(Hive) + "bbbbbb")) << "young";
    const auto TwoMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    fs::last_write_time(Dir / (TemporaryPrefix(Hive) + "aaaaaa"), TwoMinutesAgo);
    fs::last_write_time(Dir / "folders" / "old", TwoMinutesAgo);
    TPosixFiles Files;
    EXPECT_EQ(Files.RemoveLeftovers(Hive, std::chrono::minutes(1)), 1);
    EXPECT_TRUE(fs::exists(Dir / (TemporaryPrefix(Hive) + "bbbbbb")));
    EXPECT_EQ(Files.RemoveFoldersOlderThan((Dir / "folders").string(), std::chrono::minutes(1)), 1);
    EXPECT_FALSE(fs::exists(Dir / "folders" / "old"));
    EXPECT_TRUE(fs::exists(Dir / "folders" / "young"));
    fs::remove_all(Dir);
}

TEST(FileIo, InOutErrorTexts) {
    EXPECT_EQ(InOutErrorText(EACCES), "File access denied");
    EXPECT_EQ(InOutErrorText(ENOSPC), "Disk full");
    EXPECT_EQ(InOutErrorText(EMFILE), "Too many open files");
    EXPECT_EQ(InOutErrorText(ENOENT), "I/O error 2");
}

} // namespace
