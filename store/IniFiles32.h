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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class TFiles;
class TLocale;
struct ReplaceResult;
struct FileStamp;
struct Displaced;
struct FileBytes;
} // namespace Platform
namespace StoreMerge {
struct TBaseJotling;
using TBase = std::vector<TBaseJotling>;
struct TResult;
} // namespace StoreMerge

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

/// The lines and their index; defined with the store.
struct TStoreData;

/// Raises the error a failed replace of the file at Path means ("Cannot create file ...", "Stream write
/// error", "... is not a regular file"); returns when the file was replaced.
void CheckReplaced(const Platform::ReplaceResult& Result, const std::string& Path);

/// The store's lines, read-only: views that stay valid until the store changes them.
class TStoreLines {
  public:
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t I) const;
    /// A copy of the lines as a line list.
    TLineList ToList() const;

  private:
    friend class TIniFile32;
    explicit TStoreLines(const TStoreData* Data) : m_data(Data) {}
    const TStoreData* m_data;
};

class TIniFile32 {
  public:
    using TNotifyEvent = std::function<void(TIniFile32* Sender)>;

    /// Opens the store on FileName, creating the file empty when it is missing, and reads it through
    /// Files; Locale compares section names. Both must outlive the store. Throws (and no store exists)
    /// when the file cannot be created, opened or decrypted.
    TIniFile32(std::string FileName, std::string Password, Platform::TFiles& Files,
               const Platform::TLocale& Locale);
    TIniFile32(const TIniFile32&) = delete;
    TIniFile32& operator=(const TIniFile32&) = delete;
    /// Writes the file unless Destroy already did; a failure here cannot be reported and is dropped.
    /// Owners that must see a write failure call Destroy first.
    ~TIniFile32();

    /// Writes the file (OnChange runs once more) and releases the lines. On a write failure the error
    /// propagates and the lines stay, so the owner may retry; after success the store is spent.
    void Destroy();
    /// Releases the lines without writing them: the owner has put them elsewhere (a rescue file). The
    /// store is spent.
    void Abandon();

    /// Reads the whole file into Lines. Called by the constructor only.
    void LoadFile();
    /// Writes Lines to the file (atomically: temporary file, flush, rename), then calls OnChange.
    void SaveFile();

    /// The store's core on bytes in memory: replaces Lines with the lines of Text as a file holding
    /// those bytes would give them (decrypting it first when it begins with the encryption marker).
    /// Throws when an encrypted text does not decrypt with the store's password.
    void LoadText(std::string_view Text);
    /// Gives the file's bytes, as SaveFile writes them, to Sink in pieces.
    void WriteText(const std::function<void(std::string_view Piece)>& Sink) const;

    /// Removes the section from the lines without writing the file, for a command that writes once
    /// when it is done. Returns false when there is no such section.
    bool RemoveSection(std::string_view Section);

    const std::string& FileName() const { return m_fileName; }
    const std::string& Password() const { return m_password; }
    /// The whole file, one entry per line, in file order.
    const TStoreLines& Lines() const { return m_linesView; }
    /// True once Destroy has written the file and released the lines.
    bool Released() const { return m_released; }

    /// Called with the store as sender after every successful file write.
    TNotifyEvent OnChange;

