#include "platform/posix/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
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

TEST(FileIo, InOutErrorTexts) {
    EXPECT_EQ(InOutErrorText(EACCES), "File access denied");
    EXPECT_EQ(InOutErrorText(ENOSPC), "Disk full");
    EXPECT_EQ(InOutErrorText(EMFILE), "Too many open files");
    EXPECT_EQ(InOutErrorText(ENOENT), "I/O error 2");
}

} // namespace
