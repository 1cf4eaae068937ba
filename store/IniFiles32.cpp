/*
 * Holds an INI-style file in memory as references to its lines, with an index of the section
 * headers beside them. Loading splits the text, indexes each line as it comes and, when the first
 * line is marked as encrypted, decrypts the whole and splits it again. The references point into
 * the loaded text or into strings written since, so that memory has to outlive them. Lookups find
 * a header and walk the lines up to the next one. Changes stay in memory until a save, which first
 * merges what changed in the file, then writes the lines out and settles the result.
 */
#include "store/IniFiles32.h"

#include "store/IniFiles32Data.h"

#include "platform/Files.h"
#include "store/CommaText.h"
#include "store/FileCrypt.h"
#include "text/LocaleText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_set>
#include <utility>

namespace {

using namespace StoreLines;

// The key is what stands before the first "=", trimmed. A line without "=" gives the same empty
// view as one with nothing before it, and callers take empty as "no key here". The view points
// into Line.
std::string_view KeyView(std::string_view Line) {
    auto Eq = Line.find('=');
    return Eq == std::string_view::npos ? std::string_view{} : Trim(Line.substr(0, Eq));
}

// Key counts as found wherever it begins before the first "=", also inside a longer name:
// "MyName=x" gives "x" for "Name". SectionValue therefore compares the whole key with KeyView
// first. An empty result means either no match or an empty value.
std::string_view ValueView(std::string_view Line, std::string_view Key) {
    if (Line.empty() || Key.empty()) return {};
    auto Eq = Line.find('=');
    if (Eq == std::string_view::npos) return {};
    // The first occurrence of Key begins before the first "=" exactly when one fits in this prefix.
    std::string_view Head = Line.substr(0, std::min(Line.size(), Eq + Key.size() - 1));
    if (Head.find(Key) == std::string_view::npos) return {};
    return Trim(Line.substr(Eq + 1));
}

void LowerAsciiLetters(std::string& S) {
    for (char& C : S) {
        // Bytes outside A to Z stay as they are, so multi-byte UTF-8 characters are not damaged.
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
    }
}

bool Contains(std::string_view Text, std::string_view Part) {
    // An empty Part is contained in nothing here, whereas find alone would report it at position
    // 0.
    return !Part.empty() && Text.find(Part) != std::string_view::npos;
}

// The file format has no escape for line breaks: a break inside a written line would split it, and
// the part after the break would leave its key. Each CR LF pair, CR or LF becomes one blank instead.
std::string OneLine(std::string_view S) {
    if (S.find_first_of("\r\n") == std::string_view::npos) return std::string(S);
    std::string R;
    R.reserve(S.size());
    for (std::size_t I = 0; I < S.size(); ++I) {
        // The CR of a pair is skipped and its LF becomes the blank, so "a\r\nb" turns into "a b"
        // with one blank.
        if (S[I] == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
        R.push_back(S[I] == '\r' || S[I] == '\n' ? ' ' : S[I]);
    }
    return R;
}

std::string NotRegularText(const std::string& Path) {
    return "\"" + Path + "\" is not a regular file";
}

// Called before Strings is first used, so a null list ends in an exception instead of a null
// access. Line goes into the message and has no other effect.
void RequireStrings(const TLineList* Strings, int Line) {
    if (!Strings) {
        throw EAssertionFailed("Param Strings must be assigned (INIFiles32, line " + std::to_string(Line) +
                               ")");
    }
}

} // namespace

// ---- Lines and index ----------------------------------------------------------------------------------

// Splitting text into lines, piece by piece as it arrives.
struct TIniFile32::TSplit : StoreLines::TLineSplit {};

// ---- Lines --------------------------------------------------------------------------------------------

void CheckReplaced(const Platform::ReplaceResult& Result, const std::string& Path) {
    // Replaced returns normally and the failures become exceptions, so a caller does not go on to
    // treat a failed write as done.
    switch (Result.Result) {
    case Platform::ReplaceResult::Outcome::Replaced:
        return;
    case Platform::ReplaceResult::Outcome::CannotCreate:
        throw EFCreateError("Cannot create file \"" + Path + "\". " +
                            Platform::SystemErrorText(Result.Error));
    case Platform::ReplaceResult::Outcome::WriteFailed:
        throw EWriteError("Stream write error");
    case Platform::ReplaceResult::Outcome::NotRegularFile:
        throw EFCreateError(NotRegularText(Path));
    }
}

std::size_t TStoreLines::size() const {
    return m_data->Refs.size();
}

std::string_view TStoreLines::operator[](std::size_t I) const {
    return m_data->Line(I);
}

std::string_view TIniFile32::Line(std::size_t I) const {
    return m_d->Line(I);
}
std::string_view TIniFile32::NameOf(const THeader& H) const {
    // Names are kept as offsets into one shared buffer, which stay right when the buffer grows and
    // moves. The view returned here does not survive such a move.
    return {m_d->Names.data() + H.NameOffset, H.NameSize};
}

// Copies each line, so the list stays usable after the store changes, unlike the views that
// operator[] gives.
TLineList TStoreLines::ToList() const {
    TLineList List;
    List.reserve(size());
    for (std::size_t I = 0; I < size(); ++I)
        List.emplace_back((*this)[I]);
    return List;
}

bool TIniFile32::SplitMore(TSplit& Split, const char* Base, std::size_t Avail, bool Final) {
    // The first callback takes each finished line; the second lets the splitter discard everything
    // gathered so far. The references taken point into the text at Base and hold while it stays in
    // place.
    return StoreLines::SplitMore(
        Split, Base, Avail, Final, [this](const char* Data, std::size_t Size) { AddLine(Data, Size); },
        [this] { ClearLinesAndIndex(); });
}

void TIniFile32::AddLine(const char* Data, std::size_t Size) {
    // The bytes are not copied. The reference goes in before the indexing, which is told the
    // line's position.
    m_d->Refs.push_back({Data, Size});
    IndexLastLine(m_d->Refs.size() - 1);
}

void TIniFile32::ClearLinesAndIndex() {
    // The references go before the memory they may point to. FileText is not released here: the
    // loading methods replace it once the new lines have been split.
    m_d->Refs.clear();
    m_d->KeptText.reset();
    m_d->Written.clear();
    m_d->Headers.clear();
    m_d->Candidates.clear();
    m_d->Names.clear();
}

// ---- Life cycle and file ------------------------------------------------------------------------------

TIniFile32::TIniFile32(std::string FileName, std::string Password, Platform::TFiles& Files,
                       const Platform::TLocale& Locale)
    : m_fileName(std::move(FileName)), m_password(std::move(Password)), m_files(Files), m_locale(Locale),
      m_d(std::make_unique<TStoreData>()), m_linesView(m_d.get()) {
    // Only a regular file is a store: a device or a pipe at its path is never read, written or
    // replaced, and a pipe would block the start.
    switch (m_files.KindOf(m_fileName)) {
    case Platform::FileKind::Regular:
        break;
    case Platform::FileKind::Other:
        throw EFOpenError(NotRegularText(m_fileName));
    case Platform::FileKind::Folder: // no file can be made where a folder is
        throw EInOutError(Platform::InOutErrorText(EISDIR), EISDIR);
    case Platform::FileKind::Missing:
        if (int E = m_files.CreateEmptyFile(m_fileName)) throw EInOutError(Platform::InOutErrorText(E), E);
        break;
    }
    // An exception from here, for example for a wrong password, ends the construction. The
    // destructor then does not run, so nothing is saved over the file.
    LoadFile();
}

TIniFile32::~TIniFile32() {
    if (m_released) return;
    try {
        SaveFile();
    } catch (...) {
        // A destructor cannot report; owners that care call Destroy.
    }
}

void TIniFile32::Destroy() {
    if (m_released) return;
    // When the save throws, m_released is still false and the lines are still there, so the caller
    // can try again; the destructor will also try.
    SaveFile();
    Abandon();
}

void TIniFile32::Abandon() {
    ClearLinesAndIndex();
    m_d->FileText.reset();
    RebuildFirstByKey();
    // Without this flag the destructor would save the store just emptied over the file.
    m_released = true;
}

void TIniFile32::ReserveFor(std::size_t Bytes) {
    // Generous: memory reserved but never touched costs nothing.
    m_d->Refs.reserve(Bytes / 8 + 16);
    // These are estimates, not limits: a file of 3,200 bytes gets room for 416 lines and 116
    // headers, and the containers can still grow.
    m_d->Headers.reserve(Bytes / 32 + 16);
    m_d->Candidates.reserve(Bytes / 32 + 16);
    m_d->Names.reserve(Bytes / 8 + 64);
}

void TIniFile32::LoadFile() {
    ClearLinesAndIndex();
    // Set before the first line arrives. FinishLoading calls MakeDeferredKeys whether the
    // decryption succeeds or throws.
    m_d->DeferKeys = true;
    TSplit Split;
    Platform::FileBytes Bytes;
    // Taken before the reading: a change that lands while the file is read then still shows later.
    const Platform::FileStamp Stamp = m_files.StampOf(m_fileName);
    // The lines are split and indexed, and the bytes hashed, piece by piece as the file arrives, while
    // each piece is fresh in the processor's cache: a large store is then read with one pass over memory
    // instead of several.
    StoreMerge::TByteHash Hashing;
    std::size_t Hashed = 0;
    int E = m_files.ReadWholeFile(m_fileName, Bytes,
                                  [&](const char* Data, std::size_t Read, std::size_t Expected) {
                                      // Reserves on the first piece, when the expected size is
                                      // known. Later pieces find capacity and skip this.
                                      if (m_d->Refs.capacity() == 0) ReserveFor(Expected);
                                      // Read counts from the start of the file, so just the new
                                      // tail is hashed: after pieces ending at 1,000 and 1,500,
                                      // the second adds the 500 bytes from offset 1,000.
                                      Hashing.Add({Data + Hashed, Read - Hashed});
                                      Hashed = Read;
                                      return SplitMore(Split, Data, Read, false);
                                  });
    if (E) throw EFOpenError("Cannot open file \"" + m_fileName + "\". " + Platform::SystemErrorText(E));
    // The last call says that no more text follows, so that a last line without a line break is
    // taken too.
    SplitMore(Split, Bytes.Data.get(), Bytes.Size, true);
    const std::uint64_t BytesHash = Hashing.Value();
    // The buffer changes owner but its bytes stay where they are, so the line references remain
    // valid.
    m_d->FileText = std::move(Bytes.Data);
    FinishLoading();
    // Comes last: when decryption throws, the file is not recorded as seen.
    RecordSeen(Stamp, BytesHash);
}

void TIniFile32::LoadText(std::string_view Text) {
    // Has to come before the lines are cleared, as in the other methods that change them: the base
    // is taken from the lines before the change.
    TakeBase();
    ClearLinesAndIndex();
    m_d->DeferKeys = true;
    ReserveFor(Text.size());
    Platform::TextBuffer Copy = Platform::NewTextBuffer(Text.size() + 1);
    std::memcpy(Copy.get(), Text.data(), Text.size());
    // The closing NUL is extra room in the buffer and is not counted in the size given to
    // SplitMore.
    Copy.get()[Text.size()] = '\0';
    TSplit Split;
    SplitMore(Split, Copy.get(), Text.size(), true);
    m_d->FileText = std::move(Copy);
    FinishLoading();
}

void TIniFile32::FinishLoading() {
    try {
        DecryptIfMarked();
    } catch (...) {
        MakeDeferredKeys(); // the lines read stay usable
        RebuildFirstByKey();
        throw;
    }
    // The keys have to exist before RebuildFirstByKey runs; the failure path above keeps the same
    // order.
    MakeDeferredKeys();
    // The headers are resolved now, while the store may still be opened on a thread of its own: every
    // listing needs them.
    RebuildFirstByKey(true);
}

void TIniFile32::DecryptIfMarked() {
    // The first line alone decides, and its case matters. A marked text opened with an empty
    // password throws, because the check value of an empty password is empty and the text always
    // has something after the mark.
    if (m_d->Refs.empty() || !Line(0).starts_with("enc")) return;
    std::string Joined;
    for (std::size_t I = 0; I < m_d->Refs.size(); ++I)
        Joined.append(Line(I)).append("\r\n");
    // A wrong password throws here, before anything is cleared, so the lines as read are still in
    // place for FinishLoading to index.
    std::string Plain = DecryptFileText(Joined, m_password);
    Platform::TextBuffer Text = Platform::NewTextBuffer(Plain.size() + 1);
    std::memcpy(Text.get(), Plain.data(), Plain.size() + 1);
    // The old lines point into the old FileText, so they are dropped before that buffer is
    // replaced below.
    ClearLinesAndIndex();
    TSplit Split;
    SplitMore(Split, Text.get(), Plain.size(), true);
    m_d->FileText = std::move(Text);
}

std::function<std::string_view()> TIniFile32::TextPieces(std::size_t SkipBegin, std::size_t SkipEnd) const {
    const std::size_t N = m_d->Refs.size();
    // Counts the lines left out: with 10 lines and a skip from 4 to 7 it is 3. When both bounds
    // are npos nothing is skipped and it is 0.
    const std::size_t Skipped = SkipBegin < N ? std::min(SkipEnd, N) - SkipBegin : 0;
    // Appends lines to Out until it holds at least Limit bytes or the lines run out.
    auto Fill = [this, N, SkipBegin, SkipEnd](std::size_t& I, std::string& Out, std::size_t Limit) {
        while (Out.size() < Limit) {
            // Jumps over the skipped lines when the walk reaches the first of them.
            if (I == SkipBegin) I = SkipEnd;
            if (I >= N) break;
            Out.append(Line(I++)).append("\r\n");
        }
    };
    // Encryption needs the whole text at once, so it goes out as one piece. When no lines remain,
    // the branch is passed over and an empty text is written, even with a password.
    if (!m_password.empty() && N > Skipped) {
        std::size_t I = 0;
        std::string Plain;
        Fill(I, Plain, npos);
        auto Whole = std::make_shared<std::string>(EncryptFileText(Plain, m_password) + "\r\n");
        return [Whole, Given = false]() mutable -> std::string_view {
            // An empty piece tells the reader that the text has ended, so the second call gives
            // one.
            if (Given) return {};
            Given = true;
            return *Whole;
        };
    }
    // The text goes out in pieces of about a megabyte instead of one copy of the whole file.
    auto Buffer = std::make_shared<std::string>();
    Buffer->reserve((1u << 20) + 4096);
    return [Fill, Buffer, I = std::size_t{0}]() mutable -> std::string_view {
        // The buffer is reused, so a piece is valid until the next call. A piece ends with the
        // line that takes it to the limit or past it, and lines are not split between pieces.
        Buffer->clear();
        Fill(I, *Buffer, 1u << 20);
        return *Buffer;
    };
}

void TIniFile32::WriteText(const std::function<void(std::string_view Piece)>& Sink) const {
    // Gives the same bytes a save would write, encryption included, but leaves the file alone.
    auto Pieces = TextPieces(npos, npos);
    for (std::string_view Piece = Pieces(); !Piece.empty(); Piece = Pieces())
        Sink(Piece);
}

std::uint64_t TIniFile32::WriteLines(std::size_t SkipBegin, std::size_t SkipEnd, Platform::Displaced& Seen) {
    // The hash of the bytes written, as a read of the file hashes them whole.
    StoreMerge::TByteHash BytesHash;
    auto Pieces = TextPieces(SkipBegin, SkipEnd);
    CheckReplaced(m_files.ExchangeFile(
                      m_fileName,
                      [&]() {
                          const std::string_view Piece = Pieces();
                          // Each piece is hashed as it is handed over, because the next call
                          // overwrites it.
                          BytesHash.Add(Piece);
                          return Piece;
                      },
                      m_d->Expected, Seen),
                  m_fileName);
    // Reached after a successful replacement; otherwise CheckReplaced has thrown and the caller
    // does not settle the write.
    return BytesHash.Value();
}

void TIniFile32::SaveFile() {
    // The lines a merge gives are indexed on a thread of their own while they are written: both only
    // read the lines, and the index is whole again before anything else happens.
    m_d->IndexAfterMerge = true;
    try {
        MergeChangesFromFile();
    } catch (...) {
        m_d->IndexAfterMerge = false;
        // The merge may already have put new lines in place before it failed, so their index is
        // made here to keep the store usable.
        if (m_d->IndexPending) IndexMerged();
        throw;
    }
    m_d->IndexAfterMerge = false;
    Platform::Displaced Seen;
    std::uint64_t Written = 0;
    std::exception_ptr IndexFailure;
    {
        // The jthread joins at the end of this block, also when WriteLines throws, so the indexing
        // has ended before the code below runs.
        std::jthread Indexing;
        if (m_d->IndexPending)
            Indexing = std::jthread([this, &IndexFailure] {
                try {
                    IndexMerged();
                } catch (...) {
                    // An exception leaving the thread's function would end the program, so it is
                    // carried over and thrown again after the join.
                    IndexFailure = std::current_exception();
                }
            });
        Written = WriteLines(npos, npos, Seen);
    }
    if (IndexFailure) std::rethrow_exception(IndexFailure);
    if (m_d->PendingNote) {
        // The note is taken out before OnMerge runs, so a save made from the handler does not
        // report it again. When the write fails, the note stays for the next save.
        const TMergeNote Note = *std::exchange(m_d->PendingNote, std::nullopt);
        if (OnMerge) OnMerge(Note);
    }
    SettleWrite(Written, std::move(Seen));
    if (OnChange) OnChange(this);
}

// ---- Line rules ---------------------------------------------------------------------------------------

bool TIniFile32::IsSectionHeader(std::string_view Line) {
    std::string_view T = Trim(Line);
    // What stands between the brackets is not looked at, so "[]" is a header too. A lone "[" is
    // not, as it does not end in "]".
    return !T.empty() && T.front() == '[' && T.back() == ']';
}

std::string TIniFile32::KeyOfLine(std::string_view Line) {
    return std::string(KeyView(Line));
}

std::string TIniFile32::ValueOfLine(std::string_view Line, std::string_view Key) {
    return std::string(ValueView(Line, Key));
}

std::string TIniFile32::SectionNameOfHeader(std::string_view Line) {
    return std::string(ListedName(Line));
}

void TIniFile32::InsertLine(std::size_t Pos, std::string Text) {
    TakeBase();
    // The text is stored first because the reference points into the stored string, which must not
    // move while a line uses it.
    const std::string& Stored = m_d->Written.emplace_back(std::move(Text));
    auto& Refs = m_d->Refs;
    Refs.insert(Refs.begin() + static_cast<std::ptrdiff_t>(Pos), {Stored.data(), Stored.size()});
    if (Pos + 1 < Refs.size()) {
        // Positions at or after Pos go up by one and npos stays: inserting at 5 moves a header
        // from 5 to 6 and leaves one at 4. The new line is indexed afterwards, so its own entry is
        // not shifted.
        auto Shift = [Pos](std::size_t& P) { P += P != npos && P >= Pos; };
        for (auto& H : m_d->Headers)
            Shift(H.Pos), Shift(H.Found);
        for (auto& C : m_d->Candidates)
            Shift(C.Pos);
    }
    IndexLine(Pos);
}

void TIniFile32::ReplaceLine(std::size_t Pos, std::string Text) {
    TakeBase();
    // UnindexLine is given just the position, so it has to run while the old line is still there.
    UnindexLine(Pos);
    const std::string& Stored = m_d->Written.emplace_back(std::move(Text));
    m_d->Refs[Pos] = {Stored.data(), Stored.size()};
    IndexLine(Pos);
}

std::size_t TIniFile32::SectionEnd(std::size_t Pos) const {
    // The search relies on the headers being in ascending order of position. With headers at 0, 4
    // and 9 in 12 lines, the section at 4 ends at 9 and the one at 9 ends at 12.
    auto Next = std::upper_bound(m_d->Headers.begin(), m_d->Headers.end(), Pos,
                                 [](std::size_t P, const THeader& H) { return P < H.Pos; });
    return Next == m_d->Headers.end() ? m_d->Refs.size() : Next->Pos;
}

std::size_t TIniFile32::SectionEndOfHeader(std::size_t I) const {
    // The same end as SectionEnd gives, without the search, for loops that already know the
    // header's index.
    return I + 1 < m_d->Headers.size() ? m_d->Headers[I + 1].Pos : m_d->Refs.size();
}

bool TIniFile32::SectionValue(std::size_t Pos, std::size_t End, std::string_view Key,
                              std::string& Value) const {
    for (std::size_t I = Pos + 1; I < End; ++I) {
        if (KeyView(Line(I)) == Key) {
            std::string_view V = ValueView(Line(I), Key);
            // The first line with the key decides. When its value is empty, the key counts as
            // missing and later lines with the same key are not tried.
            if (V.empty()) return false;
            Value.assign(V);
            return true;
        }
    }
    return false;
}

std::string TIniFile32::SearchText(std::size_t Pos, std::size_t End, bool AnyCase) const {
    TLineList Values;
    for (std::size_t I = Pos + 1; I < End; ++I) {
        std::string_view K = KeyView(Line(I));
        // Just the values are searched, not the keys. They are joined as comma text, so a phrase
        // is compared with the encoded form, in which quotes are doubled.
        if (!K.empty()) Values.emplace_back(ValueView(Line(I), K));
    }
    std::string Text = EncodeCommaText(Values);
    if (AnyCase) LowerAsciiLetters(Text);
    return Text;
}

// ---- Section and key operations -----------------------------------------------------------------------

int TIniFile32::SectionCount() const {
    return static_cast<int>(m_d->Headers.size());
}

int TIniFile32::IndexOfSection(std::string_view Section) const {
    std::size_t Pos = FindHeader(Section);
    // The number is the header's position among the lines, not its rank among the sections.
    return Pos == npos ? -1 : static_cast<int>(Pos);
}

std::string TIniFile32::ReadString(std::string_view Section, std::string_view Key,
                                   std::string_view Default) const {
    if (m_d->Refs.empty()) return std::string(Default);
    std::size_t Pos = FindHeader(Section);
    std::string Value;
    // A missing section, a missing key and an empty value all lead to Default.
    if (Pos == npos || !SectionValue(Pos, SectionEnd(Pos), Key, Value)) return std::string(Default);
    return Value;
}

void TIniFile32::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
    const std::string S = OneLine(Section), K = OneLine(Key);
    std::size_t Pos = FindHeader(S);
    if (Pos == npos) {
        // A new section starts with an empty line, also when the store has no lines yet.
        InsertLine(m_d->Refs.size(), "");
        InsertLine(m_d->Refs.size(), "[" + S + "]");
        if (!K.empty()) InsertLine(m_d->Refs.size(), K + "=" + OneLine(Value));
        return;
    }
    // An empty key asks for the section alone, which exists at this point.
    if (K.empty()) return;
    std::size_t End = SectionEnd(Pos), I = Pos + 1;
    // Stops at the key's line or at the first empty line, whichever comes first, and that line is
    // replaced. Writing y=2 to a section holding "x=1" and an empty line puts y=2 in place of the
    // empty line. A section with neither gets the line at its end.
    while (I < End && !Line(I).empty() && KeyView(Line(I)) != K)
        ++I;
    if (I < End) {
        ReplaceLine(I, K + "=" + OneLine(Value));
    } else {
        InsertLine(End, K + "=" + OneLine(Value));
    }
}

