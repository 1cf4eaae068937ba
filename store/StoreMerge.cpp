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

// Identities for Count titles: the key hash of the title under the store's comparison, told apart by
// which occurrence of that key it is.
std::vector<std::uint64_t> IdentitiesOf(std::size_t Count, const std::function<std::string_view(std::size_t)>& Title,
                                        const TKeyHashes& KeyHashes) {
    std::vector<std::uint64_t> Keys(Count);
    KeyHashes(Count, Title, [&Keys](std::size_t I, std::size_t Hash) { Keys[I] = Hash; });
    std::unordered_map<std::uint64_t, std::uint64_t> Seen;
    Seen.reserve(Count);
    for (std::uint64_t& Key : Keys)
        Key ^= Seen[Key]++ * 0x9E3779B97F4A7C15ull;
    return Keys;
}

void Identify(TSpans& S, const TKeyHashes& KeyHashes) {
    const std::vector<std::uint64_t> Ids =
        IdentitiesOf(S.List.size(), [&S](std::size_t I) { return S.List[I].Title; }, KeyHashes);
    for (std::size_t I = 0; I < Ids.size(); ++I)
        S.List[I].Id = Ids[I];
}

} // namespace

std::uint64_t HashBytes(std::string_view Bytes, std::uint64_t Seed) {
    std::uint64_t Hash = Seed;
    for (unsigned char C : Bytes) {
        Hash ^= C;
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

TResult Merge(const TBase& Base, const TLines& Ours, const TLines& Theirs, const TKeyHashes& KeyHashes) {
    TSpans O = SpansOf(Ours), T = SpansOf(Theirs);
    Identify(O, KeyHashes);
    Identify(T, KeyHashes);
    const std::vector<std::uint64_t> BaseIds =
        IdentitiesOf(Base.size(), [&Base](std::size_t I) { return std::string_view(Base[I].Title); }, KeyHashes);
    std::unordered_map<std::uint64_t, std::uint64_t> BaseContent;
    BaseContent.reserve(Base.size());
    for (std::size_t I = 0; I < Base.size(); ++I)
        BaseContent.emplace(BaseIds[I], Base[I].Content);
    std::unordered_map<std::uint64_t, std::size_t> OursById;
    OursById.reserve(O.List.size());
    for (std::size_t I = 0; I < O.List.size(); ++I)
        OursById.emplace(O.List[I].Id, I);

    TResult R;
    R.OursCount = static_cast<int>(O.List.size());
    TLineList& Out = R.Lines;
    auto Copy = [&Out](const TLines& L, std::size_t From, std::size_t To) {
        for (std::size_t I = From; I < To; ++I)
            Out.emplace_back(L.At(I));
    };
    // A jotling of ours, or a conflict copy of theirs, as a write of ours appends it.
    auto Append = [&Out, &Copy](const TLines& L, const TSpan& S, const std::string* Title) {
        Out.emplace_back();
        Out.push_back(Title ? "[" + *Title + "]" : std::string(L.At(S.Header)));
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