    /// What a write found when the file had been changed by another program since the store last read
    /// or wrote it.
    struct TMergeNote {
        /// The other side's changes were merged in; jotlings both sides changed are kept twice, theirs
        /// under a conflict title.
        bool Merged = false;
        int Conflicts = 0;
        /// Sync engines' conflict copies merged in (and moved out of the synced folder).
        int ConflictCopies = 0;
        /// Not merged: why the store kept its own lines (the file missing, empty or unreadable; a merge
        /// that would delete most jotlings), and where a copy of the other side's file went.
        std::string KeptOurs;
        std::string CopyOfTheirs;
    };
    /// Called after a merge with a file changed elsewhere, and after a write that kept its own lines
    /// over such a file.
    std::function<void(const TMergeNote&)> OnMerge;
    /// Merges what another program changed in the file since the store last read or wrote it into the
    /// lines, without writing: the file is then what the store has seen. Costs one look at the file's
    /// stamp when nothing changed. True when the lines changed. A file missing, empty or unreadable is
    /// left for a later look; a merge that would delete most jotlings waits for the next write.
    bool TakeChangesFromFile();
    /// Merges the conflict copies a sync engine left beside the store's real file (Syncthing's
    /// ".sync-conflict-", Nextcloud's and Dropbox's "conflicted copy") into the lines with no base:
    /// what only a copy holds is added, what both hold differently is kept twice, nothing is deleted.
    /// Writes the file after each, then moves the copy into the user's data folder ("merged"), where it
    /// is kept. Returns how many were merged; throws when the write fails (the copy then stays).
    int TakeConflictCopies();
    /// The folder of the store's real file (links resolved), and whether an entry named Name there is
    /// that file or a sync engine's conflict copy of it: what a watch on the folder looks out for.
    std::string RealFolder() const;
    bool IsOwnFileName(std::string_view Name) const;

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
    /// Removes the section and writes the file; false (nothing removed) when the file, merged in first,
    /// changed the section: of a deletion here and a change elsewhere, the change is kept.
    bool EraseSection(std::string_view Section);
    void ReadSections(TLineList* Strings) const;
    void ReadKeyValues(std::string_view Key, TLineList* Strings) const;
    /// What ReadKeyValues lists, with each value once (where it first appears): the group list needs
    /// the few distinct groups of a store, not a copy of every jotling's.
    void ReadDistinctKeyValues(std::string_view Key, TLineList* Strings) const;
    void ReadSectionValues(std::string_view Section, TLineList* Strings) const;
    void ReadSectionsByValue(std::string_view Key, std::string_view Value, bool Matching, bool Exact,
                             TLineList* Strings) const;
    /// Names of the sections whose name or whose values (as one comma text) contain Phrase.
    void Search(std::string_view Phrase, bool AnyCase, bool Unique, TLineList* Strings) const;

  private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    friend struct TStoreData;
    struct THeader;
    struct TCandidate;
    struct TSplit;
    struct TRead;
    struct TTheirs;

    std::string_view Line(std::size_t I) const;
    // Position of the first line equal to "[" + Section + "]" under the lookup comparison, or npos.
    std::size_t FindHeader(std::string_view Section) const;
    // Makes every header's Found current.
    void ResolveHeaders() const;
    // End (exclusive) of the section whose header stands at position Pos.
    std::size_t SectionEnd(std::size_t Pos) const;
    // The value of Key in the section at header position Pos, which ends at End; false (NIL) if missing
    // or empty.
    bool SectionValue(std::size_t Pos, std::size_t End, std::string_view Key, std::string& Value) const;
    std::string SearchText(std::size_t Pos, std::size_t End, bool AnyCase) const;
    // End (exclusive) of the section of the I-th header.
    std::size_t SectionEndOfHeader(std::size_t I) const;