bool TIniFile32::EraseSection(std::string_view Section) {
    auto Lines = [this, Section] {
        std::string Text;
        if (const std::size_t Pos = FindHeader(Section); Pos != npos)
            for (std::size_t I = Pos, End = SectionEnd(Pos); I < End; ++I)
                Text.append(Line(I)).append("\n");
        return Text;
    };
    // The section's text from before the merge is kept to tell whether the merge changed it.
    const std::string Before = Lines();
    MergeChangesFromFile();
    std::size_t Pos = FindHeader(Section);
    // The merge can move the header, so it is looked up again. When the section is gone or reads
    // differently now, nothing is erased, but the merged lines stay.
    if (Pos == npos || Lines() != Before) return false;
    std::size_t End = SectionEnd(Pos);
    // Write first: when the write fails the lines stay as they were, so the section is not silently
    // lost at the next write that succeeds.
    Platform::Displaced Seen;
    const std::uint64_t Written = WriteLines(Pos, End, Seen);
    // The lines without the section are what was written; a change the write displaced is merged over
    // the base from before it.
    if (DisplacedAsExpected(Seen))
        m_d->BaseIsLines = false;
    else
        TakeBase();
    RemoveLines(Pos, End);
    SettleWrite(Written, std::move(Seen));
    if (OnChange) OnChange(this);
    return true;
}

