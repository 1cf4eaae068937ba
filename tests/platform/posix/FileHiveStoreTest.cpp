// The hives as files: where they live, their modes, a hand-edited file kept whole, and folders and
// disks that take no writing.
#include "platform/posix/FileHiveStore.h"
#include "platform/posix/FileIo.h"
#include "registry/FontRecord.h"
#include "registry/Registry.h"

#include "tests/fakes/FakeFiles.h"
#include "tests/registry/RegistryTestSupport.h"
#include "tests/support/MessageOf.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/mount.h>
#include <vector>

namespace {

using namespace Platform;
using namespace RegistryTest;

// Stores built on this object work on the real disk; the tests that use TFakeFiles put that in its
// place.
TPosixFiles Files;

// Keeps each warning as its own entry, so that a test can compare both the wording and the number
// of warnings.
class TRecordingLog final : public TLog {
  public:
    std::vector<std::string> Lines;
    void Warning(const std::string& Text) override { Lines.push_back(Text); }
};

// Sets an environment variable for the life of the object.
class TEnvironment {
  public:
    // A null Value removes the variable. The old value is copied into a string first, because the
    // pointer from getenv may no longer be valid once setenv has run.
    TEnvironment(const char* Name, const char* Value) : m_name(Name) {
        if (const char* Old = std::getenv(Name)) m_old = Old;
        if (Value) {
            ::setenv(Name, Value, 1);
        } else {
            ::unsetenv(Name);
        }
    }
    // Objects for the same variable must end in the reverse order of their making, as nested
    // scopes do, or an inner value would be put back last.
    ~TEnvironment() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    // A copy would restore the variable a second time, perhaps over a value set in between.
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

  private:
    std::string m_name;
    // Nothing when the variable was not set, which is restored by removing it; an empty string is
    // a value of its own.
    std::optional<std::string> m_old;
};

TEST(FileHiveStore, DefaultFolderFollowsTheConfigurationHome) {
    {
        TEnvironment Config("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(TFileHiveStore::DefaultFolder(), "/srv/config/zivevide");
    }
    TEnvironment Home("HOME", "/home/jo");
    // Unset, empty and relative values all count as no setting and lead to .config below HOME. The
    // cast gives the list a single element type, which a bare nullptr beside string literals would
    // not.
    for (const char* NotAbsolute : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        TEnvironment Config("XDG_CONFIG_HOME", NotAbsolute);
        EXPECT_EQ(TFileHiveStore::DefaultFolder(), "/home/jo/.config/zivevide");
    }
}

TEST(FileHiveStore, EachRootHasItsFile) {
    // The folder is given with a trailing slash, yet the paths below hold a single one.
    TFileHiveStore Store(Files, "/cfg/zivevide/");
    EXPECT_EQ(Store.HivePath(HKEY_CURRENT_USER), "/cfg/zivevide/user.reg");
    EXPECT_EQ(Store.HivePath(HKEY_LOCAL_MACHINE), "/cfg/zivevide/system.reg");
    // A root other than the two has no file: its path is empty, and loading and checking fail
    // instead of falling back to another hive.
    EXPECT_EQ(Store.HivePath(0x80000003), "");
    EXPECT_EQ(Store.Load(0x80000003).State, THiveText::TState::Failed);
    EXPECT_FALSE(Store.CheckWritable(0x80000003).Ok);
}

TEST(FileHiveStore, FirstSaveMakesAPrivateFolderAndFile) {
    TTempFolder Dir;
    const std::string Folder = Dir.File("config/zivevide");
    TFileHiveStore Store(Files, Folder);
    // Missing differs from Failed: a hive that does not exist yet can be started by the first
    // write, while one that failed to load must not be touched.
    EXPECT_EQ(Store.Load(HKEY_LOCAL_MACHINE).State, THiveText::TState::Missing);
    EXPECT_TRUE(Store.CheckWritable(HKEY_LOCAL_MACHINE).Ok);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("config"))); // checking creates nothing

    TRegistry Reg(Store);
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey("\\Software\\QXV\\Place\\Zivevide 2", true));
    // The length is passed because the data holds NUL bytes, at which a C string would end. The
    // file is read below while the key is still open, so the write itself must bring the hive to
    // disk.
    Reg.WriteBinaryData("Placement", "\x2c\x00\x00\x00", 4);

    EXPECT_EQ(FileMode(Folder), 0700u);
    EXPECT_EQ(FileMode(Folder + "/system.reg"), 0600u);
    EXPECT_EQ(ReadBytes(Folder + "/system.reg"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\QXV\\Place\\Zivevide "
              "2]\n\"Placement\"=hex:2c,00,00,00\n");
    EXPECT_FALSE(std::filesystem::exists(Folder + "/user.reg"));
    // Nothing but the hive is left in the folder.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 1);
}

