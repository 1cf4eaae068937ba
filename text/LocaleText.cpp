// Case-ignoring locale comparison on ICU collation, and code-page conversion.
//
// The collator runs at secondary strength (letter case ignored, accents kept) with punctuation and
// blanks significant, so that " [a]" and "[a]" differ as the store expects. Text arrives as 8-bit
// bytes in the locale's code page. In UTF-8, a byte that starts no valid sequence becomes the unpaired
// low surrogate U+DC00 + byte, which no valid text holds: different bad bytes stay different, none
// meets a real character, and converting back restores the byte, so text that is not valid UTF-8
// survives a trip through the window.
#include "text/LocaleText.h"

#include "base/Exception.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <langinfo.h>
#include <thread>
#include <unordered_set>

namespace Platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The locale name ICU should collate by: the user's LC_COLLATE (from the environment when the program
// has not called setlocale), without its code page suffix.
std::string CollationLocale() {
    const char* Name = std::setlocale(LC_COLLATE, nullptr);
    std::string Locale = Name ? Name : "";
    if (Locale.empty() || Locale == "C" || Locale == "POSIX") {
        for (const char* Var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
            const char* Value = std::getenv(Var);
            if (Value && *Value) {
                Locale = Value;
                break;
            }
        }
    }
    if (auto Dot = Locale.find_first_of(".@"); Dot != std::string::npos) Locale.erase(Dot);
    if (Locale == "C" || Locale == "POSIX") Locale.clear(); // the root collation
    return Locale;
}

[[noreturn]] void ConversionFailed(const char* Direction, const std::string& CodePage, UErrorCode Status) {
    throw Exception(std::string("Cannot convert text ") + Direction + " the code page " + CodePage + ": " +
                    u_errorName(Status));
}

// Length of the valid UTF-8 sequence at P (shortest form, no surrogates), or 0.
std::size_t Utf8SequenceLength(const unsigned char* P, std::size_t Left, char32_t& Code) {
    unsigned char B = P[0];
    std::size_t Len;
    char32_t Min;
    if (B < 0x80) {
        Code = B;
        return 1;
    } else if ((B & 0xE0) == 0xC0) {
        Len = 2, Code = B & 0x1F, Min = 0x80;
    } else if ((B & 0xF0) == 0xE0) {
        Len = 3, Code = B & 0x0F, Min = 0x800;
    } else if ((B & 0xF8) == 0xF0) {
        Len = 4, Code = B & 0x07, Min = 0x10000;
    } else {
        return 0;
    }
    if (Left < Len) return 0;
    for (std::size_t I = 1; I < Len; ++I) {
        if ((P[I] & 0xC0) != 0x80) return 0;
        Code = (Code << 6) | (P[I] & 0x3F);
    }
    if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
    return Len;
}

void Utf8ToUtf16(std::string_view Text, std::u16string& Out) {
    Out.clear();
    Out.reserve(Text.size());
    const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
    std::size_t Left = Text.size();
    while (Left) {
        if (*P < 0x80) {
            Out.push_back(*P);
            ++P, --Left;
            continue;
        }
        char32_t Code;
        std::size_t Len = Utf8SequenceLength(P, Left, Code);
        if (Len == 0) {
            Out.push_back(static_cast<char16_t>(kEscapeBase + *P));
            ++P, --Left;
            continue;
        }
        if (Code >= 0x10000) {
            Code -= 0x10000;
            Out.push_back(static_cast<char16_t>(0xD800 + (Code >> 10)));
            Out.push_back(static_cast<char16_t>(0xDC00 + (Code & 0x3FF)));
        } else {
            Out.push_back(static_cast<char16_t>(Code));
        }
        P += Len, Left -= Len;
    }
}

