#include "store/StoreMerge.h"

#include "store/IniFiles32Data.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace StoreMerge {
namespace {

// A jotling in a list of lines: its header, the end of its content (the blank lines before the next
// header left out) and of its lines; its title, the hash of its content, and its identity.
struct TSpan {
    std::size_t Header, ContentEnd, End;
    std::string_view Title;
    std::uint64_t Content;
    std::uint64_t Id = 0;
};

struct TSpans {
    std::size_t PreambleEnd = 0;
    std::vector<TSpan> List;
};

TSpans SpansOf(const TLines& L) {
    TSpans S;
    S.PreambleEnd = L.Count;
    for (std::size_t I = 0; I < L.Count; ++I) {
        if (!TIniFile32::IsSectionHeader(L.At(I))) continue;
        if (S.List.empty()) S.PreambleEnd = I;
        else S.List.back().End = I;
        S.List.push_back({I, 0, L.Count, StoreLines::ListedName(L.At(I)), 0});
    }
    for (TSpan& Span : S.List) {
        Span.ContentEnd = Span.End;
        while (Span.ContentEnd > Span.Header + 1 && StoreLines::Trim(L.At(Span.ContentEnd - 1)).empty())
            --Span.ContentEnd;
        std::uint64_t Hash = HashBytes({});
        for (std::size_t I = Span.Header + 1; I < Span.ContentEnd; ++I)
            Hash = HashBytes("\n", HashBytes(L.At(I), Hash));
        Span.Content = Hash;
    }
    return S;
}

using TSorted = std::vector<std::pair<std::uint64_t, std::size_t>>;

// Turns the keys of S (in Id) into identities: the key, told apart by which occurrence of that key it is
// (titles met twice are few; only they are counted). Gives the identities sorted, each with its index.
TSorted Identify(TSpans& S) {
    TSorted Sorted(S.List.size());
    for (std::size_t I = 0; I < S.List.size(); ++I)
        Sorted[I] = {S.List[I].Id, I};
    std::sort(Sorted.begin(), Sorted.end());
    bool Twice = false;
    // Sorted by key, then by place: in a run of one key, the N-th is the N-th occurrence.
    for (std::size_t First = 0, I = 1; I < Sorted.size(); ++I) {
        if (Sorted[I].first != Sorted[First].first) {
            First = I;
            continue;
        }
        S.List[Sorted[I].second].Id ^= (I - First) * 0x9E3779B97F4A7C15ull;
        Twice = true;
    }
    if (Twice) {
        for (auto& [Id, Index] : Sorted)
            Id = S.List[Index].Id;
        std::sort(Sorted.begin(), Sorted.end());
    }
    return Sorted;
}

// Finds jotlings by identity: most lookups come in the order of the list (the other side changed a few
// jotlings), so the one after the last found is tried first; the rest are searched in the sorted ones.
class TFinder {
  public:
    TFinder(const TSpans& S, TSorted Sorted) : m_spans(S.List), m_sorted(std::move(Sorted)) {}
    // The index of the jotling with Id, or npos.
    std::size_t Find(std::uint64_t Id) {
        if (m_next < m_spans.size() && m_spans[m_next].Id == Id) return m_next++;
        const auto It = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<std::uint64_t, std::size_t>{Id, 0});
        if (It == m_sorted.end() || It->first != Id) return npos;
        m_next = It->second + 1;
        return It->second;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  private:
    const std::vector<TSpan>& m_spans;
    TSorted m_sorted;
    std::size_t m_next = 0;
};

// Puts the key of every title of the three sides in its Id: those of ours the index knows; theirs' and
// the base's from ours' where the bytes are the same (mostly the title at the same place); the rest made
// at once, a few after a few changes elsewhere.
void AssignKeys(TSpans& O, TSpans& T, TSpans& B, const TKeyHashes& KeyHashes, const TKnownKey& KnownKey) {
    std::vector<std::string_view> Missing;
    std::unordered_map<std::string_view, std::size_t> ByTitle; // ours with a known key, by title
    std::vector<bool> Known(O.List.size());
    for (std::size_t I = 0; I < O.List.size(); ++I) {
        std::uint64_t Key = 0;
        Known[I] = KnownKey && KnownKey(O.List[I].Header, Key);
        O.List[I].Id = Key;
    }
    bool ByTitleMade = false;
    auto KeysFromOurs = [&O, &Known, &ByTitle, &ByTitleMade](TSpans& Side, std::vector<std::size_t>& Unknown) {
        std::size_t Next = 0;
        for (std::size_t I = 0; I < Side.List.size(); ++I) {
            TSpan& Span = Side.List[I];
            if (Next < O.List.size() && Known[Next] && O.List[Next].Title == Span.Title) {
                Span.Id = O.List[Next++].Id;
                continue;
            }
            if (!std::exchange(ByTitleMade, true))
                for (std::size_t J = 0; J < O.List.size(); ++J)
                    if (Known[J]) ByTitle.emplace(O.List[J].Title, J);
            // Found out of place, the lookups go on in order after it.
            const auto It = ByTitle.find(Span.Title);
            if (It == ByTitle.end()) {
                Unknown.push_back(I);
                continue;
            }
            Span.Id = O.List[It->second].Id;
            Next = It->second + 1;
        }
    };
    std::vector<std::size_t> UnknownOurs, UnknownTheirs, UnknownBase;
    for (std::size_t I = 0; I < O.List.size(); ++I)
        if (!Known[I]) UnknownOurs.push_back(I);
    KeysFromOurs(T, UnknownTheirs);
    KeysFromOurs(B, UnknownBase);
    std::unordered_map<std::string_view, std::uint64_t> Made;
    for (const auto& [Side, Unknown] : {std::pair{&O, &UnknownOurs}, {&T, &UnknownTheirs}, {&B, &UnknownBase}})
        for (std::size_t I : *Unknown)
            if (Made.emplace(Side->List[I].Title, 0).second) Missing.push_back(Side->List[I].Title);
    std::vector<std::string> Headers(Missing.size());
    for (std::size_t I = 0; I < Missing.size(); ++I)
        Headers[I] = "[" + std::string(Missing[I]) + "]";
    KeyHashes(
        Headers.size(), [&Headers](std::size_t I) { return std::string_view(Headers[I]); },
        [&Made, &Missing](std::size_t I, std::size_t Hash) { Made[Missing[I]] = Hash; });
    for (const auto& [Side, Unknown] : {std::pair{&O, &UnknownOurs}, {&T, &UnknownTheirs}, {&B, &UnknownBase}})
        for (std::size_t I : *Unknown)
            Side->List[I].Id = Made[Side->List[I].Title];
}

} // namespace

