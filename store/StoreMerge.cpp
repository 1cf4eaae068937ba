#include "store/StoreMerge.h"

#include "store/IniFiles32Data.h"

#include <bit>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <utility>

namespace StoreMerge {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);
// The blank line a write puts before a header it appends.
constexpr std::string_view kBlank = "";

// A jotling in a list of lines: its header, the end of its content (the blank lines before the next
// header left out) and of its lines; its title, the key hash of its title, its identity, and the hash of
// its content once it was needed (Hashed): most jotlings are the same on both sides, and comparing
// their lines is cheaper than hashing them.
struct TSpan {
    std::size_t Header, ContentEnd, End;
    std::string_view Title;
    std::uint64_t Key = 0;
    std::uint64_t Id = 0;
    std::uint64_t Content = 0;
    bool Hashed = false;
};

struct TSpans {
    std::size_t PreambleEnd = 0;
    Platform::BigVector<TSpan> List;
};

// The jotlings of L, in one pass over its lines.
TSpans SpansOf(TLines L) {
    TSpans S;
    S.PreambleEnd = L.size();
    for (std::size_t I = 0; I < L.size(); ++I) {
        const std::string_view Line = L[I];
        if (TIniFile32::IsSectionHeader(Line)) {
            if (S.List.empty()) S.PreambleEnd = I;
            else S.List.back().End = I;
            S.List.push_back({I, I + 1, L.size(), StoreLines::ListedName(Line)});
        } else if (!S.List.empty() && !StoreLines::Trim(Line).empty()) {
            S.List.back().ContentEnd = I + 1;
        }
    }
    return S;
}

// The hash of a jotling's content: each line followed by a line feed.
std::uint64_t ContentOf(TLines L, TSpan& S) {
    if (S.Hashed) return S.Content;
    TByteHash Hash;
    for (std::size_t I = S.Header + 1; I < S.ContentEnd; ++I) {
        Hash.Add(L[I]);
        Hash.Add("\n");
    }
    S.Content = Hash.Value();
    S.Hashed = true;
    return S.Content;
}

bool SameContent(TLines LA, const TSpan& A, TLines LB, const TSpan& B) {
    const std::size_t Count = A.ContentEnd - A.Header;
    if (Count != B.ContentEnd - B.Header) return false;
    if (A.Hashed && B.Hashed && A.Content != B.Content) return false;
    for (std::size_t I = 1; I < Count; ++I)
        if (LA[A.Header + I] != LB[B.Header + I]) return false;
    return true;
}

// Indices by a 64-bit hash, for the lookups that do not come in list order: open addressing, each
// index in the first free slot after its hash's, so that of several with one hash the first entered is
// met first.
class TIndexTable {
  public:
    explicit TIndexTable(std::size_t Count) {
        std::size_t Size = 16;
        while (Size < 2 * Count)
            Size *= 2;
        m_slots.assign(Size, 0);
        m_shift = 64 - static_cast<unsigned>(std::countr_zero(Size));
    }
    void Add(std::uint64_t Hash, std::size_t Index) {
        std::size_t S = SlotOf(Hash);
        while (m_slots[S])
            S = (S + 1) & (m_slots.size() - 1);
        m_slots[S] = Index + 1;
    }
    // The first index entered with Hash for which Is(Index) holds, or npos.
    template <class F> std::size_t Find(std::uint64_t Hash, F&& Is) const {
        for (std::size_t S = SlotOf(Hash); m_slots[S]; S = (S + 1) & (m_slots.size() - 1))
            if (Is(m_slots[S] - 1)) return m_slots[S] - 1;
        return npos;
    }

