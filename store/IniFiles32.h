// The note store: a small INI-file engine that keeps a whole text file in memory as a list of lines,
// answers every query from that list and writes the whole list back only when a section is erased and
// when the store is released. Bytes are kept as they are; the store converts no text.
//
// The answers are those of plain scans over the lines, but the store keeps an index of its section
// headers (their positions and collation keys) beside the lines, so that no lookup has to scan the
// whole file and a store of a hundred thousand jotlings still answers at once.
#pragma once

#include "crypto/Exception.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// An ordered list of 8-bit text lines without line breaks; duplicates allowed.
using TLineList = std::vector<std::string>;

/// A file could not be opened for reading: "Cannot open file "<path>". <reason>".
class EFOpenError : public Exception {
    using Exception::Exception;
};
/// A file could not be created or replaced: "Cannot create file "<path>". <reason>".
class EFCreateError : public Exception {
    using Exception::Exception;
};
/// Writing stopped half-way (the disk filled up): "Stream write error".
class EWriteError : public Exception {
    using Exception::Exception;
};
/// The platform's input/output error for a system error code ("File access denied", "I/O error %d").
class EInOutError : public Exception {
public:
    EInOutError(const std::string& Message, int ErrorCode) : Exception(Message), m_errorCode(ErrorCode) {}
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};
/// A broken precondition: "<message> (<source>, line <n>)".
class EAssertionFailed : public Exception {
    using Exception::Exception;
};

class TIniFile32 {
public:
    using TNotifyEvent = std::function<void(TIniFile32* Sender)>;

    /// Opens the store on FileName, creating the file empty when it is missing, and reads it.
    /// Throws (and no store exists) when the file cannot be created, opened or decrypted.
    TIniFile32(std::string FileName, std::string Password);
    TIniFile32(const TIniFile32&) = delete;
    TIniFile32& operator=(const TIniFile32&) = delete;
    /// Writes the file unless Destroy already did; a failure here cannot be reported and is dropped.
    /// Owners that must see a write failure call Destroy first.
    ~TIniFile32();

    /// Writes the file (OnChange runs once more) and releases the lines. On a write failure the error
    /// propagates and the lines stay, so the owner may retry; after success the store is spent.
    void Destroy();

    /// Reads the whole file into Lines. Called by the constructor only.
    void LoadFile();
    /// Writes Lines to the file (atomically: temporary file, flush, rename), then calls OnChange.
    void SaveFile();

    const std::string& FileName() const { return m_fileName; }
    const std::string& Password() const { return m_password; }
    /// The whole file, one entry per line, in file order.
    const TLineList& Lines() const { return m_lines; }
    /// True once Destroy has written the file and released the lines.
    bool Released() const { return m_released; }

    /// Called with the store as sender after every successful file write.
    TNotifyEvent OnChange;

    // Line rules.
    static bool IsSectionHeader(std::string_view Line);
    static std::string KeyOfLine(std::string_view Line);
    static std::string ValueOfLine(std::string_view Line, std::string_view Key);
    /// The name a header line lists: trimmed, first and last character removed, trimmed again.
    static std::string SectionNameOfHeader(std::string_view Line);

    // Section and key operations.
    int SectionCount() const;
    int IndexOfSection(std::string_view Section) const;
    std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void EraseSection(std::string_view Section);
    void ReadSections(TLineList* Strings) const;
    void ReadKeyValues(std::string_view Key, TLineList* Strings) const;
    void ReadSectionValues(std::string_view Section, TLineList* Strings) const;
    void ReadSectionsByValue(std::string_view Key, std::string_view Value, bool Matching, bool Exact,
                             TLineList* Strings) const;
    /// Names of the sections whose name or whose values (as one comma text) contain Phrase.
    void Search(std::string_view Phrase, bool AnyCase, bool Unique, TLineList* Strings) const;

    /// Replaces the file writer, for tests that make a write fail part-way. The function writes the
    /// given bytes to the open descriptor and returns false (errno set) on failure.
    using TWriteHook = std::function<bool(int Fd, std::string_view Bytes)>;
    void SetWriteHook(TWriteHook Hook) { m_writeHook = std::move(Hook); }

private:
    // Position of the first header line equal to "[" + Section + "]" under the lookup comparison,
    // or npos.
    std::size_t FindHeader(std::string_view Section) const;
    // Position of the header that IndexOfSection finds for the name listed by header ordinal k.
    std::size_t FindHeaderOfListed(std::size_t k) const;
    // End (exclusive) of the section whose header stands at position Pos.
    std::size_t SectionEnd(std::size_t Pos) const;
    // The value of Key in the section at header position Pos, or nothing (NIL) if missing or empty.
    bool SectionValue(std::size_t Pos, std::string_view Key, std::string& Value) const;

    void RebuildIndex();
    void RebuildFirstByKey();
    void IndexLine(std::size_t Pos);
    void UnindexLine(std::size_t Pos);
    void InsertLine(std::size_t Pos, std::string Line);
    void ReplaceLine(std::size_t Pos, std::string Line);
    // Writes all lines except those in [SkipBegin, SkipEnd) to the file; throws on failure.
    void WriteLines(std::size_t SkipBegin, std::size_t SkipEnd);

    std::string m_fileName;
    std::string m_password;
    TLineList m_lines;
    bool m_released = false;
    TWriteHook m_writeHook;

    // Index: the positions of all header lines, ascending; the lines that a section lookup can match
    // (those whose ends could collate as "[" and "]"), ascending, each with its collation key; and the
    // first position of every key.
    struct TCandidate {
        std::size_t Pos;
        std::string Key;
    };
    std::vector<std::size_t> m_headerPos;
    std::vector<TCandidate> m_candidates;
    std::unordered_map<std::string, std::size_t> m_firstByKey;
};
