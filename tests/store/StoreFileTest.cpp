// The store file: how it is read and written, when it is written, and what happens when it cannot be.
#include "tests/store/StoreTestSupport.h"

#include "platform/posix/FileIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace StoreTest;

std::string Fixture(const std::string& Name) {
    return std::string(std::getenv("ZV_FIXTURES")) + "/store/" + Name;
}

struct ReadCase {
    const char* Fixture;
    TLineList Lines;
};

const ReadCase kReadCases[] = {
    {"lf_only.ini", {"", "[Shopping list]", "Data=eggs,milk", "Group=Home"}},
    {"cr_only.ini", {"[a]", "Data=x"}},
    {"lf_cr_no_final_break.ini", {"[a]", "", "Data=x"}},
    {"nul_inside.ini", {"[a]", "Data=x"}},
    {"mixed_breaks.ini", {"a", "", "b", "", "c", "", "d"}},
    {"blank_headers.ini", {" \t ", " [Shopping] ", "[ Spaced ]", "[]"}},
};

// Every kind of line break reads the same; the next write has CR LF after every line and drops what
// followed a NUL.
TEST(StoreFile, ReadsEveryBreakAndWritesCrLf) {
    for (const auto& C : kReadCases) {
        SCOPED_TRACE(C.Fixture);
        TTempFolder Dir;
        std::filesystem::copy_file(Fixture(C.Fixture), Dir.File("s.ini"));
        TIniFile32 Store(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
        EXPECT_EQ(Store.Lines().ToList(), C.Lines);
        Store.Destroy();
        EXPECT_EQ(ReadBytes(Dir.File("s.ini")), CrLf(C.Lines));
    }
    for (const char* Name : {"lf_only", "nul_inside"}) {
        TTempFolder Dir;
        std::filesystem::copy_file(Fixture(std::string(Name) + ".ini"), Dir.File("s.ini"));
        TIniFile32(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale()).Destroy();
        EXPECT_EQ(ReadBytes(Dir.File("s.ini")), ReadBytes(Fixture(std::string(Name) + ".expected.ini")));
    }
}

// A large file arrives in pieces; line breaks that straddle two pieces, and a NUL far into the file,
// read as they do in a small one.
TEST(StoreFile, LargeFileReadsTheSameAcrossPieces) {
    const std::size_t Piece = 256 * 1024;
    for (std::size_t Shift : {0, 1, 2}) {
        std::string Text(Piece - 1 - Shift, 'a'); // with no shift, the CR LF straddles two pieces
        Text += "\r\n[b]\rData=c\n\r";
        Text += std::string(Piece, 'd');
        Text += "\r";
        TLineList Expected{std::string(Piece - 1 - Shift, 'a'), "[b]", "Data=c", "", std::string(Piece, 'd')};
        TTempFolder Dir;
        WriteBytes(Dir.File("s.ini"), Text + std::string(1, '\0') + "after the end\r\n");
        TIniFile32 Store(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
        EXPECT_EQ(Store.Lines().ToList(), Expected) << "shift " << Shift;
        EXPECT_EQ(Store.ReadString("B", "Data", "none"), "c");
    }
}

TEST(StoreFile, MissingFileIsCreatedEmptyForItsOwnerOnly) {
    TTempFolder Dir;
    const std::string Path = Dir.File("new.ini");
    TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
    ASSERT_TRUE(std::filesystem::exists(Path));
    EXPECT_EQ(ReadBytes(Path), "");
    EXPECT_EQ(FileMode(Path), 0600u);
    EXPECT_TRUE(Store.Lines().empty());
    Store.Destroy();
    EXPECT_EQ(ReadBytes(Path), "");
}

// Values set in memory reach the file at the release, not before; OnChange runs once, after the write.
TEST(StoreFile, WritesOnlyWhenReleasedAndThenNotifiesOnce) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, "[Old]\r\nData=x\r\n");
    int Calls = 0;
    std::string SeenOnDisk;
    {
        TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
        Store.OnChange = [&](TIniFile32* Sender) {
            ++Calls;
            EXPECT_EQ(Sender, &Store);
            EXPECT_EQ(Sender->SectionCount(), 2);
            SeenOnDisk = ReadBytes(Path);
        };
        Store.WriteString("Shopping list", "Data", "eggs,milk");
        Store.WriteString("Shopping list", "Group", "Home");
        EXPECT_EQ(ReadBytes(Path), "[Old]\r\nData=x\r\n");
        EXPECT_EQ(Calls, 0);
        Store.Destroy();
        EXPECT_EQ(Calls, 1);
        EXPECT_TRUE(Store.Released());
    }
    EXPECT_EQ(Calls, 1);
    const std::string Expected = "[Old]\r\nData=x\r\n\r\n[Shopping list]\r\nData=eggs,milk\r\nGroup=Home\r\n";
    EXPECT_EQ(SeenOnDisk, Expected);
    EXPECT_EQ(ReadBytes(Path), Expected);
}

