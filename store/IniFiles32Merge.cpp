// The store and a file changed elsewhere: what the store last saw of its file, and the merge of the
// file's changes before each write, so that a write never throws away what another program or a sync
// engine put there.
#include "store/FileCrypt.h"
#include "store/IniFiles32Data.h"
#include "text/LocaleText.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Whether Name is a sync engine's conflict copy of the file named Stem + Ext: Syncthing's
// "<stem>.sync-conflict-<date>-<time>-<device><ext>", Nextcloud's "<stem> (conflicted copy <date>
// <time>)<ext>", Dropbox's "<stem> (<name>'s conflicted copy <date>)<ext>".
bool IsConflictCopy(std::string_view Name, std::string_view Stem, std::string_view Ext) {
    if (Name.size() <= Stem.size() + Ext.size() || !Name.starts_with(Stem) || !Name.ends_with(Ext)) return false;
    const std::string_view Middle = Name.substr(Stem.size(), Name.size() - Stem.size() - Ext.size());
    if (Middle.starts_with(".sync-conflict-")) return true;
    return Middle.starts_with(" (") && Middle.ends_with(")") && Middle.find("conflicted copy") != std::string_view::npos;
}

// A real file's path in parts: its folder, its name, and the name's stem and extension (".ini").
struct TPathParts {
    std::string Folder, Name, Stem, Ext;
};
TPathParts PartsOf(const std::string& Real) {
    const std::size_t Slash = Real.rfind('/');
    TPathParts P;
    P.Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Real.substr(0, Slash);
    P.Name = Slash == std::string::npos ? Real : Real.substr(Slash + 1);
    const std::size_t Dot = P.Name.rfind('.');
    P.Stem = Dot == std::string::npos || Dot == 0 ? P.Name : P.Name.substr(0, Dot);
    P.Ext = Dot == std::string::npos || Dot == 0 ? std::string() : P.Name.substr(Dot);
    return P;
}

// A write that keeps meeting a changed file gives up after this many writes and keeps the other side's
// file aside: two programs writing in turn must not hold each other in a loop.
constexpr int kWritesWhileChanging = 3;

} // namespace

// A store file's bytes as read, with their lines and their hash.
struct TIniFile32::TRead {
    Platform::FileBytes Bytes;
    std::vector<std::string_view> Lines; // views into Bytes
    std::uint64_t Hash = 0;

    std::string_view Text() const { return {Bytes.Data.get(), Bytes.Size}; }

    // Reads the file at Path, split into lines and hashed piece by piece as it arrives, while each piece
    // is fresh in the processor's cache. Returns 0 or the errno value.
    int ReadFrom(Platform::TFiles& Files, const std::string& Path) {
        Lines.clear();
        StoreMerge::TByteHash Hashing;
        std::size_t Hashed = 0;
        StoreLines::TLineSplit Split;
        auto Add = [this](const char* Data, std::size_t Size) { Lines.emplace_back(Data, Size); };
        auto Restart = [this] { Lines.clear(); };
        const int Error = Files.ReadWholeFile(Path, Bytes, [&](const char* Data, std::size_t Read, std::size_t Expected) {
            if (Lines.capacity() == 0) Lines.reserve(Expected / 16 + 16);
            Hashing.Add({Data + Hashed, Read - Hashed});
            Hashed = Read;
            StoreLines::SplitMore(Split, Data, Read, false, Add, Restart);
            return true; // all of it: the hash is that of all its bytes
        });
        if (Error != 0) return Error;
        StoreLines::SplitMore(Split, Bytes.Data.get(), Bytes.Size, true, Add, Restart);
        Hash = Hashing.Value();
        return 0;
    }
    // Takes bytes read otherwise.
    static TRead Of(Platform::FileBytes Bytes) {
        TRead R;
        R.Bytes = std::move(Bytes);
        R.Lines = StoreMerge::LinesOf(R.Text());
        R.Hash = StoreMerge::HashBytes(R.Text());
        return R;
    }
};

// A store file as another side left it: its text, which a merge hands to the store whole, and its lines.
struct TIniFile32::TTheirs {
    Platform::TextBuffer Text;
    std::size_t Size = 0;
    std::vector<std::string_view> Lines;