TEST(FileHiveStore, ReplacedHiveKeepsItsMode) {
    TTempFolder Dir;
    WriteBytes(Dir.File("user.reg"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n");
    ::chmod(Dir.File("user.reg").c_str(), 0640);
    TFileHiveStore Store(Files, Dir.Path());
    ASSERT_TRUE(Store.Save(HKEY_CURRENT_USER, "REGEDIT4\n").Ok);
    EXPECT_EQ(ReadBytes(Dir.File("user.reg")), "REGEDIT4\n");
    // A hive made anew gets 0600, as the test before shows, so 0640 here proves that the mode was
    // taken over from the file replaced.
    EXPECT_EQ(FileMode(Dir.File("user.reg")), 0640u);
}

TEST(FileHiveStore, HandEditedHiveKeepsEverythingItHolds) {
    TTempFolder Dir;
    WriteBytes(Dir.File("user.reg"), Fixture("hand_edited.reg"));
    TFileHiveStore Store(Files, Dir.Path());
    TRegistry Reg(Store);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    EXPECT_EQ(Reg.GetDataType("Theme"), TRegDataType::rdString);
    // The size is that of the text after unescaping, with its final NUL: 22 characters and 1 make
    // 23. The backslashes that escape quotes in the literal do not count.
    EXPECT_EQ(Reg.GetDataSize("Theme"), static_cast<int>(sizeof "dark \"night\" C:\\Themes"));
    EXPECT_EQ(Reg.GetDataType("Count"), TRegDataType::rdInteger);
    EXPECT_EQ(Reg.GetDataType("Path"), TRegDataType::rdExpandString);
    EXPECT_EQ(Reg.GetDataType(""), TRegDataType::rdString);
    EXPECT_EQ(Reg.GetDataSize("Raw"), 29);
    EXPECT_FALSE(Reg.ValueExists("Font")); // the one in the file belongs to the machine hive
    Reg.CloseKey();

    // Times New Roman, bold, 14 points at 96 pixels per inch, dark red.
    TFontDesc Font{"Times New Roman",     -19,           FW_BOLD, false, false, false, ANSI_CHARSET,
                   TFontPitch::fpDefault, RGB(128, 0, 0)};
    // 14 points at 96 pixels per inch are 14 * 96 / 72 = 18.67 pixels, rounded to 19; the minus
    // sign marks a character height and not a cell height, as in LOGFONT.
    WriteFontToRegistry(Reg, "Software\\QXV\\Diziravu", "Font", FontRecordFromDesc(Font));
    // The whole file is compared, so a change to any line other than those the new value accounts
    // for is caught.
    EXPECT_EQ(ReadBytes(Dir.File("user.reg")), Fixture("hand_edited.expected.reg"));
}

TEST(FileHiveStore, UnparsableHiveIsNeverReplaced) {
    TTempFolder Dir;
    // The added line ends in a continuation mark with nothing after it. All before it is sound,
    // yet the hive as a whole must count as unreadable.
    const std::string Damaged = Fixture("hand_edited.reg") + "\"Broken\"=hex:1,2,3,\\\r\n";
    WriteBytes(Dir.File("user.reg"), Damaged);
    TFileHiveStore Store(Files, Dir.Path());
    TRegistry Reg(Store);
    // Asking to create the key must fail too: a save would otherwise replace the user's file with
    // only what could be understood of it.
    EXPECT_FALSE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    WriteFontToRegistry(Reg, "Software\\QXV\\Diziravu", "Font", {});
    // The number is a marker: a read that fails must leave the caller's font as it was.
    TFontRecord Font{0x12345678, {}};
    ReadFontFromRegistry(Reg, "Software\\QXV\\Diziravu", "Font", Font);
    EXPECT_EQ(Font, (TFontRecord{0x12345678, {}}));
    EXPECT_EQ(ReadBytes(Dir.File("user.reg")), Damaged);
}

TEST(FileHiveStore, FolderThatTakesNoWritingOpensNoKey) {
    TTempFolder Dir;
    const std::string Hive = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\QXV\\Place\\Zivevide 2]\n"
                             "\"Placement\"=hex:2c,00,00,00\n";
    // Declared after Dir, so it is destroyed first, while the folder around it still exists.
    TUnwritableFolder Folder(Dir.File("zivevide"), {{"system.reg", Hive}});
    if (!Folder.Ready()) GTEST_SKIP() << "cannot make a read-only folder here";
    TFileHiveStore Store(Files, Dir.File("zivevide"));
    EXPECT_FALSE(Store.CheckWritable(HKEY_LOCAL_MACHINE).Ok);
    // This hive has no file yet, the other one has; both are refused, since creating and replacing
    // alike need a folder that can be written.
    EXPECT_FALSE(Store.CheckWritable(HKEY_CURRENT_USER).Ok);
    EXPECT_FALSE(Store.Save(HKEY_CURRENT_USER, "REGEDIT4\n").Ok);
    TRegistry Reg(Store);
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Reg.OpenKey("\\Software\\QXV\\Place\\Zivevide 2", true));
    // The key is in the file and nothing is to be created, but a key opens only in a hive that can
    // also be written.
    EXPECT_FALSE(Reg.OpenKey("\\Software\\QXV\\Place\\Zivevide 2", false));
    EXPECT_EQ(ReadBytes(Dir.File("zivevide/system.reg")), Hive);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("zivevide/user.reg")));
}

