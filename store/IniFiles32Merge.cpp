// The store and a file changed elsewhere: what the store last saw of its file, and the merge of the
// file's changes before each write, so that a write never throws away what another program or a sync
// engine put there.
#include "store/FileCrypt.h"
#include "store/IniFiles32Data.h"
#include "text/LocaleText.h"

#include <chrono>
#include <thread>

namespace {

// The lines of a store file's bytes, split as the store splits them (CR, LF or CR LF; a NUL ends the
// text); the lines of the decrypted text when it is encrypted.
TLineList LinesOf(std::string_view Text, const std::string& Password) {
    TLineList Lines;
    std::size_t From = 0;
    while (From < Text.size()) {
        const std::size_t At = Text.find_first_of(std::string_view("\r\n\0", 3), From);
        if (At == std::string_view::npos || Text[At] == '\0') {
            if (At != From) Lines.emplace_back(Text.substr(From, At == std::string_view::npos ? At : At - From));
            break;
        }
        Lines.emplace_back(Text.substr(From, At - From));
        From = At + (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n' ? 2 : 1);
    }
    if (!Lines.empty() && Lines.front().starts_with("enc")) {
        std::string Joined;
        for (const std::string& L : Lines)
            Joined.append(L).append("\r\n");
        return LinesOf(DecryptFileText(Joined, Password), {});
    }
    return Lines;
}

StoreMerge::TLines View(const TLineList& Lines) {
    return {Lines.size(), [&Lines](std::size_t I) { return std::string_view(Lines[I]); }};
}

} // namespace

void TIniFile32::RecordSeen(const Platform::FileStamp& Stamp, std::uint64_t BytesHash) {
    m_d->Seen = Stamp;
    m_d->SeenBytes = BytesHash;
    m_d->Base = StoreMerge::BaseOf({m_d->Refs.size(), [this](std::size_t I) { return Line(I); }});
}

void TIniFile32::MergeChangesFromFile() {
    MergeFile(true);
}

bool TIniFile32::TakeChangesFromFile() {
    return MergeFile(false);
}

bool TIniFile32::MergeFile(bool ForWrite) {
    const Platform::FileStamp Stamp = m_files.StampOf(m_fileName);
    if (Stamp == m_d->Seen) return false;
    // A file that is missing, unreadable, or empty where the store held jotlings is no other side to
    // merge: a sync engine may be halfway through replacing it. Before a write it is given two seconds
    // to settle; between writes the next look will do.
    Platform::FileBytes Bytes;
    int Error = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ForWrite ? 2 : 0);
    for (;;) {
        Error = m_files.ReadWholeFile(m_fileName, Bytes, {});
        const bool Settled = Error == 0 && (Bytes.Size != 0 || m_d->Base.empty());
        if (Settled || std::chrono::steady_clock::now() >= Deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    TMergeNote Note;
    auto Keep = [this, ForWrite, &Note](std::string Why) {
        if (!ForWrite) return false;
        Note.KeptOurs = std::move(Why);
        if (OnMerge) OnMerge(Note);
        return false;
    };
    if (Error != 0) return Keep("the store file could not be read (" + Platform::SystemErrorText(Error) + ")");
    if (Bytes.Size == 0 && !m_d->Base.empty()) return Keep("the store file was found empty");
    const std::string_view Text(Bytes.Data.get(), Bytes.Size);
    const std::uint64_t TheirBytes = StoreMerge::HashBytes(Text);
    if (TheirBytes == m_d->SeenBytes) {
        m_d->Seen = Stamp; // touched, not changed
        return false;
    }
    TLineList Theirs;
    try {
        Theirs = LinesOf(Text, m_password);
    } catch (const std::exception& E) {
        return Keep(std::string("the store file could not be decrypted (") + E.what() + ")");
    }
    const StoreMerge::TResult Merged = StoreMerge::Merge(
        m_d->Base, {m_d->Refs.size(), [this](std::size_t I) { return Line(I); }}, View(Theirs),
        [this](std::size_t Count, const std::function<std::string_view(std::size_t)>& Title,
               const std::function<void(std::size_t, std::size_t)>& Hashed) {
            m_locale.TextKeyHashesIgnoreCase(Count, Title, Hashed);
        });
    // A merge that would delete most of the jotlings is more likely a damaged or foreign file than the
    // user's wish: the lines stay, and the other side's file is kept aside for the user to look at.
    if (Merged.DeletedOfOurs > 10 && Merged.DeletedOfOurs * 2 > Merged.OursCount) {
        if (!ForWrite) return false; // the write that follows decides, once
        const std::string Folder = m_files.UserDataFolder() + "/merged";
        const std::string Stem = Folder + "/" + m_fileName.substr(m_fileName.rfind('/') + 1) + ".theirs-";
        if (m_files.CreateFolder(Folder) == 0)
            for (int Count = 1; Count <= 1000; ++Count) {
                const std::string Copy = Stem + std::to_string(Count);
                if (m_files.WriteNewFile(Copy, Platform::OnePiece(Text)).Result ==
                    Platform::ReplaceResult::Outcome::Replaced) {
                    Note.CopyOfTheirs = Copy;
                    break;
                }
            }
        return Keep("a merge with the store file would have deleted " + std::to_string(Merged.DeletedOfOurs) +
                    " of " + std::to_string(Merged.OursCount) + " jotlings");
    }
    std::string Joined;
    for (const std::string& L : Merged.Lines)
        Joined.append(L).append("\r\n");
    LoadText(Joined);
    if (!ForWrite) {
        // The file is theirs now: it is what the store has seen, and the base of the next merge.
        m_d->Seen = Stamp;
        m_d->SeenBytes = TheirBytes;
        m_d->Base = StoreMerge::BaseOf(View(Theirs));
    }
    Note.Merged = true;
    Note.Conflicts = Merged.Conflicts;
    if (OnMerge) OnMerge(Note);
    return true;
}