bool TIniFile32::RemoveSection(std::string_view Section) {
    std::size_t Pos = FindHeader(Section);
    // Works in memory alone: unlike EraseSection it does not merge, write or call OnChange.
    if (Pos == npos) return false;
    RemoveLines(Pos, SectionEnd(Pos));
    return true;
}

void TIniFile32::RemoveLines(std::size_t Pos, std::size_t End) {
    TakeBase();
    const std::size_t Count = End - Pos;
    auto& Refs = m_d->Refs;
    Refs.erase(Refs.begin() + static_cast<std::ptrdiff_t>(Pos),
               Refs.begin() + static_cast<std::ptrdiff_t>(End));
    auto Shift = [&](std::size_t P) { return P >= End ? P - Count : P; };
    std::erase_if(m_d->Headers, [&](const THeader& H) { return H.Pos >= Pos && H.Pos < End; });
    for (auto& H : m_d->Headers)
        H.Pos = Shift(H.Pos);
    std::erase_if(m_d->Candidates, [&](const TCandidate& C) { return C.Pos >= Pos && C.Pos < End; });
    for (auto& C : m_d->Candidates)
        C.Pos = Shift(C.Pos);
    // Comes last because it has to see the final positions.
    RebuildFirstByKey();
}

void TIniFile32::ReadSections(TLineList* Strings) const {
    RequireStrings(Strings, 479);
    Strings->clear();
    Strings->reserve(m_d->Headers.size());
    // Names come in the order of the file, and a name used by two headers is listed twice.
    for (const THeader& H : m_d->Headers)
        Strings->emplace_back(NameOf(H));
}

