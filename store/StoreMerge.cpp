#include "store/StoreMerge.h"

#include "store/IniFiles32Data.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

namespace StoreMerge {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);
// The blank line a write puts before a header it appends.
constexpr std::string_view kBlank = "";

// A side's lines side by side, a line's place its index.
struct TListSide {
    TLines L;
    std::size_t End() const { return L.size(); }
    // The line at Pos; Pos moves to the next.
    std::string_view Next(std::size_t& Pos) const { return L[Pos++]; }
};

// A jotling in a side's lines: the place of its header, the end of its content (the blank lines before
// the next header left out) and of its lines; its title, the key hash of its title, and its identity. Its
// content is read from the lines when needed: most jotlings are the same on both sides, and comparing
// their lines is cheaper than hashing them. (Places and sizes are kept in 32 bits, as the tables' indices
// are: no store holds four billion lines.)
struct TSpan {
    std::uint32_t Header = 0, ContentEnd = 0, End = 0;
    std::uint32_t TitleSize = 0;
    const char* TitleData = nullptr;
    std::uint64_t Key = 0;
    std::uint64_t Id = 0;

    TSpan(std::size_t HeaderLine, std::string_view Title)
        : Header(static_cast<std::uint32_t>(HeaderLine)), ContentEnd(Header + 1), End(Header + 1),
          TitleSize(static_cast<std::uint32_t>(Title.size())), TitleData(Title.data()) {}
    std::string_view Title() const { return {TitleData, TitleSize}; }
};
// A jotling of the base: its title and content are in the base.
struct TBaseSpan {
    std::uint64_t Key = 0;
    std::uint64_t Id = 0;
};

struct TSpans {
    std::size_t PreambleEnd = 0;
    std::size_t Lines = 0;
    std::vector<TSpan> List;
};

// The jotlings of a side, in one pass over its lines.
TSpans SpansOf(const TListSide& Side) {
    TSpans S;
    // Room for as many jotlings as most stores of this size hold (a header and a line or more each),
    // made at once.
    S.List.reserve(Side.End() / 2 + 16);
    S.PreambleEnd = Side.End();
    S.Lines = Side.End();
    for (std::size_t Pos = 0; Pos < Side.End(); ++Pos) {
        const std::string_view Line = Side.L[Pos];
        // Key lines and text start with a plain character: neither a header nor blank.
        const auto First = Line.empty() ? 0u : static_cast<unsigned char>(Line[0]);
        if (First > 32 && First != '[' && First < 127) {
            if (!S.List.empty()) S.List.back().ContentEnd = static_cast<std::uint32_t>(Pos + 1);
        } else if (TIniFile32::IsSectionHeader(Line)) {
            if (S.List.empty()) S.PreambleEnd = Pos;
            else S.List.back().End = static_cast<std::uint32_t>(Pos);
            S.List.emplace_back(Pos, StoreLines::ListedName(Line));
        } else if (!S.List.empty() && !StoreLines::Trim(Line).empty()) {
            S.List.back().ContentEnd = static_cast<std::uint32_t>(Pos + 1);
        }
    }
    if (!S.List.empty()) S.List.back().End = static_cast<std::uint32_t>(Side.End());
    return S;
}

// The jotlings of ours from the headers an index gives, and which of their keys it knows: the lines between
// headers are looked at only where blank lines end a jotling.
TSpans SpansOf(const TListSide& Side, const TOurHeaders& Headers, std::vector<bool>& Known) {
    TSpans S;
    S.List.reserve(Headers.Count);
    S.Lines = Side.End();
    S.PreambleEnd = Side.End();
    Known.assign(Headers.Count, false);
    for (std::size_t I = 0; I < Headers.Count; ++I) {
        std::string_view Title;
        std::uint64_t Key = 0;
        bool IsKnown = false;
        const std::size_t Line = Headers.At(I, Title, Key, IsKnown);
        Known[I] = IsKnown;
        if (I == 0) S.PreambleEnd = Line;
        else S.List.back().End = static_cast<std::uint32_t>(Line);
        S.List.emplace_back(Line, Title).Key = Key;
    }
    for (std::size_t I = 0; I < S.List.size(); ++I) {
        TSpan& Span = S.List[I];
        if (I + 1 == S.List.size()) Span.End = static_cast<std::uint32_t>(Side.End());
        Span.ContentEnd = Span.End;
        while (Span.ContentEnd > Span.Header + 1 && StoreLines::Trim(Side.L[Span.ContentEnd - 1]).empty())
            --Span.ContentEnd;
    }
    return S;
}