    // Takes Read's block and lines; when the file is encrypted, the decrypted text, in a block of its
    // own. Throws when it does not decrypt with Password.
    static TTheirs Of(TRead& Read, const std::string& Password) {
        TTheirs T;
        if (!Read.Text().starts_with("enc")) {
            T.Size = Read.Bytes.Size;
            T.Text = std::move(Read.Bytes.Data);
            T.Lines = std::move(Read.Lines);
            return T;
        }
        std::string Joined;
        for (std::string_view L : Read.Lines)
            Joined.append(L).append("\r\n");
        const std::string Plain = DecryptFileText(Joined, Password);
        T.Text = Platform::NewTextBuffer(Plain.size() + 1);
        std::memcpy(T.Text.get(), Plain.data(), Plain.size());
        T.Size = Plain.size();
        T.Lines = StoreMerge::LinesOf({T.Text.get(), T.Size});
        return T;
    }
};

void TIniFile32::RecordSeen(const Platform::FileStamp& Stamp, std::uint64_t BytesHash) {
    m_d->Seen = Stamp;
    m_d->SeenBytes = BytesHash;
    // The lines are the file now: the base is taken from them when they first change, or when a merge
    // needs it, so that a start or a write that no edit follows pays nothing for it.
    m_d->Base.clear();
    m_d->BaseIsLines = true;
}

void TIniFile32::TakeBase() {
    if (!m_d->BaseIsLines) return;
    m_d->BaseIsLines = false;
    m_d->Base = StoreMerge::BaseOf(m_d->Refs);
}

void TIniFile32::MergeChangesFromFile() {
    MergeFile(true);
}

bool TIniFile32::TakeChangesFromFile() {
    return MergeFile(false);
}

StoreMerge::TResult TIniFile32::MergeWith(const StoreMerge::TBase& Base, const TTheirs& Theirs) {
    const auto& Headers = m_d->Headers;
    const auto& Candidates = m_d->Candidates;
    std::size_t Next = 0; // the candidate at or after the header asked for last
    auto HeaderAt = [&](std::size_t I, std::string_view& Title, std::uint64_t& Key, bool& Known) {
        const THeader& H = Headers[I];
        Title = NameOf(H);
        // An exact header's line is its own probe: the index holds its key hash. A header is exact when
        // its name is all of it but the brackets, which its size tells without reading the line's text.
        // Headers and candidates both come in line order.
        while (Next < Candidates.size() && Candidates[Next].Pos < H.Pos)
            ++Next;
        Known = Line(H.Pos).size() == H.NameSize + 2 && Next < Candidates.size() && Candidates[Next].Pos == H.Pos;
        if (Known) Key = Candidates[Next].Hash;
        return H.Pos;
    };
    const StoreMerge::TOurHeaders OurHeaders{Headers.size(), HeaderAt};
    return StoreMerge::Merge(
        Base, m_d->Refs, Theirs.Lines,
        [this](std::size_t Count, const std::function<std::string_view(std::size_t)>& Title,
               const std::function<void(std::size_t, std::size_t)>& Hashed) {
            m_locale.TextKeyHashesIgnoreCase(Count, Title, Hashed);
        },
        &OurHeaders);
}

void TIniFile32::LoadMerged(StoreMerge::TResult& Merged, TTheirs& Theirs) {
    TakeBase();
    // The lines that come from theirs stay in their text, which the store keeps from now on; the few
    // from ours and the merge's own are copied into one block, and the rest of ours' text goes.
    const char* const From = Theirs.Text.get();
    const char* const To = From + Theirs.Size;
    auto InTheirs = [From, To](std::string_view L) {
        return !std::less<const char*>()(L.data(), From) && !std::less<const char*>()(To, L.data() + L.size());
    };
    std::size_t KeptSize = 0;
    for (std::string_view L : Merged.Lines)
        if (!InTheirs(L)) KeptSize += L.size();
    Platform::TextBuffer Kept = Platform::NewTextBuffer(KeptSize + 1);
    char* P = Kept.get();
    for (std::string_view& L : Merged.Lines) {
        if (InTheirs(L)) continue;
        if (!L.empty()) std::memcpy(P, L.data(), L.size());
        L = {P, L.size()};
        P += L.size();
    }
    m_d->Refs.swap(Merged.Lines);
    std::vector<std::string_view>().swap(Merged.Lines);
    Merged.Made.clear();
    m_d->Written.clear();
    m_d->FileText = std::move(Theirs.Text);
    m_d->KeptText = std::move(Kept);
    m_d->MergedKeys = std::move(Merged.Keys);
    m_d->IndexPending = true;
    if (!m_d->IndexAfterMerge) IndexMerged();
}

