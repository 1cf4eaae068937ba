// The note store: a small INI-file engine that keeps a whole text file in memory as a list of lines,
// answers every query from that list and writes the whole list back only when a section is erased and
// when the store is released. Bytes are kept as they are; the store converts no text.
//
// The answers are those of plain scans over the lines, but the store keeps an index of its section
// headers (their positions and collation keys) beside the lines, so that no lookup has to scan the
// whole file and a store of a hundred thousand jotlings still answers at once. The lines themselves are
// views into the file's bytes as read, plus the lines written since: one block of memory instead of a
// string per line.
#pragma once

#include "base/Exception.h"
#include "platform/BigBlocks.h"
#include "platform/FileIo.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

/// The store's lines, read-only: views that stay valid until the store changes them.
class TStoreLines {
public:
    std::size_t size() const { return m_refs.size(); }
    bool empty() const { return m_refs.empty(); }
    std::string_view operator[](std::size_t I) const { return {m_refs[I].Data, m_refs[I].Size}; }
    /// A copy of the lines as a line list.
    TLineList ToList() const;

private:
    friend class TIniFile32;
    struct TRef {
        const char* Data;
        std::size_t Size;
    };
    Platform::BigVector<TRef> m_refs;
    Platform::TextBuffer m_fileText;    // the bytes the lines were read from
    std::deque<std::string> m_written;  // lines set since; a deque never moves its elements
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
    const TStoreLines& Lines() const { return m_lines; }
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
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct THeader {
        std::size_t Pos;
        // The position IndexOfSection finds for the name this header lists (npos: none); kept while
        // m_resolved holds.
        mutable std::size_t Found;
        // The name it lists, in m_names: the names lie together in file order, so that listing them
        // reads one short run of memory instead of visiting every header line.
        std::size_t NameOffset, NameSize;
    };
    struct TCandidate {
        std::size_t Pos;
        std::size_t Hash;
        std::size_t KeyOffset, KeySize; // its collation key, in m_keys
    };

    std::string_view Line(std::size_t I) const { return m_lines[I]; }
    // Position of the first line equal to "[" + Section + "]" under the lookup comparison, or npos.
    std::size_t FindHeader(std::string_view Section) const;
    // The headers, with Found resolved.
    const Platform::BigVector<THeader>& ResolvedHeaders() const;
    // End (exclusive) of the section whose header stands at position Pos.
    std::size_t SectionEnd(std::size_t Pos) const;
    // The value of Key in the section at header position Pos; false (NIL) if missing or empty.
    bool SectionValue(std::size_t Pos, std::string_view Key, std::string& Value) const;
    std::string SearchText(std::size_t Pos, bool AnyCase) const;

    // Splitting text into lines, piece by piece as it arrives.
    struct TSplit {
        const char* Base = nullptr; // the text; the lines point into it
        std::size_t From = 0;       // start of the line not yet taken
        bool Ended = false;         // the text's end or a NUL was reached
    };
    // Takes the lines that lie wholly within the first Avail bytes at Base (all of them when Final),
    // appending and indexing each. Returns false once the text has ended.
    bool SplitMore(TSplit& Split, const char* Base, std::size_t Avail, bool Final);
    void AddLine(const char* Data, std::size_t Size);
    void ClearLinesAndIndex();
    std::string_view KeyOf(const TCandidate& C) const { return {m_keys.data() + C.KeyOffset, C.KeySize}; }
    std::string_view NameOf(const THeader& H) const { return {m_names.data() + H.NameOffset, H.NameSize}; }
    THeader MakeHeader(std::size_t Pos);
    TCandidate MakeCandidate(std::size_t Pos);
    // Index in m_candidates of the first candidate with this key, or npos.
    std::size_t FindKey(std::string_view Key, std::size_t Hash) const;
    // Enters candidate I in the key table unless an earlier one holds its key; true if entered.
    bool EnterKey(std::size_t I);
    void RebuildIndex();
    // Indexes line I, the last one so far.
    void IndexLastLine(std::size_t I);
    void RebuildFirstByKey();
    void IndexLine(std::size_t Pos);
    void UnindexLine(std::size_t Pos);
    void InsertLine(std::size_t Pos, std::string Text);
    void ReplaceLine(std::size_t Pos, std::string Text);
    // Writes all lines except those in [SkipBegin, SkipEnd) to the file; throws on failure.
    void WriteLines(std::size_t SkipBegin, std::size_t SkipEnd);

    std::string m_fileName;
    std::string m_password;
    TStoreLines m_lines;
    bool m_released = false;
    TWriteHook m_writeHook;

    // Index: all header lines, ascending; the lines that a section lookup can match (those whose ends
    // could collate as "[" and "]"), ascending, each with its collation key; the first of them for
    // every key; and whether each header's Found is current.
    Platform::BigVector<THeader> m_headers;
    Platform::BigVector<TCandidate> m_candidates;
    std::string m_keys;
    std::string m_names;
    // Open-addressing table over the candidates' keys: 0 for an empty slot, else the index + 1 of the
    // first candidate with that key.
    Platform::BigVector<std::uint32_t> m_keyTable;
    mutable bool m_resolved = false;
    // Headers whose listed name matched no line when last resolved.
    mutable std::size_t m_unresolved = 0;
};
