/*
 * Checks which of two places is chosen for the store: beside the executable, or in the user's data
 * folder. A table first feeds ChooseStoreLocation made-up folder facts, user ids and environment
 * values, so ownership and modes can vary without touching the disk. A fixture then calls
 * StoreLocationOf and UserHome against real folders, modes and links, with HOME pointing into a
 * temporary folder. Because the environment is shared by the whole process, the fixture saves it
 * before each test and puts it back afterwards.
 */
#include "platform/posix/StoreLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace Platform;
namespace fs = std::filesystem;

constexpr unsigned Alice = 1000, Bob = 1001, Root = 0;

// One row of the table: the inputs to ChooseStoreLocation, then the expected answer. The folder
// facts are written in the order is-a-folder, owner, mode.
struct TLocationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    std::string BesideStore;
    TFolderFacts Folder;
    unsigned User;
    // Null stands for an unset variable, as getenv() reports it; an empty string is a separate
    // case with the same expected result.
    const char* XdgDataHome;
    const char* Home;
    std::string Path;
    std::string EarlierStore; // empty: the store lies beside the executable
};

class StoreLocationTable : public testing::TestWithParam<TLocationCase> {};

TEST_P(StoreLocationTable, ChoosesTheStore) {
    const TLocationCase& C = GetParam();
    const TStoreLocation Got = ChooseStoreLocation(C.BesideStore, C.Folder, C.User, C.XdgDataHome, C.Home);
    EXPECT_EQ(Got.Path, C.Path);
    // The flag has no column of its own: a row expecting the data folder must therefore give a
    // non-empty EarlierStore.
    EXPECT_EQ(Got.BesideExecutable, C.EarlierStore.empty());
    EXPECT_EQ(Got.EarlierStore, C.EarlierStore);
}

const char* const AliceHome = "/home/alice";
const std::string SystemBin = "/usr/bin/zivevide.ini";
// Serves both as an input and as the expected EarlierStore. For SystemBin the earlier store is
// this path under the user's home, not /usr/bin/zivevide.ini.
const std::string UserBin = "/home/alice/.local/bin/zivevide.ini";
const std::string AliceData = "/home/alice/.local/share/zivevide/zivevide.ini";

// The write bits for group and others decide the mode cases: 03755 & 022 is 0, so the store stays
// beside the executable, while 0775 leaves 020 and 0757 leaves 002, and either one sends it to the
// data folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLocationTable,
    testing::Values(
        TLocationCase{"OwnFolder0755", UserBin, {true, Alice, 0755}, Alice, nullptr, AliceHome,
                      UserBin, ""},
        TLocationCase{"OwnFolder0700", "/home/alice/apps/zivevide.ini", {true, Alice, 0700}, Alice, nullptr,
                      AliceHome, "/home/alice/apps/zivevide.ini", ""},
        // Sticky and set-group-id bits say nothing about who may write.
        TLocationCase{"OwnFolderSticky", UserBin, {true, Alice, 03755}, Alice, nullptr, AliceHome,
                      UserBin, ""},
        TLocationCase{"SystemInstall", SystemBin, {true, Root, 0755}, Alice, nullptr, AliceHome,
                      AliceData, UserBin},
        TLocationCase{"AnotherUsersFolder", "/home/bob/bin/zivevide.ini", {true, Bob, 0700}, Alice, nullptr,
                      AliceHome, AliceData, UserBin},
        TLocationCase{"GroupWritable", UserBin, {true, Alice, 0775}, Alice, nullptr, AliceHome,
                      AliceData, UserBin},
        TLocationCase{"OthersWritable", UserBin, {true, Alice, 0757}, Alice, nullptr, AliceHome,
                      AliceData, UserBin},
        TLocationCase{"WorldWritableTmp", "/tmp/zivevide.ini", {true, Root, 01777}, Alice, nullptr, AliceHome,
                      AliceData, UserBin},
        // A link in the executable's place, or a folder lstat() could not look at, is never trusted.
        TLocationCase{"NotAFolder", UserBin, {false, Alice, 0755}, Alice, nullptr, AliceHome,
                      AliceData, UserBin},
        // Root's own folder is private to root, as any user's own folder is to that user.
        TLocationCase{"RootInRootsFolder", "/root/bin/zivevide.ini", {true, Root, 0700}, Root, nullptr,
                      "/root", "/root/bin/zivevide.ini", ""},
        // The system's folders are root's too, but the package manager's: root of a system install gets a
        // store of its own in its data folder, as every user does.
        TLocationCase{"RootOfASystemInstall", SystemBin, {true, Root, 0755}, Root, nullptr, "/root",
                      "/root/.local/share/zivevide/zivevide.ini", "/root/.local/bin/zivevide.ini"},
        TLocationCase{"XdgDataHomeAbsolute", SystemBin, {true, Root, 0755}, Alice, "/data/alice", AliceHome,
                      "/data/alice/zivevide/zivevide.ini", UserBin},
        TLocationCase{"XdgDataHomeRelative", SystemBin, {true, Root, 0755}, Alice, "data", AliceHome,
                      AliceData, UserBin},
        TLocationCase{"XdgDataHomeEmpty", SystemBin, {true, Root, 0755}, Alice, "", AliceHome,
                      AliceData, UserBin},
        // The executable's own name names the store wherever it lies.
        TLocationCase{"OtherName", "/opt/notes/bin/notes.ini", {true, Root, 0755}, Alice, nullptr, AliceHome,
                      "/home/alice/.local/share/zivevide/notes.ini", "/home/alice/.local/bin/notes.ini"}),
    [](const testing::TestParamInfo<TLocationCase>& Info) { return std::string(Info.param.Name); });