void TIniFile32::IndexMerged() {
    // The index anew over the lines, with the key hashes the merge knew.
    m_d->Headers.clear();
    m_d->Candidates.clear();
    m_d->Names.clear();
    m_d->DeferKeys = true;
    for (std::size_t I = 0; I < m_d->Refs.size(); ++I)
        IndexLastLine(I);
    MakeDeferredKeys(&m_d->MergedKeys);
    std::vector<std::pair<std::size_t, std::uint64_t>>().swap(m_d->MergedKeys);
    RebuildFirstByKey(true);
    m_d->IndexPending = false;
}

void TIniFile32::TellMerge(const TMergeNote& Note) {
    if (m_d->IndexPending) m_d->PendingNote = Note;
    else if (OnMerge) OnMerge(Note);
}

std::string TIniFile32::RealFolder() const {
    return PartsOf(m_files.RealPathOf(m_fileName)).Folder;
}

bool TIniFile32::IsOwnFileName(std::string_view Name) const {
    const TPathParts P = PartsOf(m_files.RealPathOf(m_fileName));
    return Name == P.Name || IsConflictCopy(Name, P.Stem, P.Ext);
}

int TIniFile32::TakeConflictCopies() {
    const TPathParts P = PartsOf(m_files.RealPathOf(m_fileName));
    TMergeNote Note;
    for (const std::string& Entry : m_files.FolderEntries(P.Folder)) {
        if (!IsConflictCopy(Entry, P.Stem, P.Ext)) continue;
        const std::string Copy = (P.Folder == "/" ? "" : P.Folder) + "/" + Entry;
        TRead Read;
        if (Read.ReadFrom(m_files, Copy) != 0) continue;
        TTheirs Theirs;
        try {
            Theirs = TTheirs::Of(Read, m_password);
        } catch (const std::exception&) {
            continue; // another password's file: left where it is
        }
        // No base: what only the copy holds is added, what both hold differently is kept twice, and
        // nothing is deleted.
        StoreMerge::TResult Merged = MergeWith({}, Theirs);
        const int Conflicts = Merged.Conflicts;
        LoadMerged(Merged, Theirs);
        SaveFile();
        // Out of the synced folder, kept: the copy has been taken in.
        const std::string Kept = m_files.UserDataFolder() + "/merged";
        if (m_files.CreateFolder(Kept) == 0)
            Platform::MakeUnderFreeName(Kept + "/" + Entry, {},
                                        [&](const std::string& To) { return m_files.MoveFile(Copy, To); });
        ++Note.ConflictCopies;
        Note.Conflicts += Conflicts;
    }
    if (Note.ConflictCopies == 0) return 0;
    Note.Merged = true;
    if (OnMerge) OnMerge(Note);
    return Note.ConflictCopies;
}

