#include "platform/posix/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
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

TEST(FileIo, InOutErrorTexts) {
    EXPECT_EQ(InOutErrorText(EACCES), "File access denied");
    EXPECT_EQ(InOutErrorText(ENOSPC), "Disk full");
    EXPECT_EQ(InOutErrorText(EMFILE), "Too many open files");
    EXPECT_EQ(InOutErrorText(ENOENT), "I/O error 2");
}

} // namespace
