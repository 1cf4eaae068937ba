// The file watch on inotify, on real files: what another program does to a watched name is reported,
// what it does to other names beside it is not.
#include "platform/posix/FileIo.h"
#include "platform/posix/InotifyWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace Platform;
namespace fs = std::filesystem;

class InotifyWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(Dir / "sync");
        std::ofstream(Dir / "sync" / "notes.ini") << "first";
        fs::create_symlink(Dir / "sync" / "notes.ini", Dir / "notes.ini");
        // The folder the store really is in, as the window finds it through the link.
        const std::string Real = Files.RealPathOf((Dir / "notes.ini").string());
        ASSERT_EQ(Watch.Watch(Real.substr(0, Real.rfind('/')),
                              [](std::string_view Name) {
                                  return Name == "notes.ini" || Name.starts_with("notes.sync-conflict-");
                              },
                              [this] { ++Reports; }),
                  0);
    }
    void TearDown() override { fs::remove_all(Dir); }
    // Waits (up to five seconds) for events and reads them; whether the watch reported a change.
    bool Reported() {
        Reports = 0;
        pollfd P{Watch.Fd(), POLLIN, 0};
        if (::poll(&P, 1, 5000) != 1) return false;
        Watch.ReadEvents();
        return Reports > 0;
    }
    // Reads what is waiting without waiting: events are queued by the call that caused them.
    bool ReportedAlready() {
        Reports = 0;
        Watch.ReadEvents();
        return Reports > 0;
    }
    fs::path Dir = fs::temp_directory_path() / ("zvwatch-" + std::to_string(::getpid()));
    TPosixFiles Files;
    TInotifyWatch Watch;
    int Reports = 0;
};

TEST_F(InotifyWatchTest, ReportsWhatHappensToTheWatchedNames) {
    const std::string Link = (Dir / "notes.ini").string();
    ASSERT_EQ(Files.ReplaceFile(Link, OnePiece("replaced by a rename")).Result, ReplaceResult::Outcome::Replaced);
    EXPECT_TRUE(Reported()) << "replace through the link";
    std::ofstream(Link, std::ios::app) << " written in place";
    EXPECT_TRUE(Reported()) << "written in place";
    std::ofstream(Dir / "sync" / "notes.sync-conflict-20260101-101500-ABCDEFG.ini") << "copy";
    EXPECT_TRUE(Reported()) << "a conflict copy appears";
    fs::remove(Dir / "sync" / "notes.ini");
    EXPECT_TRUE(Reported()) << "deleted";
    std::ofstream(Dir / "sync" / ".notes.ini.part") << "made elsewhere";
    EXPECT_FALSE(ReportedAlready()) << "another name";
    fs::rename(Dir / "sync" / ".notes.ini.part", Dir / "sync" / "notes.ini");
    EXPECT_TRUE(Reported()) << "moved in";
}

// Another name beside the watched one, and the link's own folder, are no concern of the watch's.
TEST_F(InotifyWatchTest, OtherNamesAndTheLinksFolderAreNotReported) {
    std::ofstream(Dir / "sync" / "other.ini") << "x";
    fs::remove(Dir / "sync" / "other.ini");
    std::ofstream(Dir / "notes.sync-conflict-20260101-101500-ABCDEFG.ini") << "beside the link";
    EXPECT_FALSE(ReportedAlready());
    Watch.Stop();
    std::ofstream(Dir / "sync" / "notes.ini") << "after the watch stopped";
    EXPECT_FALSE(ReportedAlready());
}

} // namespace