std::uint64_t HashBytes(std::string_view Bytes, std::uint64_t Seed) {
    // Eight bytes at a time (read as little-endian words, the same on every machine), then the rest.
    std::uint64_t Hash = Seed;
    std::size_t I = 0;
    for (; I + 8 <= Bytes.size(); I += 8) {
        std::uint64_t Word = 0;
        for (int B = 7; B >= 0; --B)
            Word = (Word << 8) | static_cast<unsigned char>(Bytes[I + static_cast<std::size_t>(B)]);
        Hash = (Hash ^ Word) * 0x9E3779B97F4A7C15ull;
        Hash ^= Hash >> 29;
    }
    for (; I < Bytes.size(); ++I) {
        Hash ^= static_cast<unsigned char>(Bytes[I]);
        Hash *= 1099511628211ull;
    }
    return Hash;
}

TBase BaseOf(const TLines& Lines) {
    const TSpans S = SpansOf(Lines);
    TBase Base;
    Base.reserve(S.List.size());
    for (const TSpan& Span : S.List)
        Base.push_back({std::string(Span.Title), Span.Content});
    return Base;
}

std::string ConflictTitle(std::string_view Title, std::uint64_t Content) {
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08x", static_cast<unsigned>(Content >> 32));
    return std::string(Title) + " (conflict " + Hex + ")";
}

TResult Merge(const TBase& Base, const TLines& Ours, const TLines& Theirs, const TKeyHashes& KeyHashes,
              const TKnownKey& KnownKey) {
    TSpans O = SpansOf(Ours), T = SpansOf(Theirs), B;
    B.List.reserve(Base.size());
    for (const TBaseJotling& J : Base)
        B.List.push_back({0, 0, 0, J.Title, J.Content});
    AssignKeys(O, T, B, KeyHashes, KnownKey);
    Identify(T);
    TFinder InOurs(O, Identify(O)), InBase(B, Identify(B));

    TResult R;
    R.OursCount = static_cast<int>(O.List.size());
    std::vector<std::string_view>& Out = R.Lines;
    Out.reserve(Theirs.Count + Ours.Count / 8 + 16);
    auto Copy = [&Out](const TLines& L, std::size_t From, std::size_t To) {
        for (std::size_t I = From; I < To; ++I)
            Out.push_back(L.At(I));
    };
    // A jotling of ours, or a conflict copy of theirs, as a write of ours appends it.
    auto Append = [&Out, &Copy, &R](const TLines& L, const TSpan& S, const std::string* Title) {
        Out.emplace_back();
        Out.push_back(Title ? std::string_view(R.Made.emplace_back("[" + *Title + "]")) : L.At(S.Header));
        Copy(L, S.Header + 1, S.ContentEnd);
    };

    Copy(Theirs, 0, T.PreambleEnd);
    std::vector<bool> OursTaken(O.List.size());
    std::vector<const TSpan*> Conflicting;
    for (const TSpan& Their : T.List) {
        const std::size_t BaseAt = InBase.Find(Their.Id);
        const bool Based = BaseAt != TFinder::npos;
        const std::uint64_t BaseContent = Based ? B.List[BaseAt].Content : 0;
        const std::size_t Mine = InOurs.Find(Their.Id);
        if (Mine == TFinder::npos) {
            // Deleted here and unchanged there: it goes. Changed there, or new there: it stays.
            if (!Based || BaseContent != Their.Content) Copy(Theirs, Their.Header, Their.End);
            continue;
        }
        OursTaken[Mine] = true;
        const TSpan& Our = O.List[Mine];
        const bool OursUnchanged = Based && BaseContent == Our.Content;
        if (Our.Content == Their.Content || OursUnchanged) {
            Copy(Theirs, Their.Header, Their.End);
            continue;
        }
        // Ours, in their place, with their blank lines after it.
        Copy(Ours, Our.Header, Our.ContentEnd);
        Copy(Theirs, Their.ContentEnd, Their.End);
        const bool TheirsUnchanged = Based && BaseContent == Their.Content;
        if (!TheirsUnchanged) Conflicting.push_back(&Their);
    }
    for (std::size_t I = 0; I < O.List.size(); ++I) {
        if (OursTaken[I]) continue;
        const TSpan& Our = O.List[I];
        const std::size_t BaseAt = InBase.Find(Our.Id);
        // Deleted there and unchanged here: it goes.
        if (BaseAt != TFinder::npos && B.List[BaseAt].Content == Our.Content) {
            ++R.DeletedOfOurs;
            continue;
        }
        Append(Ours, Our, nullptr);
    }
    for (const TSpan* Their : Conflicting) {
        const std::string Title = ConflictTitle(Their->Title, Their->Content);
        Append(Theirs, *Their, &Title);
        ++R.Conflicts;
    }
    return R;
}

} // namespace StoreMerge