void AppendUtf8(std::string& Out, char32_t Code) {
    if (Code < 0x80) {
        Out.push_back(static_cast<char>(Code));
    } else if (Code < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (Code >> 6)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    } else if (Code < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (Code >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (Code >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    }
}

// A text's place in the case-ignoring order: its collation key, kept in one block for all texts, with
// the key's first sixteen bytes beside it. Most comparisons end in those bytes, which keeps a sort of a
// hundred thousand titles within the cache.
struct TSortEntry {
    std::uint64_t Head0;
    std::uint64_t Head1;
    std::size_t Offset;
    std::size_t Length;
    std::size_t Index;
};

std::uint64_t KeyWord(std::string_view Key, std::size_t At) {
    std::uint64_t Word = 0;
    for (std::size_t I = At; I < At + 8; ++I)
        Word = (Word << 8) | (I < Key.size() ? static_cast<unsigned char>(Key[I]) : 0u);
    return Word;
}

// The entries of Items in the order of their keys, stable for equal keys; Keys receives the key block.
std::vector<TSortEntry> SortedByKey(const TLocale& Locale, const std::vector<std::string>& Items,
                                    std::string& Keys) {
    std::vector<TSortEntry> Entries;
    Entries.reserve(Items.size());
    Keys.clear();
    for (std::size_t I = 0; I < Items.size(); ++I) {
        const std::size_t Offset = Keys.size();
        Locale.AppendTextKeyIgnoreCase(Items[I], Keys);
        const std::string_view Key = std::string_view(Keys).substr(Offset);
        Entries.push_back({KeyWord(Key, 0), KeyWord(Key, 8), Offset, Key.size(), I});
    }
    const std::string_view Block = Keys;
    std::stable_sort(Entries.begin(), Entries.end(), [Block](const TSortEntry& A, const TSortEntry& B) {
        if (A.Head0 != B.Head0) return A.Head0 < B.Head0;
        if (A.Head1 != B.Head1) return A.Head1 < B.Head1;
        return Block.substr(A.Offset, A.Length) < Block.substr(B.Offset, B.Length);
    });
    return Entries;
}

// A key hash folds a text's collation elements: their primary weights in one lane and their secondary
// weights in another, the weights the comparison (secondary strength) looks at, in the order it reads
// them. Texts it holds equal have the same weights in the same order, and so the same hash.
struct TWeightHash {
    std::uint64_t Primary = 0x243F6A8885A308D3ull;
    std::uint64_t Secondary = 0x13198A2E03707344ull;

    static std::uint64_t Mix(std::uint64_t Hash, std::uint64_t Word) {
        Hash = (Hash ^ Word) * 0x9E3779B97F4A7C15ull;
        return Hash ^ (Hash >> 29);
    }
    void Add(std::int32_t Element) {
        const auto E = static_cast<std::uint32_t>(Element);
        if (const std::uint32_t P = E >> 16) Primary = Mix(Primary, P);
        if (const std::uint32_t S = (E >> 8) & 0xFF) Secondary = Mix(Secondary, S);
    }
    std::size_t Value() const { return static_cast<std::size_t>(Mix(Primary, Secondary)); }
};

} // namespace

// The collation elements of each ASCII character alone. A text of ASCII characters has the elements of
// its characters one after another, unless the collation joins some of them (Slovak "ch", Hungarian "cs"):
// those characters are marked, and a text that holds one goes the general way. The root collation
// joins no ASCII characters with each other; a tailored one says which strings it adds.
struct TLocale::TAsciiElements {
    static constexpr std::size_t kMost = 4;
    std::int32_t Elements[128][kMost] = {};
    // How many elements each character has; kJoined where it may be joined with others.
    static constexpr std::uint8_t kJoined = 0xFF;
    std::uint8_t Count[128] = {};

    explicit TAsciiElements(UCollator* Collator) {
        UErrorCode Status = U_ZERO_ERROR;
        UCollationElements* Iterator = ucol_openElements(Collator, nullptr, 0, &Status);
        if (U_FAILURE(Status)) throw Exception(std::string("No collation elements: ") + u_errorName(Status));
        Count[0] = kJoined; // the general way ends a text there
        for (char16_t C = 1; C < 128; ++C) {
            ucol_setText(Iterator, &C, 1, &Status);
            std::size_t N = 0;
            for (std::int32_t E; U_SUCCESS(Status) && (E = ucol_next(Iterator, &Status)) != UCOL_NULLORDER;) {
                if (N == kMost) {
                    N = kJoined;
                    break;
                }
                Elements[C][N++] = E;
            }
            Count[C] = U_SUCCESS(Status) ? static_cast<std::uint8_t>(N) : kJoined;
        }
        ucol_closeElements(Iterator);
        Status = U_ZERO_ERROR;
        USet* Tailored = ucol_getTailoredSet(Collator, &Status);
        if (U_FAILURE(Status)) {
            std::fill(std::begin(Count), std::end(Count), kJoined);
            return;
        }
        for (int32_t I = 0, Items = uset_getItemCount(Tailored); I < Items; ++I) {
            UChar32 First, Last;
            UChar String[64];
            UErrorCode ItemStatus = U_ZERO_ERROR;
            const int32_t Length = uset_getItem(Tailored, I, &First, &Last, String, 64, &ItemStatus);
            if (Length == 0) continue; // single characters: their own elements are in the table
            if (U_FAILURE(ItemStatus)) { // a string too long to look at: nothing is taken for granted
                std::fill(std::begin(Count), std::end(Count), kJoined);
                break;
            }
            for (int32_t K = 0; K < Length; ++K)
                if (String[K] < 128) Count[String[K]] = kJoined;
        }
        uset_close(Tailored);
    }
};

// Key hashes with one collator, from one thread at a time.
class TLocale::TKeyHasher {
  public:
    TKeyHasher(UCollator* Collator, const TAsciiElements& Ascii) : m_ascii(Ascii) {
        UErrorCode Status = U_ZERO_ERROR;
        m_iterator = ucol_openElements(Collator, nullptr, 0, &Status);
        if (U_FAILURE(Status)) throw Exception(std::string("No collation elements: ") + u_errorName(Status));
    }
    ~TKeyHasher() { ucol_closeElements(m_iterator); }
    TKeyHasher(const TKeyHasher&) = delete;
    TKeyHasher& operator=(const TKeyHasher&) = delete;

    // The hash of Text, whose UTF-16 form Wide gives when it is needed (it is not for ASCII texts of
    // characters no collation element of the collator joins).
    template <class TWide> std::size_t Hash(std::string_view Text, bool Utf8, TWide&& Wide) {
        TWeightHash Hash;
        if (Utf8 && HashAscii(Text, Hash)) return Hash.Value();
        const std::u16string& Units = Wide();
        UErrorCode Status = U_ZERO_ERROR;
        ucol_setText(m_iterator, Units.data(), static_cast<int32_t>(Units.size()), &Status);
        Hash = {};
        for (std::int32_t E; U_SUCCESS(Status) && (E = ucol_next(m_iterator, &Status)) != UCOL_NULLORDER;)
            Hash.Add(E);
        if (U_FAILURE(Status)) throw Exception(std::string("Cannot collate a text: ") + u_errorName(Status));
        return Hash.Value();
    }

  private:
    bool HashAscii(std::string_view Text, TWeightHash& Hash) const {
        for (const char Byte : Text) {
            const auto C = static_cast<unsigned char>(Byte);
            if (C >= 128 || m_ascii.Count[C] == TAsciiElements::kJoined) return false;
            for (std::size_t I = 0; I < m_ascii.Count[C]; ++I)
                Hash.Add(m_ascii.Elements[C][I]);
        }
        return true;
    }

    UCollationElements* m_iterator = nullptr;
    const TAsciiElements& m_ascii;
};

namespace {

// Writes the sort key of Wide into Key, growing it when needed, and returns its size without the NUL
// terminator that ends every key and carries nothing.
std::size_t SortKey(UCollator* Collator, const std::u16string& Wide, std::vector<unsigned char>& Key) {
    for (;;) {
        const int32_t Len = ucol_getSortKey(Collator, Wide.data(), static_cast<int32_t>(Wide.size()),
                                            Key.data(), static_cast<int32_t>(Key.size()));
        if (Len <= static_cast<int32_t>(Key.size())) return Len > 0 ? static_cast<std::size_t>(Len) - 1 : 0;
        Key.resize(static_cast<std::size_t>(Len));
    }
}

} // namespace

std::string LocaleCodePageName() {
    const char* Name = nl_langinfo(CODESET);
    std::string Codeset = Name ? Name : "";
    // A program that never called setlocale reports ASCII; the environment still names the locale.
    if (Codeset.empty() || Codeset == "ANSI_X3.4-1968") {
        for (const char* Var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* Value = std::getenv(Var);
            if (Value && *Value) {
                std::string Locale = Value;
                auto Dot = Locale.find('.');
                Codeset = Dot == std::string::npos ? "" : Locale.substr(Dot + 1);
                if (auto At = Codeset.find('@'); At != std::string::npos) Codeset.erase(At);
                break;
            }
        }
    }
    std::string Upper;
    for (char C : Codeset)
        Upper.push_back(C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C);
    if (Upper.empty() || Upper == "UTF-8" || Upper == "UTF8" || Upper == "ANSI_X3.4-1968") return "UTF-8";
    return Codeset;
}

void TLocale::TCollatorCloser::operator()(UCollator* C) const {
    ucol_close(C);
}
void TLocale::TConverterCloser::operator()(UConverter* C) const {
    ucnv_close(C);
}

TLocale::TLocale(std::string CodePage)
    : m_codePage(CodePage.empty() ? LocaleCodePageName() : std::move(CodePage)) {
    {
        std::string Upper;
        for (char C : m_codePage)
            Upper.push_back(C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C);
        m_isUtf8 = Upper == "UTF-8" || Upper == "UTF8";
        if (m_isUtf8) m_codePage = "UTF-8";
    }
    if (!m_isUtf8) {
        UErrorCode Status = U_ZERO_ERROR;
        UConverter* Converter = ucnv_open(m_codePage.c_str(), &Status);
        if (U_FAILURE(Status))
            throw Exception("No converter for the code page " + m_codePage + ": " + u_errorName(Status));
        m_converter.reset(Converter);
        ucnv_setSubstChars(Converter, "?", 1, &Status);
    }
    m_keyScratch.resize(512);
}

TLocale::~TLocale() = default;

UCollator* TLocale::Collator() const {
    if (m_collator) return m_collator.get();
    UErrorCode Status = U_ZERO_ERROR;
    UCollator* C = ucol_open(CollationLocale().c_str(), &Status);
    if (U_FAILURE(Status)) {
        Status = U_ZERO_ERROR;
        C = ucol_open("", &Status);
    }
    if (U_FAILURE(Status))
        throw Exception(std::string("No collation for the locale: ") + u_errorName(Status));
    m_collator.reset(C);
    ucol_setStrength(C, UCOL_SECONDARY);
    ucol_setAttribute(C, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Status);
    return C;
}

void TLocale::ToUtf16(std::string_view Text, std::u16string& Out) const {
    if (m_isUtf8) {
        Utf8ToUtf16(Text, Out);
        return;
    }
    UErrorCode Status = U_ZERO_ERROR;
    ucnv_resetToUnicode(m_converter.get());
    Out.resize(Text.size() * 2 + 1);
    int32_t Len = ucnv_toUChars(m_converter.get(), Out.data(), static_cast<int32_t>(Out.size()), Text.data(),
                                static_cast<int32_t>(Text.size()), &Status);
    if (U_FAILURE(Status)) ConversionFailed("from", m_codePage, Status);
    Out.resize(static_cast<std::size_t>(Len));
}

std::u16string TLocale::AnsiToUtf16(std::string_view Text) const {
    std::u16string Out;
    ToUtf16(Text, Out);
    return Out;
}

std::string TLocale::Utf16ToAnsi(std::u16string_view Text) const {
    std::string Out;
    if (m_isUtf8) {
        Out.reserve(Text.size());
        for (std::size_t I = 0; I < Text.size(); ++I) {
            char32_t C = Text[I];
            if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
                Text[I + 1] <= 0xDFFF) {
                AppendUtf8(Out, 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00));
                ++I;
            } else if (C >= kEscapeBase + 0x80 && C <= kEscapeBase + 0xFF) {
                Out.push_back(static_cast<char>(C - kEscapeBase));
            } else if (C >= 0xD800 && C <= 0xDFFF) {
                Out.push_back('?');
            } else {
                AppendUtf8(Out, C);
            }
        }
        return Out;
    }
    UErrorCode Status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(m_converter.get());
    Out.resize(Text.size() * 4 + 1);
    int32_t Len = ucnv_fromUChars(m_converter.get(), Out.data(), static_cast<int32_t>(Out.size()),
                                  Text.data(), static_cast<int32_t>(Text.size()), &Status);
    if (U_FAILURE(Status)) ConversionFailed("to", m_codePage, Status);
    Out.resize(static_cast<std::size_t>(Len));
    return Out;
}

