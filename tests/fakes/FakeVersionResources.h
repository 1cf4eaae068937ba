// The version library in memory, for tests of its users: files are given text entries by path and are
// never read from disk.
#pragma once

#include "platform/VersionResources.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

class TFakeVersionResources final : public Platform::TVersionResources {
  public:
    /// Gives the file FileName a version resource holding Text at SubBlock
    /// ("StringFileInfo\080904E4\FileVersion"; a leading backslash and letter case do not matter).
    void SetText(const std::string& FileName, const std::string& SubBlock, const std::string& Text) {
        m_files[FileName][Key(SubBlock)] = Text;
    }
    /// Gives the file a version resource without entries.
    void AddFile(const std::string& FileName) { m_files[FileName]; }
    /// From now on GetFileVersionInfo fails and leaves the buffer as it was, though the size is given.
    void FailCopies() { m_failCopies = true; }

    std::uint32_t GetFileVersionInfoSize(const std::string& FileName) override {
        return m_files.count(FileName) ? sizeof(std::uint32_t) : 0;
    }
    // The buffer gets the number of the file; VerQueryValue looks its entries up by it.
    bool GetFileVersionInfo(const std::string& FileName, std::span<std::byte> Data) override {
        const auto File = m_files.find(FileName);
        if (m_failCopies || File == m_files.end() || Data.size() < sizeof(std::uint32_t)) return false;
        const auto Number = static_cast<std::uint32_t>(std::distance(m_files.begin(), File) + 1);
        std::memcpy(Data.data(), &Number, sizeof Number);
        return true;
    }
    // Text comes from the fake's own storage, not from Block.
    bool VerQueryValue(std::span<std::byte> Block, const std::string& SubBlock, const void*& Value,
                       std::uint32_t& Length) override {
        Value = nullptr;
        Length = 0;
        std::uint32_t Number = 0;
        if (Block.size() < sizeof Number) return false;
        std::memcpy(&Number, Block.data(), sizeof Number);
        if (Number == 0 || Number > m_files.size()) return false;
        const auto& Entries = std::next(m_files.begin(), Number - 1)->second;
        const auto Entry = Entries.find(Key(SubBlock));
        if (Entry == Entries.end()) return false;
        Value = Entry->second.c_str();
        Length = static_cast<std::uint32_t>(Entry->second.size() + 1);
        return true;
    }

  private:
    static std::string Key(std::string Path) {
        if (!Path.empty() && Path.front() == '\\') Path.erase(0, 1);
        for (char& C : Path)
            if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
        return Path;
    }

    std::map<std::string, std::map<std::string, std::string>> m_files;
    bool m_failCopies = false;
};
