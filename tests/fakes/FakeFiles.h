// An in-memory files service for tests: files are byte strings by path, and each operation can be made
// to fail on demand with an errno value, as a full disk or a locked folder would.
#pragma once

#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TFakeFiles final : public Platform::TFiles {
  public:
    std::map<std::string, std::string> Files;
    /// errno values the next operations of each kind fail with (0: they succeed).
    int FailCreate = 0, FailRead = 0, FailReplace = 0;
    /// What CheckReplaceable answers (Error 0: every file may be replaced).
    Platform::ReplaceCheck Refuse;
    /// The write of a replace fails (the disk fills up) instead of the file's creation.
    bool ReplaceFailsWhileWriting = false;
    int Replaces = 0;
    /// Runs during each ExchangeFile, after the new bytes are written and before they take the file's
    /// place: a test changes the file here as another program would at that moment.
    std::function<void(const std::string& Path)> DuringExchange;

    Platform::FileKind KindOf(const std::string& Path) override {
        return Files.count(Path) ? Platform::FileKind::Regular : Platform::FileKind::Missing;
    }
    // A file's stamp changes with every write the fake makes; a test that sets Files directly changes
    // it by hand (Touch).
    Platform::FileStamp StampOf(const std::string& Path) override {
        auto It = Files.find(Path);
        if (It == Files.end()) return {};
        return {true, 1, std::hash<std::string>{}(Path), It->second.size(), m_versions[Path]};
    }
    void Touch(const std::string& Path) { ++m_versions[Path]; }

    int CreateEmptyFile(const std::string& Path) override {
        if (FailCreate) return FailCreate;
        Files[Path];
        return 0;
    }

    int ReadWholeFile(const std::string& Path, Platform::FileBytes& Bytes,
                      const Platform::ChunkRead& OnChunk) override {
        auto It = Files.find(Path);
        if (FailRead) return FailRead;
        if (It == Files.end()) return ENOENT;
        const std::string& Text = It->second;
        Bytes.Data = Platform::NewTextBuffer(Text.size() + 1);
        std::memcpy(Bytes.Data.get(), Text.data(), Text.size());
        Bytes.Data.get()[Text.size()] = '\0';
        Bytes.Size = Text.size();
        if (OnChunk) OnChunk(Bytes.Data.get(), Bytes.Size, Bytes.Size);
        return 0;
    }

    Platform::ReplaceResult ReplaceFile(const std::string& Path,
                                        const Platform::ChunkSource& Source) override {
        Platform::Displaced Ignored;
        return Write(Path, Source, nullptr, Ignored);
    }
    Platform::ReplaceResult ExchangeFile(const std::string& Path, const Platform::ChunkSource& Source,
                                         const Platform::FileStamp& Expected, Platform::Displaced& Seen) override {
        return Write(Path, Source, &Expected, Seen);
    }
    Platform::ReplaceResult WriteDocument(const std::string& Path,
                                          const Platform::ChunkSource& Source) override {
        return ReplaceFile(Path, Source);
    }
    Platform::ReplaceResult WriteNewFile(const std::string& Path, const Platform::ChunkSource& Source) override {
        if (Files.count(Path)) return {Platform::ReplaceResult::Outcome::CannotCreate, EEXIST};
        return ReplaceFile(Path, Source);
    }
    int AppendToFile(const std::string& Path, std::string_view Bytes) override {
        if (FailReplace) return FailReplace;
        Files[Path].append(Bytes);
        return 0;
    }
    Platform::ReplaceCheck CheckReplaceable(const std::string&) override { return Refuse; }
    int RemoveLeftovers(const std::string&, std::chrono::seconds = {}) override { return 0; }
    int CreateFolder(const std::string&) override { return 0; }
    int CreateUniqueFolder(const std::string& Parent, std::string& Made) override {
        Made = Parent + "/" + std::to_string(++m_folders);
        return 0;
    }
    int RemoveFoldersOlderThan(const std::string&, std::chrono::seconds) override { return 0; }
    std::vector<std::string> FolderEntries(const std::string& Folder) override {
        std::vector<std::string> Names;
        for (const auto& [Path, Text] : Files)
            if (Path.starts_with(Folder + "/") && Path.find('/', Folder.size() + 1) == std::string::npos)
                Names.push_back(Path.substr(Folder.size() + 1));
        return Names;
    }
    std::string RealPathOf(const std::string& Path) override { return Path; }
    int MoveFile(const std::string& From, const std::string& To) override {
        auto It = Files.find(From);
        if (It == Files.end()) return ENOENT;
        if (Files.count(To)) return EEXIST;
        Files[To] = std::move(It->second);
        Files.erase(From);
        return 0;
    }
    int RemoveFile(const std::string& Path) override { return Files.erase(Path) ? 0 : ENOENT; }
    std::string UserDataFolder() override { return "data"; }
    std::string PrivateFolder() override { return "private"; }

  private:
    // A replace; with Expected, one that tells in Seen what it displaced.
    Platform::ReplaceResult Write(const std::string& Path, const Platform::ChunkSource& Source,
                                  const Platform::FileStamp* Expected, Platform::Displaced& Seen) {
        using Outcome = Platform::ReplaceResult::Outcome;
        if (FailReplace && !ReplaceFailsWhileWriting) return {Outcome::CannotCreate, FailReplace};
        std::string Text;
        for (std::string_view Piece = Source(); !Piece.empty(); Piece = Source())
            Text.append(Piece);
        if (FailReplace) return {Outcome::WriteFailed, FailReplace};
        if (Expected) {
            if (DuringExchange) DuringExchange(Path);
            Seen.Found = Files.count(Path) != 0;
            Seen.AsExpected = Seen.Found && StampOf(Path) == *Expected;
            if (Seen.Found && !Seen.AsExpected) ReadWholeFile(Path, Seen.Bytes, {});
        }
        Files[Path] = std::move(Text);
        Touch(Path);
        ++Replaces;
        Seen.Written = StampOf(Path);
        return {};
    }

    int m_folders = 0;
    std::map<std::string, std::int64_t> m_versions;
};