// The hash of a jotling's content: its text, each line followed by a line feed.
std::uint64_t ContentOf(const TListSide& Side, const TSpan& S) {
    TByteHash Hash;
    std::size_t Pos = S.Header;
    Side.Next(Pos);
    while (Pos < S.ContentEnd) {
        Hash.Add(Side.Next(Pos));
        Hash.Add("\n");
    }
    return Hash.Value();
}

bool SameContent(const TListSide& SA, const TSpan& A, const TListSide& SB, const TSpan& B) {
    std::size_t PA = A.Header, PB = B.Header;
    SA.Next(PA);
    SB.Next(PB);
    while (PA < A.ContentEnd && PB < B.ContentEnd)
        if (SA.Next(PA) != SB.Next(PB)) return false;
    return PA >= A.ContentEnd && PB >= B.ContentEnd;
}

// Indices by a 64-bit hash, for the lookups that do not come in list order: open addressing, each
// index in the first free slot after its hash's, so that of several with one hash the first entered is
// met first. (Indices are kept in 32 bits: no store holds four billion jotlings.)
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
        m_slots[S] = static_cast<std::uint32_t>(Index + 1);
    }
    // The first index entered with Hash for which Is(Index) holds, or npos.
    template <class F> std::size_t Find(std::uint64_t Hash, F&& Is) const {
        for (std::size_t S = SlotOf(Hash); m_slots[S]; S = (S + 1) & (m_slots.size() - 1))
            if (Is(m_slots[S] - 1)) return m_slots[S] - 1;
        return npos;
    }
    // Find, and when nothing is found, Index entered with Hash in the free slot the search ended at.
    template <class F> std::size_t FindOrAdd(std::uint64_t Hash, std::size_t Index, F&& Is) {
        std::size_t S = SlotOf(Hash);
        for (; m_slots[S]; S = (S + 1) & (m_slots.size() - 1))
            if (Is(m_slots[S] - 1)) return m_slots[S] - 1;
        m_slots[S] = static_cast<std::uint32_t>(Index + 1);
        return npos;
    }

  private:
    // The hashes given are keys' and titles' hashes, some close together: spread before the top bits
    // are taken.
    std::size_t SlotOf(std::uint64_t Hash) const {
        return static_cast<std::size_t>((Hash * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    std::vector<std::uint32_t> m_slots;
    unsigned m_shift;
};

// Turns the keys of List into identities: the key, told apart by which occurrence of that key it is
// (the N-th after the first is marked with N; titles met twice are few). Gives the table of the list by
// identity, for a TFinder.
template <class TList> TIndexTable Identify(TList& List) {
    TIndexTable ById(List.size());
    std::vector<std::uint32_t> Later; // by first occurrence: how many came after it so far
    for (std::size_t I = 0; I < List.size(); ++I) {
        const std::uint64_t Key = List[I].Key;
        // A first occurrence's identity is its key, and it is entered where the search for an earlier
        // one ended; no later one's identity is its key.
        const std::size_t First =
            ById.FindOrAdd(Key, I, [&List, Key](std::size_t J) { return List[J].Id == Key; });
        if (First == npos) {
            List[I].Id = Key;
            continue;
        }
        if (Later.empty()) Later.resize(List.size());
        List[I].Id = Key ^ ++Later[First] * 0x9E3779B97F4A7C15ull;
        ById.Add(List[I].Id, I);
    }
    return ById;
}

// Finds jotlings by identity: most lookups come in the order of the list (the other side changed a few
// jotlings), so the one after the last found is tried first; the rest are looked up in the list's table.
template <class TList> class TFinder {
  public:
    TFinder(const TList& List, TIndexTable ById) : m_list(List), m_byId(std::move(ById)) {}
    // The index of the jotling with Id, or npos.
    std::size_t Find(std::uint64_t Id) {
        if (m_next < m_list.size() && m_list[m_next].Id == Id) return m_next++;
        const std::size_t At = m_byId.Find(Id, [this, Id](std::size_t J) { return m_list[J].Id == Id; });
        if (At != npos) m_next = At + 1;
        return At;
    }

  private:
    const TList& m_list;
    TIndexTable m_byId;
    std::size_t m_next = 0;
};

// Puts the key of every title of the three sides in its Key: those of ours the index knows; theirs' and
// the base's from ours' where the bytes are the same (mostly the title at the same place); the rest made
// at once, a few after a few changes elsewhere.
void AssignKeys(const TListSide& Ours, TSpans& O, const std::vector<bool>& Known, const TListSide& Theirs, TSpans& T,
                const TBase& Base, std::vector<TBaseSpan>& B, const TKeyHashes& KeyHashes) {
    auto OurTitle = [&Ours, &O](std::size_t I) { return O.List[I].Title(); };
    std::optional<TIndexTable> ByTitle; // ours with a known key, by the hash of the title's bytes
    // The known key of ours' jotling titled Wanted at or a few after Next, or npos.
    auto NearNext = [&](std::size_t Next, std::string_view Wanted) {
        constexpr std::size_t kNear = 8; // a few deleted on one side, or added on the other
        for (std::size_t J = Next; J < O.List.size() && J < Next + kNear; ++J)
            if (Known[J] && OurTitle(J) == Wanted) return J;
        return npos;
    };
    // Title(I) and Key(I) of a side's I-th jotling; those not found are listed in Unknown. Most are found
    // where the titles before them were; the others are few after a few changes elsewhere and get their
    // keys made, unless there are so many (a file reordered) that a table of ours' titles costs less.
    auto KeysFromOurs = [&](std::size_t Count, auto&& Title, auto&& Key, std::vector<std::size_t>& Unknown) {
        std::size_t Next = 0;
        std::vector<std::size_t> Missed;
        for (std::size_t I = 0; I < Count; ++I) {
            const std::size_t At = NearNext(Next, Title(I));
            if (At == npos) {
                Missed.push_back(I);
                continue;
            }
            Key(I) = O.List[At].Key;
            Next = At + 1;
        }
        if (Missed.size() <= O.List.size() / 16 + 64) {
            Unknown.insert(Unknown.end(), Missed.begin(), Missed.end());
            return;
        }
        if (!ByTitle) {
            ByTitle.emplace(O.List.size());
            for (std::size_t J = 0; J < O.List.size(); ++J)
                if (Known[J]) ByTitle->Add(HashBytes(OurTitle(J)), J);
        }
        for (std::size_t I : Missed) {
            const std::string_view Wanted = Title(I);
            const std::size_t At =
                ByTitle->Find(HashBytes(Wanted), [&OurTitle, Wanted](std::size_t J) { return OurTitle(J) == Wanted; });
            if (At == npos)
                Unknown.push_back(I);
            else
                Key(I) = O.List[At].Key;
        }
    };
    auto TheirTitle = [&Theirs, &T](std::size_t I) { return T.List[I].Title(); };
    auto BaseTitle = [&Base](std::size_t I) { return std::string_view(Base[I].Title); };
    auto OurKey = [&O](std::size_t I) -> std::uint64_t& { return O.List[I].Key; };
    auto TheirKey = [&T](std::size_t I) -> std::uint64_t& { return T.List[I].Key; };
    auto BaseKey = [&B](std::size_t I) -> std::uint64_t& { return B[I].Key; };
    std::vector<std::size_t> UnknownOurs, UnknownTheirs, UnknownBase;
    for (std::size_t I = 0; I < O.List.size(); ++I)
        if (!Known[I]) UnknownOurs.push_back(I);
    KeysFromOurs(T.List.size(), TheirTitle, TheirKey, UnknownTheirs);
    KeysFromOurs(B.size(), BaseTitle, BaseKey, UnknownBase);
    if (UnknownOurs.empty() && UnknownTheirs.empty() && UnknownBase.empty()) return;
    std::vector<std::string_view> Missing;
    std::unordered_map<std::string_view, std::uint64_t> Made;
    auto List = [&](const std::vector<std::size_t>& Unknown, auto&& Title) {
        for (std::size_t I : Unknown)
            if (Made.emplace(Title(I), 0).second) Missing.push_back(Title(I));
    };
    List(UnknownOurs, OurTitle);
    List(UnknownTheirs, TheirTitle);
    List(UnknownBase, BaseTitle);
    std::vector<std::string> Headers(Missing.size());
    for (std::size_t I = 0; I < Missing.size(); ++I)
        Headers[I] = "[" + std::string(Missing[I]) + "]";
    KeyHashes(
        Headers.size(), [&Headers](std::size_t I) { return std::string_view(Headers[I]); },
        [&Made, &Missing](std::size_t I, std::size_t Hash) { Made[Missing[I]] = Hash; });
    auto Take = [&Made](const std::vector<std::size_t>& Unknown, auto&& Title, auto&& Key) {
        for (std::size_t I : Unknown)
            Key(I) = Made[Title(I)];
    };
    Take(UnknownOurs, OurTitle, OurKey);
    Take(UnknownTheirs, TheirTitle, TheirKey);
    Take(UnknownBase, BaseTitle, BaseKey);
}

} // namespace

namespace {

std::uint64_t MixWord(std::uint64_t Hash, std::uint64_t Word) {
    Hash = (Hash ^ Word) * 0x9E3779B97F4A7C15ull;
    return Hash ^ (Hash >> 29);
}

// Eight bytes as a little-endian word, the same on every machine.
std::uint64_t WordAt(const char* P) {
    std::uint64_t Word;
    std::memcpy(&Word, P, 8);
    if constexpr (std::endian::native == std::endian::big) Word = __builtin_bswap64(Word);
    return Word;
}

} // namespace

void TByteHash::Add(std::string_view Bytes) {
    if (Bytes.empty()) return; // its data may be null
    m_total += Bytes.size();
    const char* P = Bytes.data();
    const char* const End = P + Bytes.size();
    // The lanes in registers while the blocks go by.
    std::uint64_t L0 = m_lanes[0], L1 = m_lanes[1], L2 = m_lanes[2], L3 = m_lanes[3];
    auto MixBlock = [&](const char* Block) {
        L0 = MixWord(L0, WordAt(Block));
        L1 = MixWord(L1, WordAt(Block + 8));
        L2 = MixWord(L2, WordAt(Block + 16));
        L3 = MixWord(L3, WordAt(Block + 24));
    };
    if (m_pendingCount != 0) {
        const std::size_t Taken = std::min<std::size_t>(kBlock - m_pendingCount, Bytes.size());
        std::memcpy(m_pending + m_pendingCount, P, Taken);
        m_pendingCount += Taken;
        P += Taken;
        if (m_pendingCount < kBlock) return;
        MixBlock(m_pending);
    }
    for (; End - P >= static_cast<std::ptrdiff_t>(kBlock); P += kBlock)
        MixBlock(P);
    m_lanes[0] = L0;
    m_lanes[1] = L1;
    m_lanes[2] = L2;
    m_lanes[3] = L3;
    m_pendingCount = static_cast<std::size_t>(End - P);
    if (m_pendingCount != 0) std::memcpy(m_pending, P, m_pendingCount);
}

std::uint64_t TByteHash::Value() const {
    // The lanes, the length, then the last bytes of all, a word at a time (the last one filled with
    // zeros: the length tells those from zero bytes).
    std::uint64_t Hash = MixWord(0x452821E638D01377ull, m_total);
    for (std::uint64_t Lane : m_lanes)
        Hash = MixWord(Hash, Lane);
    char Tail[kBlock + 8] = {};
    std::memcpy(Tail, m_pending, m_pendingCount);
    for (std::size_t I = 0; I < m_pendingCount; I += 8)
        Hash = MixWord(Hash, WordAt(Tail + I));
    Hash = (Hash ^ (Hash >> 32)) * 0xD6E8FEB86659FD93ull;
    return Hash ^ (Hash >> 32);
}

std::uint64_t HashBytes(std::string_view Bytes) {
    TByteHash Hash;
    Hash.Add(Bytes);
    return Hash.Value();
}

namespace {

TBase BaseOfSide(const TListSide& Side) {
    const TSpans S = SpansOf(Side);
    TBase Base;
    Base.reserve(S.List.size());
    for (const TSpan& Span : S.List)
        Base.push_back({std::string(Span.Title()), ContentOf(Side, Span)});
    return Base;
}

} // namespace

TBase BaseOf(TLines Lines) {
    return BaseOfSide(TListSide{Lines});
}

std::vector<std::string_view> LinesOf(std::string_view Text) {
    std::vector<std::string_view> Lines;
    Lines.reserve(Text.size() / 16 + 16);
    StoreLines::TLineSplit Split;
    StoreLines::SplitMore(
        Split, Text.data(), Text.size(), true,
        [&Lines](const char* Data, std::size_t Size) { Lines.emplace_back(Data, Size); }, [&Lines] { Lines.clear(); });
    return Lines;
}

std::string ConflictTitle(std::string_view Title, std::uint64_t Content) {
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08x", static_cast<unsigned>(Content >> 32));
    return std::string(Title) + " (conflict " + Hex + ")";
}

TResult Merge(const TBase& Base, TLines OurLines, TLines TheirLines, const TKeyHashes& KeyHashes,
              const TOurHeaders* OurHeaders) {
    const TListSide Ours{OurLines};
    const TListSide Theirs{TheirLines};
    std::vector<bool> Known;
    TSpans O = OurHeaders ? SpansOf(Ours, *OurHeaders, Known) : SpansOf(Ours);
    Known.resize(O.List.size());
    TSpans T = SpansOf(Theirs);
    std::vector<TBaseSpan> B(Base.size());
    AssignKeys(Ours, O, Known, Theirs, T, Base, B, KeyHashes);
    TFinder InOurs(O.List, Identify(O.List));
    Identify(T.List);
    TFinder InBase(B, Identify(B));

    TResult R;
    R.OursCount = static_cast<int>(O.List.size());
    auto& Out = R.Lines;
    Out.reserve(T.Lines + O.Lines / 8 + 16);
    R.Keys.reserve(T.List.size() + O.List.size() / 8 + 16);
    auto Copy = [&Out](const auto& Side, std::size_t From, std::size_t To) {
        while (From < To)
            Out.push_back(Side.Next(From));
    };
    // A jotling's header, with its key, and its lines up to To.
    auto Jotling = [&Out, &R, &Copy](const auto& Side, const TSpan& S, std::size_t To) {
        std::size_t Pos = S.Header;
        R.Keys.emplace_back(Out.size(), S.Key);
        Out.push_back(Side.Next(Pos));
        Copy(Side, Pos, To);
    };
    // A jotling of ours, or a conflict copy of theirs, as a write of ours appends it.
    auto Append = [&Out, &Copy, &Jotling, &R](const auto& Side, const TSpan& S, const std::string* Title) {
        Out.push_back(kBlank);
        if (!Title) return Jotling(Side, S, S.ContentEnd);
        Out.push_back(R.Made.emplace_back("[" + *Title + "]"));
        std::size_t Pos = S.Header;
        Side.Next(Pos);
        Copy(Side, Pos, S.ContentEnd);
    };

    Copy(Theirs, 0, T.PreambleEnd);
    std::vector<bool> OursTaken(O.List.size());
    std::vector<std::pair<const TSpan*, std::uint64_t>> Conflicting; // with the content's hash
    for (const TSpan& Their : T.List) {
        const std::size_t BaseAt = InBase.Find(Their.Id);
        const bool Based = BaseAt != npos;
        const std::uint64_t BaseContent = Based ? Base[BaseAt].Content : 0;
        const std::size_t Mine = InOurs.Find(Their.Id);
        if (Mine == npos) {
            // Deleted here and unchanged there: it goes. Changed there, or new there: it stays.
            if (!Based || BaseContent != ContentOf(Theirs, Their)) Jotling(Theirs, Their, Their.End);
            continue;
        }
        OursTaken[Mine] = true;
        const TSpan& Our = O.List[Mine];
        if (SameContent(Ours, Our, Theirs, Their) || (Based && BaseContent == ContentOf(Ours, Our))) {
            Jotling(Theirs, Their, Their.End);
            continue;
        }
        // Ours, in their place, with their blank lines after it.
        Jotling(Ours, Our, Our.ContentEnd);
        Copy(Theirs, Their.ContentEnd, Their.End);
        const std::uint64_t Content = ContentOf(Theirs, Their);
        if (!Based || BaseContent != Content) Conflicting.emplace_back(&Their, Content);
    }
    for (std::size_t I = 0; I < O.List.size(); ++I) {
        if (OursTaken[I]) continue;
        const TSpan& Our = O.List[I];
        const std::size_t BaseAt = InBase.Find(Our.Id);
        // Deleted there and unchanged here: it goes.
        if (BaseAt != npos && Base[BaseAt].Content == ContentOf(Ours, Our)) {
            ++R.DeletedOfOurs;
            continue;
        }
        Append(Ours, Our, nullptr);
    }
    for (const auto& [Their, Content] : Conflicting) {
        const std::string Title = ConflictTitle(Their->Title(), Content);
        Append(Theirs, *Their, &Title);
        ++R.Conflicts;
    }
    return R;
}

} // namespace StoreMerge