int TLocale::CompareTextIgnoreCase(std::string_view A, std::string_view B) const {
    ToUtf16(A, m_scratchA);
    ToUtf16(B, m_scratchB);
    UCollationResult R = ucol_strcoll(Collator(), m_scratchA.data(), static_cast<int32_t>(m_scratchA.size()),
                                      m_scratchB.data(), static_cast<int32_t>(m_scratchB.size()));
    return R == UCOL_LESS ? -1 : R == UCOL_GREATER ? 1 : 0;
}

bool TLocale::SameTextIgnoreCase(std::string_view A, std::string_view B) const {
    return CompareTextIgnoreCase(A, B) == 0;
}

void TLocale::AppendTextKeyIgnoreCase(std::string_view Text, std::string& Out) const {
    const std::size_t Size = KeyInScratch(Text);
    Out.append(reinterpret_cast<const char*>(m_keyScratch.data()), Size);
}

std::size_t TLocale::TextKeyHashIgnoreCase(std::string_view Text) const {
    return KeyHasher().Hash(Text, m_isUtf8, [&]() -> const std::u16string& {
        ToUtf16(Text, m_scratchA);
        return m_scratchA;
    });
}

const TLocale::TAsciiElements& TLocale::AsciiElements() const {
    if (!m_asciiElements) m_asciiElements = std::make_unique<TAsciiElements>(Collator());
    return *m_asciiElements;
}