TEST(StoreFile, DestructorWritesWhenNotReleasedExplicitly) {
    TTempFolder Dir;
    {
        TIniFile32(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale())
            .WriteString("T", "Group", "G");
    }
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[T]\r\nGroup=G\r\n");
}

TEST(StoreFile, EncryptedLookingFileWithoutPasswordIsRefusedAndKept) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, "encrypted shopping\r\n[a]\r\n");
    EXPECT_EQ(MessageOf([&] { TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale()); }),
              "Incorrect key to decrypt data");
    EXPECT_EQ(ReadBytes(Path), "encrypted shopping\r\n[a]\r\n");
}

TEST(StoreFile, CreateFailures) {
    TTempFolder Dir;
    Dir.OpenToEveryone(); // the unprivileged child below works in it
    EXPECT_EQ(MessageOf([&] {
                  TIniFile32 S(Dir.File("no/such/folder/s.ini"), "", StoreTest::Files(), StoreTest::Locale());
              }),
              "I/O error 2");
    std::filesystem::create_directory(Dir.File("folder.ini"));
    EXPECT_EQ(
        MessageOf([&] { TIniFile32 S(Dir.File("folder.ini"), "", StoreTest::Files(), StoreTest::Locale()); }),
        "I/O error 21");

    const std::string Locked = Dir.File("locked.ini");
    WriteBytes(Locked, "[a]\r\n");
    ::chmod(Locked.c_str(), 0);
    EXPECT_EQ(AsUnprivileged([&] {
                  return MessageOf(
                      [&] { TIniFile32 S(Locked, "", StoreTest::Files(), StoreTest::Locale()); });
              }),
              "Cannot open file \"" + Locked + "\". Permission denied");
    ::chmod(Locked.c_str(), 0600);
    EXPECT_EQ(ReadBytes(Locked), "[a]\r\n");

    ::chmod(Dir.Path().c_str(), 0555);
    EXPECT_EQ(AsUnprivileged([&] {
                  return MessageOf([&] {
                      TIniFile32 S(Dir.File("new.ini"), "", StoreTest::Files(), StoreTest::Locale());
                  });
              }),
              "File access denied");
    ::chmod(Dir.Path().c_str(), 0777);
}

const std::string kStoreText = "\r\n[Keep]\r\nData=a\r\nGroup=G\r\n\r\n[Gone]\r\nData=b\r\nGroup=G\r\n";

void ExpectFailedEraseKeepsEverything(TIniFile32& Store, const std::string& Path,
                                      const std::string& Message) {
    const TLineList Before = Store.Lines().ToList();
    const std::string OnDisk = ReadBytes(Path);
    EXPECT_EQ(MessageOf([&] { Store.EraseSection("Gone"); }), Message);
    EXPECT_EQ(Store.Lines().ToList(), Before);
    EXPECT_EQ(ReadBytes(Path), OnDisk);
    EXPECT_EQ(MessageOf([&] { Store.Destroy(); }), Message);
    EXPECT_EQ(Store.Lines().ToList(), Before);
    EXPECT_FALSE(Store.Released());
    EXPECT_EQ(ReadBytes(Path), OnDisk);
}

TEST(StoreFile, ReadOnlyFileIsNeverReplaced) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, kStoreText);
    TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
    int Calls = 0;
    Store.OnChange = [&](TIniFile32*) { ++Calls; };
    ::chmod(Path.c_str(), 0444);
    ExpectFailedEraseKeepsEverything(Store, Path, "Cannot create file \"" + Path + "\". Permission denied");
    EXPECT_EQ(Calls, 0);
    ::chmod(Path.c_str(), 0644);
    Store.EraseSection("Gone");
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(ReadBytes(Path), "\r\n[Keep]\r\nData=a\r\nGroup=G\r\n\r\n");
    EXPECT_EQ(FileMode(Path), 0644u);
}

