/*
 * Makes a uniquely named folder that lives as long as its object, and moves whole files as bytes;
 * failures throw, except in the destructor and FileMode.
 */
#include "tests/support/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TTempFolder::TTempFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "zv-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so Pattern holds the real path
    // afterwards.
    if (!::mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = Pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code Ignored;
    // Without its owner's rights the folder could not be listed or emptied; the error code keeps
    // file system errors from throwing here.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(m_path, Ignored);
}

std::vector<std::string> TTempFolder::Names() const {
    std::vector<std::string> Result;
    for (const auto& Entry : std::filesystem::directory_iterator(m_path))
        Result.push_back(Entry.path().filename().string());
    return Result;
}

void TTempFolder::OpenToEveryone() const {
    if (::chmod(m_path.c_str(), 0777) != 0)
        throw std::runtime_error("cannot open " + m_path + " to everyone");
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    if (!Out) throw std::runtime_error("cannot write " + Path);
}

std::string ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) throw std::runtime_error("cannot read " + Path);
    std::ostringstream S;
    // An empty file only sets the fail bit of S, and the result is an empty string.
    S << In.rdbuf();
    return S.str();
}

unsigned FileMode(const std::string& Path) {
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0) return 0;
    // The mask drops the file type: 0100644 gives 0644.
    return St.st_mode & 07777;
}