    // Takes the lines that lie wholly within the first Avail bytes at Base (all of them when Final),
    // appending and indexing each. Returns false once the text has ended.
    bool SplitMore(TSplit& Split, const char* Base, std::size_t Avail, bool Final);
    void AddLine(const char* Data, std::size_t Size);
    void ClearLinesAndIndex();
    // Reserves room for the lines and index of a file of about Bytes bytes.
    void ReserveFor(std::size_t Bytes);
    // When the lines read begin with the encryption marker, replaces them with the decrypted text's.
    void DecryptIfMarked();
    // After the text is split: decrypts it when marked, then makes the key hashes, the key table and
    // every header's Found.
    void FinishLoading();
    std::string_view NameOf(const THeader& H) const;
    THeader MakeHeader(std::size_t Pos);
    TCandidate MakeCandidate(std::size_t Pos);
    // Whether two lines have the same collation key: lines equal byte for byte have.
    bool SameKey(std::string_view A, std::string_view B) const;
    // Index of the first candidate whose line has the key of Text, whose key hash is Hash; or npos.
    std::size_t FindKey(std::string_view Text, std::size_t Hash) const;
    // Enters candidate I in the key table unless an earlier one holds its key. Returns the index of the
    // first candidate with its key: I when it was entered.
    std::size_t EnterKey(std::size_t I);
    void RebuildIndex();
    // Indexes line I, the last one so far.
    void IndexLastLine(std::size_t I);
    // Makes the key hashes of the candidates taken while the file was read, or since a merge's lines were
    // taken (Known: the key hashes a merge knew, by line, which are not made again).
    void MakeDeferredKeys(const std::vector<std::pair<std::size_t, std::uint64_t>>* Known = nullptr);
    void RebuildFirstByKey(bool Resolve = false);
    void IndexLine(std::size_t Pos);
    void UnindexLine(std::size_t Pos);
    void InsertLine(std::size_t Pos, std::string Text);
    void ReplaceLine(std::size_t Pos, std::string Text);
    // Removes the lines [Pos, End) and their index entries.
    void RemoveLines(std::size_t Pos, std::size_t End);
    // The file's bytes without the lines in [SkipBegin, SkipEnd), one piece per call, then an empty
    // piece. Valid while the lines do not change.
    std::function<std::string_view()> TextPieces(std::size_t SkipBegin, std::size_t SkipEnd) const;
    // Writes all lines except those in [SkipBegin, SkipEnd) over the file the look before found, tells
    // in Seen what the write displaced, and returns the hash of the bytes written; throws on failure.
    std::uint64_t WriteLines(std::size_t SkipBegin, std::size_t SkipEnd, Platform::Displaced& Seen);
    // Whether a write displaced the file the look before it found (or nothing, or nothing readable).
    bool DisplacedAsExpected(const Platform::Displaced& Seen) const;
    // After a write: merges what another program put in the file up to the write's swap and writes
    // again (three writes at most, then the other side's file is kept aside), then records what the
    // file now is.
    void SettleWrite(std::uint64_t Written, Platform::Displaced Seen);
    // Notes what the file now is: its stamp (taken before it was read or after it was written), its
    // bytes' hash and the jotlings of the lines.
    void RecordSeen(const Platform::FileStamp& Stamp, std::uint64_t BytesHash);
    // Makes the base from the lines while they still are what the store last saw; before they change.
    void TakeBase();
    // Before a write: when the file changed since the store last saw it, merges its changes into the
    // lines (or keeps the lines, saying why, when the file is no store to merge).
    void MergeChangesFromFile();
    // Both: merges the file's changes into the lines before a write (ForWrite) or as they arrive.
    bool MergeFile(bool ForWrite);
    // The merge of the file as Read holds it (its stamp Stamp) into the lines, for MergeFile; takes the
    // bytes' block when the merge is taken.
    bool MergeText(TRead& Read, const Platform::FileStamp& Stamp, bool ForWrite);
    // The lines stay over the file found (Stamp): a look between writes passes that state over until it
    // changes; a write says why (and where a copy of the file found went). Returns false.
    bool KeepOurs(bool ForWrite, const Platform::FileStamp& Stamp, std::string Why, std::string CopyOfTheirs = {});
    // Keeps Text, the other side's file, as a new file in the user's data folder ("merged"); its path,
    // or empty when it could not be kept.
    std::string KeepCopyOfTheirs(std::string_view Text);
    // The merge of the lines (ours) with Theirs over Base, and the lines replaced by a merge's, which
    // takes Theirs' text.
    StoreMerge::TResult MergeWith(const StoreMerge::TBase& Base, const TTheirs& Theirs);
    // Takes a merge's lines; indexes them at once unless a save asked to index them while it writes.
    void LoadMerged(StoreMerge::TResult& Merged, TTheirs& Theirs);
    // The index of a merge's lines, and then what the merge has to tell.
    void IndexMerged();
    // Tells OnMerge of Note, or keeps it until the merge's lines are indexed.
    void TellMerge(const TMergeNote& Note);

    std::string m_fileName;
    std::string m_password;
    Platform::TFiles& m_files;
    const Platform::TLocale& m_locale;
    std::unique_ptr<TStoreData> m_d;
    TStoreLines m_linesView;
    bool m_released = false;
};