bool TIniFile32::MergeFile(bool ForWrite) {
    const Platform::FileStamp Stamp = m_files.StampOf(m_fileName);
    if (ForWrite) {
        m_d->Expected = Stamp;
        m_d->ExpectedBytes.reset();
        if (Stamp == m_d->Seen) m_d->ExpectedBytes = m_d->SeenBytes;
    }
    if (Stamp == m_d->Seen || (!ForWrite && Stamp == m_d->Declined)) return false;
    TakeBase();
    // A file that is missing, unreadable, or empty where the store held jotlings is no other side to
    // merge: a sync engine may be halfway through replacing it. Before a write it is given two seconds
    // to settle; between writes the next look will do.
    TRead Read;
    int Error = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ForWrite ? 2 : 0);
    for (;;) {
        Error = Read.ReadFrom(m_files, m_fileName);
        const bool Settled = Error == 0 && (Read.Bytes.Size != 0 || m_d->Base.empty());
        if (Settled || std::chrono::steady_clock::now() >= Deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (Error != 0)
        return KeepOurs(ForWrite, Stamp,
                        "the store file could not be read (" + Platform::SystemErrorText(Error) + ")");
    if (ForWrite) m_d->ExpectedBytes = Read.Hash;
    return MergeText(Read, Stamp, ForWrite);
}

bool TIniFile32::KeepOurs(bool ForWrite, const Platform::FileStamp& Stamp, std::string Why, std::string CopyOfTheirs) {
    if (!ForWrite) {
        m_d->Declined = Stamp;
        return false;
    }
    TMergeNote Note;
    Note.KeptOurs = std::move(Why);
    Note.CopyOfTheirs = std::move(CopyOfTheirs);
    TellMerge(Note);
    return false;
}

std::string TIniFile32::KeepCopyOfTheirs(std::string_view Text) {
    const std::string Folder = m_files.UserDataFolder() + "/merged";
    if (m_files.CreateFolder(Folder) != 0) return {};
    return Platform::MakeUnderFreeName(Folder + "/" + m_fileName.substr(m_fileName.rfind('/') + 1) + ".theirs", {},
                                       [&](const std::string& Copy) {
                                           return Platform::ErrorOf(m_files.WriteNewFile(Copy, Platform::OnePiece(Text)));
                                       })
        .value_or(std::string());
}

bool TIniFile32::MergeText(TRead& Read, const Platform::FileStamp& Stamp, bool ForWrite) {
    const std::string_view Text = Read.Text();
    if (Text.empty() && !m_d->Base.empty()) return KeepOurs(ForWrite, Stamp, "the store file was found empty");
    if (Read.Hash == m_d->SeenBytes) {
        m_d->Seen = Stamp; // touched, not changed
        return false;
    }
    // Text stays valid: its block moves into Theirs, or stays in Read when it is encrypted.
    TTheirs Theirs;
    try {
        Theirs = TTheirs::Of(Read, m_password);
    } catch (const std::exception& E) {
        return KeepOurs(ForWrite, Stamp, std::string("the store file could not be decrypted (") + E.what() + ")");
    }
    StoreMerge::TResult Merged = MergeWith(m_d->Base, Theirs);
    // A merge that would delete most of the jotlings is more likely a damaged or foreign file than the
    // user's wish: the lines stay, and the other side's file is kept aside for the user to look at.
    if (Merged.DeletedOfOurs > 10 && Merged.DeletedOfOurs * 2 > Merged.OursCount) {
        if (!ForWrite) return KeepOurs(false, Stamp, {}); // the write that follows decides, once
        return KeepOurs(true, Stamp,
                        "a merge with the store file would have deleted " + std::to_string(Merged.DeletedOfOurs) +
                            " of " + std::to_string(Merged.OursCount) + " jotlings",
                        KeepCopyOfTheirs(Text));
    }
    TMergeNote Note;
    Note.Conflicts = Merged.Conflicts;
    LoadMerged(Merged, Theirs);
    if (!ForWrite) {
        // The file is theirs now: it is what the store has seen, and the base of the next merge.
        m_d->Seen = Stamp;
        m_d->SeenBytes = Read.Hash;
        m_d->Base = StoreMerge::BaseOf(Theirs.Lines);
        m_d->BaseIsLines = false;
    }
    Note.Merged = true;
    TellMerge(Note);
    return true;
}

bool TIniFile32::DisplacedAsExpected(const Platform::Displaced& Seen) const {
    // A displaced file that cannot be read cannot be merged either.
    if (!Seen.Found || Seen.AsExpected || Seen.ReadError != 0 || !Seen.Bytes.Data) return true;
    return m_d->ExpectedBytes && StoreMerge::HashBytes({Seen.Bytes.Data.get(), Seen.Bytes.Size}) == *m_d->ExpectedBytes;
}

void TIniFile32::SettleWrite(std::uint64_t Written, Platform::Displaced Seen) {
    // A change that landed after the look before the write and before the write's swap is what the
    // write displaced: it is merged over the same base and written again.
    for (int Writes = 1; !DisplacedAsExpected(Seen); ++Writes) {
        if (Writes == kWritesWhileChanging) {
            KeepOurs(true, Seen.Written, "the store file kept changing while it was written",
                     KeepCopyOfTheirs({Seen.Bytes.Data.get(), Seen.Bytes.Size}));
            break;
        }
        TakeBase();
        TRead Displaced = TRead::Of(std::move(Seen.Bytes));
        if (!MergeText(Displaced, m_d->Seen, true)) break;
        m_d->Expected = Seen.Written;
        m_d->ExpectedBytes = Written;
        Platform::Displaced Next;
        Written = WriteLines(npos, npos, Next);
        Seen = std::move(Next);
    }
    RecordSeen(Seen.Written, Written);
}
