// The inside of the note store, shared by its files (IniFiles32.cpp: lines, file, sections;
// IniFiles32Index.cpp: the header index and the key hashes). Private to the store: nothing outside store/
// includes it.
#pragma once

#include "platform/Files.h"
#include "store/IniFiles32.h"
#include "store/StoreMerge.h"

#include <cstdint>
#include <deque>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <vector>

namespace StoreLines {

inline bool IsCtl(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

inline std::string_view Trim(std::string_view S) {
    std::size_t B = 0, E = S.size();
    while (B < E && IsCtl(S[B]))
        ++B;
    while (E > B && IsCtl(S[E - 1]))
        --E;
    return S.substr(B, E - B);
}

// Control characters that the collation passes over entirely: a line may hide them around its brackets
// and still equal a header.
inline bool IsIgnorableAscii(char C) {
    auto U = static_cast<unsigned char>(C);
    return (U >= 1 && U <= 8) || (U >= 14 && U <= 31) || U == 127;
}

// Whether a line could equal "[" + name + "]" under the lookup comparison: outside its ignorable
// control characters it must start with "[" and end with "]", or with a non-ASCII character that might
// collate as one. Every other line is left out of the lookup index without asking the collator.
inline bool MayEqualBracketed(std::string_view Line) {
    std::size_t B = 0, E = Line.size();
    while (B < E && IsIgnorableAscii(Line[B]))
        ++B;
    while (E > B && IsIgnorableAscii(Line[E - 1]))
        --E;
    if (B == E) return false;
    auto First = static_cast<unsigned char>(Line[B]), Last = static_cast<unsigned char>(Line[E - 1]);
    return (First == '[' || First >= 0x80) && (Last == ']' || Last >= 0x80);
}

// The name a header line lists: trimmed, first and last character removed, trimmed again.
inline std::string_view ListedName(std::string_view Line) {
    std::string_view T = Trim(Line);
    return T.size() < 2 ? std::string_view{} : Trim(T.substr(1, T.size() - 2));
}

// A header written exactly as "[" + name + "]": its own line is the probe that finds it.
inline bool IsExactHeader(std::string_view Line) {
    return Line.size() >= 2 && Line.front() == '[' && Line.back() == ']' &&
           (Line.size() == 2 || (!IsCtl(Line[1]) && !IsCtl(Line[Line.size() - 2])));
}

// The first CR, LF or NUL in [P, End), or End. Sixteen bytes at a time where the processor allows.
// The store's own reading and a merge's reading of another side's file split lines alike.
inline const char* FindBreakOrEnd(const char* P, const char* End) {
#if defined(__SSE2__)
    const __m128i Cr = _mm_set1_epi8('\r'), Lf = _mm_set1_epi8('\n'), Nul = _mm_setzero_si128();
    for (; End - P >= 16; P += 16) {
        __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        __m128i Hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(Chunk, Cr), _mm_cmpeq_epi8(Chunk, Lf)),
                                   _mm_cmpeq_epi8(Chunk, Nul));
        if (int Mask = _mm_movemask_epi8(Hit)) return P + __builtin_ctz(static_cast<unsigned>(Mask));
    }
#endif
    while (P < End && *P != '\r' && *P != '\n' && *P != '\0')
        ++P;
    return P;
}

// Where the split of a text into lines stands. Lines end at CR, at LF or at CR LF (LF CR is two breaks); a
// last line without a break counts; the text ends at its first NUL.
struct TLineSplit {
    const char* Base = nullptr; // the text; the lines point into it
    std::size_t From = 0;       // start of the line not yet taken
    bool Ended = false;         // the text's end or a NUL was reached
};

