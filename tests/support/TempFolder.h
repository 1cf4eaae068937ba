// A folder of its own for one test, removed with everything in it when the test ends, and whole files
// read and written as bytes.
#pragma once

#include <string>
#include <vector>

class TTempFolder {
  public:
    /// A new empty folder below the system's temporary folder, for this user only.
    TTempFolder();
    /// Removes the folder and everything in it, even when the test took the owner's rights away.
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& Name) const { return m_path + "/" + Name; }
    /// The names of the entries in the folder, in no particular order.
    std::vector<std::string> Names() const;
    /// Lets every user in (mode 0777), for a child process that runs as another user.
    void OpenToEveryone() const;

  private:
    std::string m_path;
};

/// Writes Bytes as the whole file at Path; throws when it cannot.
void WriteBytes(const std::string& Path, const std::string& Bytes);
/// The whole file at Path; throws when it cannot be read (a missing file is no empty file).
std::string ReadBytes(const std::string& Path);
/// The permission bits of Path (07777), or 0 when it does not exist.
unsigned FileMode(const std::string& Path);