TEST(FileHiveStore, FolderBelowAFileTakesNoWriting) {
    TTempFolder Dir;
    WriteBytes(Dir.File("plain"), "");
    TFileHiveStore Store(Files, Dir.File("plain/zivevide"));
    EXPECT_FALSE(Store.CheckWritable(HKEY_CURRENT_USER).Ok);
    EXPECT_FALSE(Store.Save(HKEY_CURRENT_USER, "REGEDIT4\n").Ok);
    // Looking below a plain file is an error and not a plain absence, so the state is Failed and
    // not Missing.
    EXPECT_EQ(Store.Load(HKEY_CURRENT_USER).State, THiveText::TState::Failed);
    TRegistry Reg(Store);
    EXPECT_FALSE(Reg.OpenKey("Software", true));
}

TEST(FileHiveStore, ReadOnlyHiveFileIsNotReplaced) {
    TTempFolder Dir;
    WriteBytes(Dir.File("user.reg"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n");
    ::chmod(Dir.File("user.reg").c_str(), 0400);
    TFileHiveStore Store(Files, Dir.Path());
    TRegistry Reg(Store);
    // The folder itself can be written, so a rename would succeed; it is the file's own mode that
    // must keep the key from opening.
    EXPECT_FALSE(Reg.OpenKey("K", true));
    EXPECT_EQ(ReadBytes(Dir.File("user.reg")), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n");
}

TEST(FileHiveStore, FullDiskFailsTheWriteAndKeepsTheHive) {
    TTempFolder Dir;
    const std::string Folder = Dir.File("zivevide");
    std::filesystem::create_directory(Folder);
    // A file system of 8 KB holds the small hive but not the large value. Mounting needs
    // privileges, hence the skip.
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, "size=8k") != 0) GTEST_SKIP() << "cannot mount here";
    struct TUnmount {
        std::string Path;
        // MNT_DETACH takes the mount away even if something still uses it. This object is declared
        // after Dir, so the mount is gone before Dir's destructor runs.
        ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
    } Unmount{Folder};
    const std::string Hive = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n";
    WriteBytes(Folder + "/user.reg", Hive);
    TFileHiveStore Store(Files, Folder);
    TRegistry Reg(Store);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    // In the hive each byte is written as two hex digits and a comma, so 16384 bytes take about 48
    // KB, well over the 8 KB there are.
    const std::string Big(16 * 1024, '\x5a');
    EXPECT_EQ(MessageOf([&] { Reg.WriteBinaryData("Font", Big.data(), static_cast<int>(Big.size())); }),
              "Failed to set data for 'Font'");
    EXPECT_EQ(ReadBytes(Folder + "/user.reg"), Hive);
    // The file begun for the failed write must be gone too, leaving user.reg alone.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 1);
}

// The hives are read and written through the files service: a replace that fails there fails the value's
// write, and the hive the service holds stays as it was.
TEST(FileHiveStore, ReadsAndWritesThroughTheFilesService) {
    TTempFolder Dir;
    TFakeFiles Fake;
    const std::string Hive = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n";
    // The hive exists only in the fake, but under a path in a real folder, so that the last check
    // can tell whether anything went to the disk instead.
    Fake.Files[Dir.File("user.reg")] = Hive;
    TFileHiveStore Store(Fake, Dir.Path());
    TRegistry Reg(Store);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    Fake.FailReplace = ENOSPC;
    Fake.ReplaceFailsWhileWriting = true;
    EXPECT_EQ(MessageOf([&] { Reg.WriteBinaryData("Font", "\x01", 1); }), "Failed to set data for 'Font'");
    EXPECT_EQ(Fake.Files[Dir.File("user.reg")], Hive);
    // The same open key is used again: after a failed write the next one must succeed and add the
    // value exactly once.
    Fake.FailReplace = 0;
    Reg.WriteBinaryData("Font", "\x01", 1);
    EXPECT_EQ(Fake.Files[Dir.File("user.reg")], Hive + "\"Font\"=hex:01\n");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("user.reg"))); // nothing reached the disk
}