// Gives Add(Data, Size) each line of Base[0, Avail) not yet taken; a line that what has not arrived yet
// may go on waits unless Final. When the text has moved, Restart() is called and the lines are taken
// again from its start. Returns whether the text goes on.
template <class TAdd, class TRestart>
bool SplitMore(TLineSplit& Split, const char* Base, std::size_t Avail, bool Final, TAdd&& Add, TRestart&& Restart) {
    if (Base != Split.Base) {
        Restart();
        Split = TLineSplit{Base, 0, false};
    }
    const char* End = Base + Avail;
    while (!Split.Ended) {
        const char* P = Base + Split.From;
        const char* Q = FindBreakOrEnd(P, End);
        if (Q == End && !Final) break;
        // A CR at the end of what has arrived may be the first half of a CR LF.
        if (Q + 1 == End && *Q == '\r' && !Final) break;
        if (Q == End || *Q == '\0') {
            if (Q != P) Add(P, static_cast<std::size_t>(Q - P));
            Split.Ended = true;
            break;
        }
        Add(P, static_cast<std::size_t>(Q - P));
        Split.From = static_cast<std::size_t>(Q - Base) + (Q[0] == '\r' && Q + 1 < End && Q[1] == '\n' ? 2 : 1);
    }
    return !Split.Ended;
}

} // namespace StoreLines

struct TIniFile32::THeader {
    std::size_t Pos;
    // The position IndexOfSection finds for the name this header lists (npos: none); kept while
    // Resolved holds.
    std::size_t Found;
    // The name it lists, in Names: the names lie together in file order, so that listing them reads
    // one short run of memory instead of visiting every header line.
    std::size_t NameOffset, NameSize;
};

struct TIniFile32::TCandidate {
    std::size_t Pos;
    // The hash of its line's collation key. Lines whose hashes meet are compared then, so no key is
    // kept: the keys took more memory than the names, and writing them was a good part of opening.
    std::size_t Hash;
};

struct TStoreData {
    // The lines: views into the bytes they were read from, into the lines of ours a merge kept, or into
    // the lines set since (a deque never moves its elements).
    std::vector<std::string_view> Refs;
    Platform::TextBuffer FileText;
    Platform::TextBuffer KeptText;
    std::deque<std::string> Written;

    // Index: all header lines, ascending; the lines that a section lookup can match (those whose ends
    // could collate as "[" and "]"), ascending, each with the hash of its collation key; the first of
    // them for every key; and whether each header's Found is current.
    std::vector<TIniFile32::THeader> Headers;
    std::vector<TIniFile32::TCandidate> Candidates;
    std::string Names;
    // Open-addressing table over the candidates' keys: 0 for an empty slot, else the index + 1 of the
    // first candidate with that key.
    std::vector<std::uint32_t> KeyTable;
    bool Resolved = false;
    // Headers whose listed name matched no line when last resolved.
    std::size_t Unresolved = 0;
    // While a file is read, candidates are taken without their key hashes, which are made all at once
    // when the reading is done (on every processor: they are most of the time a large store takes to
    // open).
    bool DeferKeys = false;

    std::string_view Line(std::size_t I) const { return Refs[I]; }

    // A merge's lines whose index is still to be made (IndexMerged), with the key hashes the merge knew
    // and what it has to tell: a save makes that index while it writes the file.
    bool IndexAfterMerge = false;
    bool IndexPending = false;
    std::vector<std::pair<std::size_t, std::uint64_t>> MergedKeys;
    std::optional<TIniFile32::TMergeNote> PendingNote;

    // What the store last saw of its file, read or written: the file's stamp, the hash of its bytes, and
    // each jotling's content hash (the base of a merge with a file changed elsewhere).
    Platform::FileStamp Seen;
    std::uint64_t SeenBytes = 0;
    StoreMerge::TBase Base;
    // The base is the lines as they are, not yet taken (TakeBase).
    bool BaseIsLines = false;
    // A file state a look between writes did not merge (empty, unreadable, a mass deletion): not read
    // again until it changes; the next write decides.
    Platform::FileStamp Declined;
    // The file as the look before a write found it, which the write expects to displace: its stamp and,
    // where it was read or is what the store saw, its bytes' hash.
    Platform::FileStamp Expected;
    std::optional<std::uint64_t> ExpectedBytes;
};
