#include "store/StoreMerge.h"

#include "store/IniFiles32Data.h"

#include <cstdio>
#include <unordered_map>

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

// The identities of the jotlings of S: the key hash of the title, told apart by which occurrence of that
// key it is.
void Identify(TSpans& S, const std::unordered_map<std::string_view, std::uint64_t>& Keys) {
    std::unordered_map<std::uint64_t, std::uint64_t> Seen;
    Seen.reserve(S.List.size());
    for (TSpan& Span : S.List) {
        const std::uint64_t Key = Keys.at(Span.Title);
        Span.Id = Key ^ (Seen[Key]++ * 0x9E3779B97F4A7C15ull);
    }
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
    TSpans O = SpansOf(Ours), T = SpansOf(Theirs);
    // The key of every title met, by its bytes: those of ours the index knows, then the rest made at
    // once (a merge after a few changes elsewhere makes a few).
    std::unordered_map<std::string_view, std::uint64_t> Keys;
    Keys.reserve(O.List.size() + 16);
    for (const TSpan& Span : O.List)
        if (std::uint64_t Key; KnownKey && KnownKey(Span.Header, Key)) Keys.emplace(Span.Title, Key);
    std::vector<std::string_view> Missing;
    auto Need = [&Keys, &Missing](std::string_view Title) {
        if (Keys.emplace(Title, 0).second) Missing.push_back(Title);
    };
    for (const TSpan& Span : O.List)
        Need(Span.Title);
    for (const TSpan& Span : T.List)
        Need(Span.Title);
    for (const TBaseJotling& J : Base)
        Need(J.Title);
    std::vector<std::string> Headers(Missing.size());
    for (std::size_t I = 0; I < Missing.size(); ++I)
        Headers[I] = "[" + std::string(Missing[I]) + "]";
    KeyHashes(
        Headers.size(), [&Headers](std::size_t I) { return std::string_view(Headers[I]); },
        [&Keys, &Missing](std::size_t I, std::size_t Hash) { Keys[Missing[I]] = Hash; });
    Identify(O, Keys);
    Identify(T, Keys);
    TSpans B;
    for (const TBaseJotling& J : Base)
        B.List.push_back({0, 0, 0, J.Title, J.Content});
    Identify(B, Keys);
    std::unordered_map<std::uint64_t, std::uint64_t> BaseContent;
    BaseContent.reserve(Base.size());
    for (const TSpan& J : B.List)
        BaseContent.emplace(J.Id, J.Content);
    std::unordered_map<std::uint64_t, std::size_t> OursById;
    OursById.reserve(O.List.size());
    for (std::size_t I = 0; I < O.List.size(); ++I)
        OursById.emplace(O.List[I].Id, I);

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
        const auto InBase = BaseContent.find(Their.Id);
        const bool Based = InBase != BaseContent.end();
        const auto Mine = OursById.find(Their.Id);
        if (Mine == OursById.end()) {
            // Deleted here and unchanged there: it goes. Changed there, or new there: it stays.
            if (!Based || InBase->second != Their.Content) Copy(Theirs, Their.Header, Their.End);
            continue;
        }
        OursTaken[Mine->second] = true;
        const TSpan& Our = O.List[Mine->second];
        const bool OursUnchanged = Based && InBase->second == Our.Content;
        if (Our.Content == Their.Content || OursUnchanged) {
            Copy(Theirs, Their.Header, Their.End);
            continue;
        }
        // Ours, in their place, with their blank lines after it.
        Copy(Ours, Our.Header, Our.ContentEnd);
        Copy(Theirs, Their.ContentEnd, Their.End);
        const bool TheirsUnchanged = Based && InBase->second == Their.Content;
        if (!TheirsUnchanged) Conflicting.push_back(&Their);
    }
    for (std::size_t I = 0; I < O.List.size(); ++I) {
        if (OursTaken[I]) continue;
        const TSpan& Our = O.List[I];
        const auto InBase = BaseContent.find(Our.Id);
        // Deleted there and unchanged here: it goes.
        if (InBase != BaseContent.end() && InBase->second == Our.Content) {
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