// The folder as the system shows it: modes, and a link to the user's own private folder, on real folders.
class StoreLocationFolders : public testing::Test {
  protected:
    void SetUp() override {
        // Only variables that are set get recorded; one missing from m_saved is left unset by
        // TearDown.
        for (const char* Name : {"HOME", "XDG_DATA_HOME"})
            if (const char* Value = std::getenv(Name)) m_saved.emplace_back(Name, Value);
        m_dir = fs::temp_directory_path() / ("zvstorelocation-" + std::to_string(::getpid()));
        // The umask can take bits from a newly made folder, so the mode is set explicitly
        // afterwards.
        fs::create_directories(m_dir / "bin");
        ::chmod((m_dir / "bin").c_str(), 0755);
        ::setenv("HOME", m_dir.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        // Runs after both variables are cleared, so one that was unset before the test doesn't
        // keep the test's value.
        for (const auto& [Name, Value] : m_saved)
            ::setenv(Name.c_str(), Value.c_str(), 1);
    }
    // Only builds the path; no store file is created, so the tests depend on the folder alone.
    std::string Beside(const char* Folder) const { return (m_dir / Folder / "zivevide.ini").string(); }
    std::string InData() const { return (m_dir / ".local/share/zivevide/zivevide.ini").string(); }

    fs::path m_dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(StoreLocationFolders, FollowsTheFoldersModeAndKind) {
    EXPECT_EQ(StoreLocationOf(Beside("bin")).Path, Beside("bin"));
    // Each mode adds a single write bit to 0755: 020 for the group, 002 for others.
    for (unsigned Mode : {0775u, 0757u}) {
        ::chmod((m_dir / "bin").c_str(), Mode);
        EXPECT_EQ(StoreLocationOf(Beside("bin")).Path, InData()) << std::oct << Mode;
    }
    ::chmod((m_dir / "bin").c_str(), 0700);
    // The target is back to 0700 and would qualify by itself, so the link is the only reason left
    // for the data folder to be chosen.
    fs::create_directory_symlink(m_dir / "bin", m_dir / "linked");
    const TStoreLocation Linked = StoreLocationOf(Beside("linked"));
    EXPECT_EQ(Linked.Path, InData());
    EXPECT_EQ(Linked.EarlierStore, (m_dir / ".local/bin/zivevide.ini").string());
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative XDG_DATA_HOME counts as unset, so the path still comes from HOME.
    EXPECT_EQ(StoreLocationOf(Beside("linked")).Path, InData());
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    EXPECT_EQ(StoreLocationOf(Beside("linked")).Path, (m_dir / "data/zivevide/zivevide.ini").string());
}

TEST_F(StoreLocationFolders, AnotherUsersFolderIsNotTheStoresPlace) {
    if (::getuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    // The mode stays at the 0755 from SetUp, which is accepted for the user's own folder, so the
    // change of owner alone decides the result.
    ASSERT_EQ(::chown((m_dir / "bin").c_str(), 65534, 65534), 0);
    EXPECT_EQ(StoreLocationOf(Beside("bin")).Path, InData());
}

TEST_F(StoreLocationFolders, HomeComesFromThePasswordDatabaseWhenUnset) {
    ::unsetenv("HOME");
    // Kept as the reference for the second half: a relative HOME must give the same answer as no
    // HOME at all.
    const std::string Home = UserHome();
    EXPECT_FALSE(Home.empty());
    EXPECT_EQ(Home.front(), '/');
    ::setenv("HOME", "not/absolute", 1);
    EXPECT_EQ(UserHome(), Home);
}

} // namespace