void TIniFile32::ReadKeyValues(std::string_view Key, TLineList* Strings) const {
    RequireStrings(Strings, 426);
    Strings->clear();
    for (std::size_t I = 0; I < m_d->Refs.size(); ++I) {
        // ValueView alone decides here, so a line whose key merely contains Key contributes its
        // value as well.
        std::string_view V = ValueView(Line(I), Key);
        if (!V.empty()) Strings->emplace_back(V);
    }
}

void TIniFile32::ReadDistinctKeyValues(std::string_view Key, TLineList* Strings) const {
    RequireStrings(Strings, 426);
    Strings->clear();
    // The views point into the store's lines, not into Strings, whose texts may move as the list
    // grows.
    std::unordered_set<std::string_view> Seen;
    for (std::size_t I = 0; I < m_d->Refs.size(); ++I) {
        std::string_view V = ValueView(Line(I), Key);
        if (!V.empty() && Seen.insert(V).second) Strings->emplace_back(V);
    }
}

void TIniFile32::ReadSectionValues(std::string_view Section, TLineList* Strings) const {
    RequireStrings(Strings, 650);
    Strings->clear();
    if (m_d->Refs.empty()) return;
    std::size_t Pos = FindHeader(Section);
    if (Pos == npos) return;
    for (std::size_t I = Pos + 1, End = SectionEnd(Pos); I < End; ++I) {
        std::string_view K = KeyView(Line(I));
        // Empty values are kept, so the list has one entry for each line with a key.
        if (!K.empty()) Strings->emplace_back(ValueView(Line(I), K));
    }
}