TEST(StoreFile, FolderGoneOrReadOnly) {
    TTempFolder Dir;
    const std::string Folder = Dir.File("sub"), Path = Folder + "/s.ini";
    std::filesystem::create_directory(Folder);
    WriteBytes(Path, kStoreText);
    {
        TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
        std::filesystem::remove_all(Folder);
        EXPECT_EQ(MessageOf([&] { Store.EraseSection("Gone"); }),
                  "Cannot create file \"" + Path + "\". No such file or directory");
        EXPECT_EQ(Store.Lines().size(), 8u);
        std::filesystem::create_directory(Folder);
    }
    if (!CanMount()) GTEST_SKIP() << "cannot mount a read-only file system here";
    SmallFileSystem Fs(Dir.File("ro"), "size=1m");
    WriteBytes(Dir.File("ro/s.ini"), kStoreText);
    TIniFile32 Store(Dir.File("ro/s.ini"), "", StoreTest::Files(), StoreTest::Locale());
    Fs.MakeReadOnly();
    ExpectFailedEraseKeepsEverything(Store, Dir.File("ro/s.ini"),
                                     "Cannot create file \"" + Dir.File("ro/s.ini") +
                                         "\". Read-only file system");
}

// A disk that fills up in the middle of a save: the error is "Stream write error", the old file is whole
// and no temporary file is left behind. Once by a writer that fails after some bytes, once for real.
TEST(StoreFile, FullDiskLeavesThePreviousFileWhole) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, kStoreText);
    {
        Platform::TPosixFiles HalfWriter(Platform::FileSysCalls{[](int Fd, std::string_view Bytes) {
                                                                    (void)!::write(Fd, Bytes.data(),
                                                                                   Bytes.size() / 2);
                                                                    errno = ENOSPC;
                                                                    return false;
                                                                },
                                                                {}, {}});
        TIniFile32 Store(Path, "", HalfWriter, StoreTest::Locale());
        ExpectFailedEraseKeepsEverything(Store, Path, "Stream write error");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);

    if (!CanMount()) GTEST_SKIP() << "cannot mount a small file system here";
    SmallFileSystem Fs(Dir.File("small"), "size=64k");
    ASSERT_TRUE(Fs.Mounted());
    const std::string Small = Dir.File("small/s.ini");
    WriteBytes(Small, kStoreText);
    TIniFile32 Store(Small, "", StoreTest::Files(), StoreTest::Locale());
    Store.WriteString("Big", "Data", std::string(80 * 1024, 'x'));
    ExpectFailedEraseKeepsEverything(Store, Small, "Stream write error");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.File("small")), {}), 1);
}

// A value with line breaks keeps its key line whole: each break becomes one blank.
TEST(StoreFile, LineBreaksInValuesNeverSplitALine) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    {
        TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
        Store.WriteString("Note\nTitle", "Data", "\"one\rtwo\",three\r\nfour\n");
        Store.WriteString("Note\nTitle", "Group", "G");
        Store.Destroy();
    }
    TIniFile32 Again(Path, "", StoreTest::Files(), StoreTest::Locale());
    EXPECT_EQ(Again.Lines().ToList(),
              (TLineList{"", "[Note Title]", "Data=\"one two\",three four ", "Group=G"}));
    EXPECT_EQ(Again.ReadString("Note Title", "Data", "NIL"), "\"one two\",three four");
}

TEST(StoreFile, ReplacedFileKeepsItsMode) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, kStoreText);
    ::chmod(Path.c_str(), 0640);
    TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
    Store.EraseSection("Gone");
    EXPECT_EQ(FileMode(Path), 0640u);
}

// A mode that cannot be given to the new file fails the save instead of quietly narrowing who may read
// the store: the error names the file, and the old file and its mode stay.
TEST(StoreFile, ModeThatCannotBeKeptFailsTheSave) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, kStoreText);
    ::chmod(Path.c_str(), 0644);
    Platform::TPosixFiles NoChmod(Platform::FileSysCalls{{}, [](int, unsigned) {
                                                             errno = EPERM;
                                                             return -1;
                                                         }, {}});
    TIniFile32 Store(Path, "", NoChmod, StoreTest::Locale());
    ExpectFailedEraseKeepsEverything(Store, Path,
                                     "Cannot create file \"" + Path + "\". Operation not permitted");
    EXPECT_EQ(FileMode(Path), 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

} // namespace