// Whether a hive may be written is asked of the files service too: what it refuses is refused, naming
// the path it gave, and no key opens.
TEST(FileHiveStore, WritabilityIsTheFilesServicesAnswer) {
    TFakeFiles Fake;
    TFileHiveStore Store(Fake, "/hives");
    Fake.Files["/hives/user.reg"] = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n";
    EXPECT_TRUE(Store.CheckWritable(HKEY_CURRENT_USER).Ok);
    Fake.Refuse = {EROFS, "/hives"};
    const THiveResult Refused = Store.CheckWritable(HKEY_CURRENT_USER);
    EXPECT_FALSE(Refused.Ok);
    // The path in the message is the folder the service named, not the hive file that was asked
    // about.
    EXPECT_EQ(Refused.Message, "Cannot write \"/hives\". " + SystemErrorText(EROFS));
    TRegistry Reg(Store);
    EXPECT_FALSE(Reg.OpenKey("K", false));
}

// A hive file larger than a megabyte is no hive of ours, however well formed: it is not read whole, no
// key opens in it, it is never written over, and the log says so once.
TEST(FileHiveStore, HiveLargerThanAMegabyteIsLeftAlone) {
    TTempFolder Dir;
    std::string Hive = "REGEDIT4\n";
    // Each round adds a complete key, so the text stays well formed and its size alone can be the
    // reason for refusing it. The loop stops at the first size above the limit.
    for (int I = 0; Hive.size() <= TFileHiveStore::LargestHive; ++I)
        Hive += "\n[HKEY_CURRENT_USER\\Software\\Key " + std::to_string(I) + "]\n\"Value\"=dword:00000001\n";
    WriteBytes(Dir.File("user.reg"), Hive);
    TRecordingLog Log;
    TFileHiveStore Store(Files, Dir.Path(), &Log);
    const THiveText Loaded = Store.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(Loaded.State, THiveText::TState::Failed);
    EXPECT_TRUE(Loaded.Text.empty());
    TRegistry Reg(Store);
    EXPECT_FALSE(Reg.OpenKey("Software\\Key 1", false));
    EXPECT_FALSE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    WriteFontToRegistry(Reg, "Software\\QXV\\Diziravu", "Font", {});
    EXPECT_EQ(ReadBytes(Dir.File("user.reg")), Hive);
    // The hive was asked for several times above, directly and through the registry, yet there is
    // one line.
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"\"" + Dir.File("user.reg") +
                                                    "\" is larger than any settings file of this program's; it is ignored"}));
}

// The temporary files of killed writes go at the first reading of their hive once a minute old; a
// younger one may be another copy's write in flight.
TEST(FileHiveStore, FirstLoadRemovesOldLeftoversOnly) {
    TTempFolder Dir;
    const std::string Old = Dir.File(".user.reg.tmp-aaaaaa"), Young = Dir.File(".user.reg.tmp-bbbbbb");
    WriteBytes(Old, "half");
    WriteBytes(Young, "half");
    // Two minutes back is past the limit of one minute; the other file keeps the time of its
    // writing just now.
    std::filesystem::last_write_time(Old, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    TFileHiveStore Store(Files, Dir.Path());
    // There is no user.reg here, so the clean-up must not depend on finding a hive to read.
    Store.Load(HKEY_CURRENT_USER);
    EXPECT_FALSE(std::filesystem::exists(Old));
    EXPECT_TRUE(std::filesystem::exists(Young));
}

} // namespace