  private:
    // The hashes given are keys' and titles' hashes, some close together: spread before the top bits
    // are taken.
    std::size_t SlotOf(std::uint64_t Hash) const {
        return static_cast<std::size_t>((Hash * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    Platform::BigVector<std::size_t> m_slots;
    unsigned m_shift;
};

// Turns the keys of S into identities: the key, told apart by which occurrence of that key it is (the
// N-th after the first is marked with N; titles met twice are few).
void Identify(TSpans& S) {
    TIndexTable Firsts(S.List.size());
    std::vector<std::uint32_t> Later; // by first occurrence: how many came after it so far
    for (std::size_t I = 0; I < S.List.size(); ++I) {
        TSpan& Span = S.List[I];
        const std::uint64_t Key = Span.Key;
        const std::size_t First = Firsts.Find(Key, [&S, Key](std::size_t J) { return S.List[J].Key == Key; });
        if (First == npos) {
            Firsts.Add(Key, I);
            Span.Id = Key;
            continue;
        }
        if (Later.empty()) Later.resize(S.List.size());
        Span.Id = Key ^ ++Later[First] * 0x9E3779B97F4A7C15ull;
    }
}

// Finds jotlings by identity: most lookups come in the order of the list (the other side changed a few
// jotlings), so the one after the last found is tried first; the rest are looked up in a table made at
// the first of them.
class TFinder {
  public:
    explicit TFinder(const TSpans& S) : m_spans(S.List) {}
    // The index of the jotling with Id, or npos.
    std::size_t Find(std::uint64_t Id) {
        if (m_next < m_spans.size() && m_spans[m_next].Id == Id) return m_next++;
        if (!m_byId) {
            m_byId.emplace(m_spans.size());
            for (std::size_t I = 0; I < m_spans.size(); ++I)
                m_byId->Add(m_spans[I].Id, I);
        }
        const std::size_t At = m_byId->Find(Id, [this, Id](std::size_t J) { return m_spans[J].Id == Id; });
        if (At != npos) m_next = At + 1;
        return At;
    }

  private:
    const Platform::BigVector<TSpan>& m_spans;
    std::optional<TIndexTable> m_byId;
    std::size_t m_next = 0;
};

// Puts the key of every title of the three sides in its Key: those of ours the index knows; theirs' and
// the base's from ours' where the bytes are the same (mostly the title at the same place); the rest made
// at once, a few after a few changes elsewhere.
void AssignKeys(TSpans& O, TSpans& T, TSpans& B, const TKeyHashes& KeyHashes, const TKnownKey& KnownKey) {
    std::vector<bool> Known(O.List.size());
    for (std::size_t I = 0; I < O.List.size(); ++I)
        Known[I] = KnownKey && KnownKey(O.List[I].Header, O.List[I].Key);
    std::optional<TIndexTable> ByTitle; // ours with a known key, by the hash of the title's bytes
    auto KeysFromOurs = [&O, &Known, &ByTitle](TSpans& Side, std::vector<std::size_t>& Unknown) {
        std::size_t Next = 0;
        for (std::size_t I = 0; I < Side.List.size(); ++I) {
            TSpan& Span = Side.List[I];
            if (Next < O.List.size() && Known[Next] && O.List[Next].Title == Span.Title) {
                Span.Key = O.List[Next++].Key;
                continue;
            }
            if (!ByTitle) {
                ByTitle.emplace(O.List.size());
                for (std::size_t J = 0; J < O.List.size(); ++J)
                    if (Known[J]) ByTitle->Add(HashBytes(O.List[J].Title), J);
            }
            // Found out of place, the lookups go on in order after it.
            const std::size_t At = ByTitle->Find(HashBytes(Span.Title),
                                                 [&O, &Span](std::size_t J) { return O.List[J].Title == Span.Title; });
            if (At == npos) {
                Unknown.push_back(I);
                continue;
            }
            Span.Key = O.List[At].Key;
            Next = At + 1;
        }
    };
    std::vector<std::size_t> UnknownOurs, UnknownTheirs, UnknownBase;
    for (std::size_t I = 0; I < O.List.size(); ++I)
        if (!Known[I]) UnknownOurs.push_back(I);
    KeysFromOurs(T, UnknownTheirs);
    KeysFromOurs(B, UnknownBase);
    std::vector<std::string_view> Missing;
    std::unordered_map<std::string_view, std::uint64_t> Made;
    for (const auto& [Side, Unknown] : {std::pair{&O, &UnknownOurs}, {&T, &UnknownTheirs}, {&B, &UnknownBase}})
        for (std::size_t I : *Unknown)
            if (Made.emplace(Side->List[I].Title, 0).second) Missing.push_back(Side->List[I].Title);
    if (Missing.empty()) return;
    std::vector<std::string> Headers(Missing.size());
    for (std::size_t I = 0; I < Missing.size(); ++I)
        Headers[I] = "[" + std::string(Missing[I]) + "]";
    KeyHashes(
        Headers.size(), [&Headers](std::size_t I) { return std::string_view(Headers[I]); },
        [&Made, &Missing](std::size_t I, std::size_t Hash) { Made[Missing[I]] = Hash; });
    for (const auto& [Side, Unknown] : {std::pair{&O, &UnknownOurs}, {&T, &UnknownTheirs}, {&B, &UnknownBase}})
        for (std::size_t I : *Unknown)
            Side->List[I].Key = Made[Side->List[I].Title];
}

} // namespace

namespace {

std::uint64_t MixWord(std::uint64_t Hash, std::uint64_t Word) {
    Hash = (Hash ^ Word) * 0x9E3779B97F4A7C15ull;
    return Hash ^ (Hash >> 29);
}

} // namespace

void TByteHash::Add(std::string_view Bytes) {
    // Eight bytes at a time (read as little-endian words, the same on every machine); the rest waits
    // for the next piece or for the end.
    std::size_t I = 0;
    for (; m_pendingCount != 0 && I < Bytes.size(); ++I) {
        m_pending |= std::uint64_t{static_cast<unsigned char>(Bytes[I])} << (8 * m_pendingCount);
        if (++m_pendingCount == 8) {
            m_hash = MixWord(m_hash, m_pending);
            m_pending = 0;
            m_pendingCount = 0;
        }
    }
    for (; I + 8 <= Bytes.size(); I += 8) {
        std::uint64_t Word = 0;
        for (int B = 7; B >= 0; --B)
            Word = (Word << 8) | static_cast<unsigned char>(Bytes[I + static_cast<std::size_t>(B)]);
        m_hash = MixWord(m_hash, Word);
    }
    for (; I < Bytes.size(); ++I)
        m_pending |= std::uint64_t{static_cast<unsigned char>(Bytes[I])} << (8 * m_pendingCount++);
}

std::uint64_t TByteHash::Value() const {
    // The last bytes of all, one at a time.
    std::uint64_t Hash = m_hash;
    for (unsigned B = 0; B < m_pendingCount; ++B) {
        Hash ^= (m_pending >> (8 * B)) & 0xFF;
        Hash *= 1099511628211ull;
    }
    return Hash;
}

std::uint64_t HashBytes(std::string_view Bytes, std::uint64_t Seed) {
    TByteHash Hash(Seed);
    Hash.Add(Bytes);
    return Hash.Value();
}

TBase BaseOf(TLines Lines) {
    TSpans S = SpansOf(Lines);
    TBase Base;
    Base.reserve(S.List.size());
    for (TSpan& Span : S.List)
        Base.push_back({std::string(Span.Title), ContentOf(Lines, Span)});
    return Base;
}

std::string ConflictTitle(std::string_view Title, std::uint64_t Content) {
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08x", static_cast<unsigned>(Content >> 32));
    return std::string(Title) + " (conflict " + Hex + ")";
}

TResult Merge(const TBase& Base, TLines Ours, TLines Theirs, const TKeyHashes& KeyHashes, const TKnownKey& KnownKey) {
    TSpans O = SpansOf(Ours), T = SpansOf(Theirs), B;
    B.List.reserve(Base.size());
    for (const TBaseJotling& J : Base)
        B.List.push_back({0, 0, 0, J.Title, 0, 0, J.Content, true});
    AssignKeys(O, T, B, KeyHashes, KnownKey);
    Identify(O);
    Identify(T);
    Identify(B);
    TFinder InOurs(O), InBase(B);

    TResult R;
    R.OursCount = static_cast<int>(O.List.size());
    auto& Out = R.Lines;
    Out.reserve(Theirs.size() + Ours.size() / 8 + 16);
    R.Keys.reserve(T.List.size() + O.List.size() / 8 + 16);
    auto Copy = [&Out](TLines L, std::size_t From, std::size_t To) {
        Out.insert(Out.end(), L.begin() + static_cast<std::ptrdiff_t>(From), L.begin() + static_cast<std::ptrdiff_t>(To));
    };
    auto Header = [&Out, &R](TLines L, const TSpan& S) {
        R.Keys.emplace_back(Out.size(), S.Key);
        Out.push_back(L[S.Header]);
    };
    // A jotling with its lines up to To.
    auto Jotling = [&Copy, &Header](TLines L, const TSpan& S, std::size_t To) {
        Header(L, S);
        Copy(L, S.Header + 1, To);
    };
    // A jotling of ours, or a conflict copy of theirs, as a write of ours appends it.
    auto Append = [&Out, &Copy, &Jotling, &R](TLines L, const TSpan& S, const std::string* Title) {
        Out.push_back(kBlank);
        if (!Title) return Jotling(L, S, S.ContentEnd);
        Out.push_back(R.Made.emplace_back("[" + *Title + "]"));
        Copy(L, S.Header + 1, S.ContentEnd);
    };

    Copy(Theirs, 0, T.PreambleEnd);
    std::vector<bool> OursTaken(O.List.size());
    std::vector<TSpan*> Conflicting;
    for (TSpan& Their : T.List) {
        const std::size_t BaseAt = InBase.Find(Their.Id);
        const bool Based = BaseAt != npos;
        const std::uint64_t BaseContent = Based ? B.List[BaseAt].Content : 0;
        const std::size_t Mine = InOurs.Find(Their.Id);
        if (Mine == npos) {
            // Deleted here and unchanged there: it goes. Changed there, or new there: it stays.
            if (!Based || BaseContent != ContentOf(Theirs, Their)) Jotling(Theirs, Their, Their.End);
            continue;
        }
        OursTaken[Mine] = true;
        TSpan& Our = O.List[Mine];
        if (SameContent(Ours, Our, Theirs, Their) || (Based && BaseContent == ContentOf(Ours, Our))) {
            Jotling(Theirs, Their, Their.End);
            continue;
        }
        // Ours, in their place, with their blank lines after it.
        Jotling(Ours, Our, Our.ContentEnd);
        Copy(Theirs, Their.ContentEnd, Their.End);
        const bool TheirsUnchanged = Based && BaseContent == ContentOf(Theirs, Their);
        if (!TheirsUnchanged) Conflicting.push_back(&Their);
    }
    for (std::size_t I = 0; I < O.List.size(); ++I) {
        if (OursTaken[I]) continue;
        TSpan& Our = O.List[I];
        const std::size_t BaseAt = InBase.Find(Our.Id);
        // Deleted there and unchanged here: it goes.
        if (BaseAt != npos && B.List[BaseAt].Content == ContentOf(Ours, Our)) {
            ++R.DeletedOfOurs;
            continue;
        }
        Append(Ours, Our, nullptr);
    }
    for (TSpan* Their : Conflicting) {
        const std::string Title = ConflictTitle(Their->Title, ContentOf(Theirs, *Their));
        Append(Theirs, *Their, &Title);
        ++R.Conflicts;
    }
    return R;
}

} // namespace StoreMerge