TLocale::TKeyHasher& TLocale::KeyHasher() const {
    if (!m_keyHasher) m_keyHasher = std::make_unique<TKeyHasher>(Collator(), AsciiElements());
    return *m_keyHasher;
}

std::size_t TLocale::KeyInScratch(std::string_view Text) const {
    ToUtf16(Text, m_scratchA);
    return SortKey(Collator(), m_scratchA, m_keyScratch);
}

namespace {

// Hashes the keys of the UTF-8 texts [From, To) with Hasher: the work of one thread.
template <class THasher>
void HashesOfRange(THasher& Hasher, const std::function<std::string_view(std::size_t)>& Text,
                   const std::function<void(std::size_t, std::size_t)>& Hashed, std::size_t From,
                   std::size_t To) {
    std::u16string Wide;
    for (std::size_t I = From; I < To; ++I) {
        const std::string_view T = Text(I);
        Hashed(I, Hasher.Hash(T, true, [&]() -> const std::u16string& {
            Utf8ToUtf16(T, Wide);
            return Wide;
        }));
    }
}

} // namespace

void TLocale::TextKeyHashesIgnoreCase(std::size_t Count,
                                      const std::function<std::string_view(std::size_t)>& Text,
                                      const std::function<void(std::size_t, std::size_t)>& Hashed) const {
    // Below a few thousand texts, or for a code page with its own (unshared) converter, one thread; the
    // processors are counted only when the work can be shared.
    const bool Shareable = m_isUtf8 && Count >= 4096;
    const unsigned Processors =
        Shareable ? std::min(4u, std::max(1u, std::thread::hardware_concurrency())) : 1u;
    if (Processors == 1) {
        for (std::size_t I = 0; I < Count; ++I)
            Hashed(I, TextKeyHashIgnoreCase(Text(I)));
        return;
    }
    // A collator serves one thread at a time: each helper thread works with a copy of its own, and the
    // table of ASCII characters, made before, is only read.
    std::vector<std::unique_ptr<UCollator, TCollatorCloser>> Copies(Processors);
    std::vector<std::unique_ptr<TKeyHasher>> Hashers(Processors);
    for (std::size_t P = 1; P < Processors; ++P) {
        UErrorCode Status = U_ZERO_ERROR;
        Copies[P].reset(ucol_clone(Collator(), &Status));
        if (U_FAILURE(Status))
            throw Exception(std::string("Cannot copy the collator: ") + u_errorName(Status));
        Hashers[P] = std::make_unique<TKeyHasher>(Copies[P].get(), AsciiElements());
    }
    const std::size_t Share = (Count + Processors - 1) / Processors;
    // Whatever a share throws is kept for the joining below, which rethrows the first once every helper
    // has ended: an exception never leaves a helper running nor ends the program.
    std::vector<std::exception_ptr> Failures(Processors);
    auto HashShare = [&](TKeyHasher& Hasher, std::size_t P) {
        try {
            HashesOfRange(Hasher, Text, Hashed, std::min(Count, P * Share),
                          std::min(Count, (P + 1) * Share));
        } catch (...) {
            Failures[P] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> Helpers;
        for (std::size_t P = 1; P < Processors; ++P)
            Helpers.emplace_back([&HashShare, &Hashers, P] { HashShare(*Hashers[P], P); });
        HashShare(KeyHasher(), 0);
    }
    for (const std::exception_ptr& Failure : Failures)
        if (Failure) std::rethrow_exception(Failure);
}

std::string TLocale::TextKeyIgnoreCase(std::string_view Text) const {
    std::string Key;
    AppendTextKeyIgnoreCase(Text, Key);
    return Key;
}

void TLocale::SortIgnoreCase(std::vector<std::string>& Items) const {
    std::string Keys;
    std::vector<std::string> Sorted;
    Sorted.reserve(Items.size());
    for (const TSortEntry& E : SortedByKey(*this, Items, Keys))
        Sorted.push_back(std::move(Items[E.Index]));
    Items = std::move(Sorted);
}

void TLocale::SortUniqueIgnoreCase(std::vector<std::string>& Items) const {
    // Texts equal byte for byte are equal under the comparison as well; dropping them first spares the
    // collation of every repeated group name.
    std::vector<std::string> Distinct;
    {
        std::unordered_set<std::string_view> Seen;
        for (const std::string& Item : Items)
            if (Seen.insert(Item).second) Distinct.push_back(Item);
    }
    std::string Keys;
    std::vector<std::string> Result;
    Result.reserve(Distinct.size());
    const std::vector<TSortEntry> Entries = SortedByKey(*this, Distinct, Keys);
    const std::string_view Block = Keys;
    const TSortEntry* Last = nullptr;
    for (const TSortEntry& E : Entries) {
        if (Last && Block.substr(Last->Offset, Last->Length) == Block.substr(E.Offset, E.Length)) continue;
        Result.push_back(std::move(Distinct[E.Index]));
        Last = &E;
    }
    Items = std::move(Result);
}

} // namespace Platform