namespace {

// Anything but a regular file at the store's path (a named pipe, a link to a device) is refused at once
// with a clear message: never read (a pipe would block the start), never written, never replaced.
TEST(StoreFile, OnlyARegularFileIsAStore) {
    TTempFolder Dir;
    const std::string Pipe = Dir.File("pipe.ini"), DeviceLink = Dir.File("device.ini");
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", DeviceLink.c_str()), 0);
    for (const std::string& Path : {Pipe, DeviceLink}) {
        EXPECT_EQ(MessageOf([&] { TIniFile32 S(Path, "", StoreTest::Files(), StoreTest::Locale()); }),
                  "\"" + Path + "\" is not a regular file");
    }
    struct stat St {};
    ASSERT_EQ(::stat("/dev/null", &St), 0);
    EXPECT_TRUE(S_ISCHR(St.st_mode));
    // A regular file that turns into something else during the session is not replaced either.
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, kStoreText);
    TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0);
    EXPECT_EQ(MessageOf([&] { Store.EraseSection("Gone"); }), "\"" + Path + "\" is not a regular file");
    ASSERT_EQ(::lstat(Path.c_str(), &St), 0);
    EXPECT_TRUE(S_ISFIFO(St.st_mode));
    ::unlink(Path.c_str());
}

// A link whose target is missing is written through, at the start (the target is made) and later
// (the target went away during the session): the link stays a link.
TEST(StoreFile, DanglingLinksAreWrittenThrough) {
    TTempFolder Dir;
    const std::string Link = Dir.File("s.ini"), Target = Dir.File("real.ini");
    ASSERT_EQ(::symlink("real.ini", Link.c_str()), 0);
    TIniFile32 Store(Link, "", StoreTest::Files(), StoreTest::Locale());
    EXPECT_EQ(ReadBytes(Target), "");
    Store.WriteString("T", "Group", "G");
    ASSERT_EQ(::unlink(Target.c_str()), 0);
    Store.SaveFile();
    struct stat St {};
    ASSERT_EQ(::lstat(Link.c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));
    EXPECT_EQ(ReadBytes(Target), "\r\n[T]\r\nGroup=G\r\n");
}

// Kills during saves leave temporary files holding the whole store beside it; they are removed (only
// they, also beside a link's target), while files that merely look alike stay.
TEST(StoreFile, LeftoverTemporaryFilesAreRemoved) {
    TTempFolder Dir;
    const std::string Link = Dir.File("s.ini");
    ASSERT_EQ(::symlink("real.ini", Link.c_str()), 0);
    for (const char* Name : {".real.ini.tmp-a1B2c3", ".real.ini.tmp-XXXXXX", ".real.ini.tmp-short",
                             ".other.ini.tmp-a1B2c3", "real.ini.tmp-a1B2c3", ".s.ini.tmp-a1B2c3"})
        WriteBytes(Dir.File(Name), "notes");
    EXPECT_EQ(StoreTest::Files().RemoveLeftovers(Link), 2);
    std::vector<std::string> Left;
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
        Left.push_back(E.path().filename());
    std::sort(Left.begin(), Left.end());
    EXPECT_EQ(Left, (std::vector<std::string>{".other.ini.tmp-a1B2c3", ".real.ini.tmp-short",
                                              ".s.ini.tmp-a1B2c3", "real.ini.tmp-a1B2c3", "s.ini"}));
}

// Over the file-size limit the save fails with "Stream write error" instead of the process being killed
// by SIGXFSZ half-way; the old file stays and no temporary file is left. Run in a child process, whose
// limit does not reach the test runner.
TEST(StoreFile, FileSizeLimitFailsTheSave) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, kStoreText);
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        rlimit Limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        Platform::TPosixFiles Files;
        std::string Message;
        {
            TIniFile32 Store(Path, "", Files, StoreTest::Locale());
            Store.WriteString("Big", "Data", std::string(256 * 1024, 'x'));
            Message = MessageOf([&] { Store.EraseSection("Gone"); });
        }
        (void)!::write(Pipe[1], Message.data(), Message.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    char Buffer[256];
    const ssize_t N = ::read(Pipe[0], Buffer, sizeof Buffer);
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status)) << "the child was killed by signal " << WTERMSIG(Status);
    EXPECT_EQ(std::string(Buffer, N > 0 ? static_cast<std::size_t>(N) : 0), "Stream write error");
    EXPECT_EQ(ReadBytes(Path), kStoreText);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

} // namespace