void TIniFile32::ReadSectionsByValue(std::string_view Key, std::string_view Value, bool Matching, bool Exact,
                                     TLineList* Strings) const {
    RequireStrings(Strings, 345);
    Strings->clear();
    std::string LowValue(Value);
    LowerAsciiLetters(LowValue);
    // Sections listed under a name that resolves to another header share that header's value.
    std::unordered_map<std::size_t, std::string> Shared;
    std::string S;
    // Has to run before Found is read below.
    ResolveHeaders();
    for (std::size_t HI = 0; HI < m_d->Headers.size(); ++HI) {
        const THeader& H = m_d->Headers[HI];
        if (H.Found == npos) {
            // "NIL" stands for a missing or empty value, so an exact search for "NIL" lists the
            // sections without one.
            S = "NIL";
        } else if (H.Found == H.Pos) {
            if (!SectionValue(H.Pos, SectionEndOfHeader(HI), Key, S)) S = "NIL";
        } else {
            auto [It, Added] = Shared.try_emplace(H.Found);
            // The value is looked up once for each header that others resolve to, then reused.
            if (Added && !SectionValue(H.Found, SectionEnd(H.Found), Key, It->second)) It->second = "NIL";
            S = It->second;
        }
        bool Contained = false;
        if (!Exact) {
            std::string LowS = S;
            LowerAsciiLetters(LowS);
            Contained = Contains(LowS, LowValue);
        }
        // Counts the conditions that hold, and the name is listed that many times. With "*",
        // Matching false and Exact true, a section holding "a" meets the first and the fourth
        // condition and is listed twice.
        int Adds = (Value == "*" && S != "NIL") + (Matching && Exact && S == Value) +
                   (Matching && !Exact && Contained) + (!Matching && Exact && S != Value) +
                   (!Matching && !Exact && !Contained);
        if (Adds) {
            std::string Name = std::string(NameOf(H));
            for (int I = 1; I < Adds; ++I)
                Strings->push_back(Name);
            Strings->push_back(std::move(Name));
        }
    }
}