/// The real files on disk, with replaces that fail on demand (a full disk, a folder turned read-only).
class TFlakyFiles final : public Platform::TFiles {
  public:
    explicit TFlakyFiles(Platform::TFiles& Real) : m_real(Real) {}
    /// errno the next replaces fail with while writing (0: they go through), of FailOnly alone if set.
    int FailReplace = 0;
    std::string FailOnly;
    /// Where the user's own files go, and those no one else may read; folders of the test's.
    std::string DataFolder, Private;

    Platform::FileKind KindOf(const std::string& Path) override { return m_real.KindOf(Path); }
    Platform::FileStamp StampOf(const std::string& Path) override { return m_real.StampOf(Path); }
    int CreateEmptyFile(const std::string& Path) override { return m_real.CreateEmptyFile(Path); }
    int ReadWholeFile(const std::string& Path, Platform::FileBytes& Bytes,
                      const Platform::ChunkRead& OnChunk) override {
        return m_real.ReadWholeFile(Path, Bytes, OnChunk);
    }
    Platform::ReplaceResult ReplaceFile(const std::string& Path,
                                        const Platform::ChunkSource& Source) override {
        if (FailReplace && (FailOnly.empty() || FailOnly == Path))
            return {Platform::ReplaceResult::Outcome::WriteFailed, FailReplace};
        return m_real.ReplaceFile(Path, Source);
    }
    Platform::ReplaceResult WriteDocument(const std::string& Path,
                                          const Platform::ChunkSource& Source) override {
        if (FailReplace && (FailOnly.empty() || FailOnly == Path))
            return {Platform::ReplaceResult::Outcome::WriteFailed, FailReplace};
        return m_real.WriteDocument(Path, Source);
    }
    Platform::ReplaceResult ExchangeFile(const std::string& Path, const Platform::ChunkSource& Source,
                                         const Platform::FileStamp& Expected, Platform::Displaced& Seen) override {
        if (FailReplace && (FailOnly.empty() || FailOnly == Path))
            return {Platform::ReplaceResult::Outcome::WriteFailed, FailReplace};
        return m_real.ExchangeFile(Path, Source, Expected, Seen);
    }
    Platform::ReplaceResult WriteNewFile(const std::string& Path, const Platform::ChunkSource& Source) override {
        if (FailReplace && (FailOnly.empty() || FailOnly == Path))
            return {Platform::ReplaceResult::Outcome::WriteFailed, FailReplace};
        return m_real.WriteNewFile(Path, Source);
    }
    int AppendToFile(const std::string& Path, std::string_view Bytes) override {
        if (FailReplace && (FailOnly.empty() || FailOnly == Path)) return FailReplace;
        return m_real.AppendToFile(Path, Bytes);
    }
    Platform::ReplaceCheck CheckReplaceable(const std::string& Path) override {
        return m_real.CheckReplaceable(Path);
    }
    int RemoveLeftovers(const std::string& Path, std::chrono::seconds OlderThan = {}) override {
        return m_real.RemoveLeftovers(Path, OlderThan);
    }
    int CreateFolder(const std::string& Path) override { return m_real.CreateFolder(Path); }
    int CreateUniqueFolder(const std::string& Parent, std::string& Made) override {
        return m_real.CreateUniqueFolder(Parent, Made);
    }
    int RemoveFoldersOlderThan(const std::string& Parent, std::chrono::seconds Age) override {
        return m_real.RemoveFoldersOlderThan(Parent, Age);
    }
    std::vector<std::string> FolderEntries(const std::string& Folder) override {
        return m_real.FolderEntries(Folder);
    }
    std::string RealPathOf(const std::string& Path) override { return m_real.RealPathOf(Path); }
    int MoveFile(const std::string& From, const std::string& To) override { return m_real.MoveFile(From, To); }
    int RemoveFile(const std::string& Path) override { return m_real.RemoveFile(Path); }
    std::string UserDataFolder() override { return DataFolder; }
    std::string PrivateFolder() override { return Private; }

  private:
    Platform::TFiles& m_real;
};
