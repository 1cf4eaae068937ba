// Helpers for the tests of the registry and of the settings kept in it: the registry fixtures, byte
// strings written as hexadecimal, and a folder nothing can be written to.
#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace RegistryTest {

inline std::string Fixture(const std::string& Name) {
    const char* Root = std::getenv("ZV_FIXTURES");
    return ReadBytes(std::string(Root ? Root : "tests/fixtures") + "/registry/" + Name);
}

/// Bytes from hexadecimal digit pairs; spaces are ignored ("80 00 ff").
inline std::string HexBytes(std::string_view Hex) {
    std::string Out;
    std::string Pair;
    for (char C : Hex) {
        if (C == ' ') continue;
        Pair += C;
        if (Pair.size() == 2) {
            Out += static_cast<char>(std::stoi(Pair, nullptr, 16));
            Pair.clear();
        }
    }
    return Out;
}

/// A folder that allows no writing while the object lives: read-only by its mode for an ordinary user,
/// a read-only file system for a privileged one (whom modes do not stop). Holds Files, written first.
class TUnwritableFolder {
  public:
    TUnwritableFolder(const std::string& Path, const std::vector<std::pair<std::string, std::string>>& Files)
        : m_path(Path) {
        std::filesystem::create_directories(Path);
        if (::geteuid() == 0) {
            if (::mount("tmpfs", Path.c_str(), "tmpfs", 0, "size=64k") != 0) return;
            m_mounted = true;
        }
        for (const auto& [Name, Bytes] : Files)
            WriteBytes(Path + "/" + Name, Bytes);
        if (m_mounted) {
            m_ready = ::mount("tmpfs", Path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        } else {
            m_ready = ::chmod(Path.c_str(), 0555) == 0;
        }
    }
    ~TUnwritableFolder() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        } else {
            ::chmod(m_path.c_str(), 0755);
        }
    }
    TUnwritableFolder(const TUnwritableFolder&) = delete;
    TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;
    /// False when this process can make no such folder (privileged but not allowed to mount).
    bool Ready() const { return m_ready; }

  private:
    std::string m_path;
    bool m_mounted = false;
    bool m_ready = false;
};

} // namespace RegistryTest