void TIniFile32::Search(std::string_view Phrase, bool AnyCase, bool Unique, TLineList* Strings) const {
    RequireStrings(Strings, 390);
    Strings->clear();
    std::string Wanted;
    Wanted.reserve(Phrase.size() + 2);
    // With Unique the phrase must stand between two blanks, so "cat" is not found at the very
    // start or end of a text.
    if (Unique) Wanted.push_back(' ');
    Wanted.append(Phrase);
    if (Unique) Wanted.push_back(' ');
    if (Wanted.empty()) return;
    if (AnyCase) LowerAsciiLetters(Wanted);
    std::unordered_map<std::size_t, std::string> Shared;
    std::string Text;
    ResolveHeaders();
    for (std::size_t HI = 0; HI < m_d->Headers.size(); ++HI) {
        const THeader& H = m_d->Headers[HI];
        std::string Name = std::string(NameOf(H));
        if (H.Found == npos) {
            // A header that resolves to nothing can still be found by its name.
            Text.clear();
        } else if (H.Found == H.Pos) {
            Text = SearchText(H.Pos, SectionEndOfHeader(HI), AnyCase);
        } else {
            auto [It, Added] = Shared.try_emplace(H.Found);
            if (Added) It->second = SearchText(H.Found, SectionEnd(H.Found), AnyCase);
            Text = It->second;
        }
        std::string Folded = Name;
        // The folded copy is used for comparing; the list gets the name in its own case.
        if (AnyCase) LowerAsciiLetters(Folded);
        if (Contains(Text, Wanted) || Contains(Folded, Wanted)) Strings->push_back(std::move(Name));
    }
}
