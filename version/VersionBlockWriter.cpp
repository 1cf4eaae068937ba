/*
 * Turns a line-based text description into a description struct, and such a struct into the bytes
 * of a version block. Parsing cuts the text into lines, takes words off the front of each and
 * stores them, so string entries go to the table opened last. Writing walks the struct once,
 * appending nodes to a single byte vector, with each child begun and ended between its parent's
 * Begin and End. Both directions report bad input by throwing std::invalid_argument, so no partial
 * result is returned.
 */
#include "version/VersionBlockWriter.h"

#include <charconv>
#include <stdexcept>

namespace Platform {
namespace {

// UTF-8 to UTF-16, refusing anything that is not well-formed UTF-8.
std::u16string Utf16Of(std::string_view Text) {
    std::u16string Out;
    for (std::size_t I = 0; I < Text.size();) {
        const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Text[K]); };
        const unsigned Lead = Byte(I);
        // Extra is the number of continuation bytes. 4 marks a byte that cannot start a sequence:
        // 0x80 to 0xC1, or 0xF5 and above.
        const std::size_t Extra = Lead < 0x80                   ? 0
                                  : Lead >= 0xC2 && Lead < 0xE0 ? 1
                                  : Lead >= 0xE0 && Lead < 0xF0 ? 2
                                  : Lead >= 0xF0 && Lead < 0xF5 ? 3
                                                                : 4;
        // The length test has to come before the continuation bytes are read: E2 82 at the end of
        // the text leaves 2 bytes where Extra is 2, and is refused.
        if (Extra == 4 || Text.size() - I <= Extra) throw std::invalid_argument("not UTF-8");
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. E2
        // 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t C = Extra == 0 ? Lead : Lead & (0x3F >> Extra);
        for (std::size_t K = 1; K <= Extra; ++K) {
            if ((Byte(I + K) & 0xC0) != 0x80) throw std::invalid_argument("not UTF-8");
            C = C << 6 | (Byte(I + K) & 0x3F);
        }
        // The smallest code point that needs each length. It refuses overlong forms such as E0 80
        // 80, which decodes to 0.
        const char32_t Least[] = {0, 0x80, 0x800, 0x10000};
        if (C < Least[Extra] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
            throw std::invalid_argument("not UTF-8");
        // Above the 16-bit range a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (C >= 0x10000) {
            Out.push_back(static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)));
            Out.push_back(static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF)));
        } else {
            Out.push_back(static_cast<char16_t>(C));
        }
        I += Extra + 1;
    }
    return Out;
}

// Padding is measured from the start of m_out, so the root must be the first thing written. Nodes
// are named by index, not pointer, because the vector may reallocate as it grows. Every Begin
// needs its End, inner nodes first.
class TBlockWriter {
  public:
    // Starts a node; its length is filled in by End.
    std::size_t Begin(std::string_view Key, std::uint16_t ValueLength, std::uint16_t Type) {
        // The previous sibling has already ended, so this padding counts in the parent's length
        // but not in the sibling's.
        Pad();
        const std::size_t Start = m_out.size();
        Word(0);
        Word(ValueLength);
        Word(Type);
        Text(Utf16Of(Key));
        // Aligns the value: "Translation" takes 6 + 24 = 30 bytes with its header and NUL, so the
        // value starts 32 bytes into the node.
        Pad();
        return Start;
    }
    void End(std::size_t Start) {
        const std::size_t Length = m_out.size() - Start;
        // The length field has 16 bits; a longer node would be stored with a wrapped length.
        if (Length > 0xFFFF) throw std::invalid_argument("version block longer than 65535 bytes");
        m_out[Start] = static_cast<std::byte>(Length & 0xFF);
        m_out[Start + 1] = static_cast<std::byte>(Length >> 8);
    }
    void Word(std::uint16_t W) {
        m_out.push_back(static_cast<std::byte>(W & 0xFF));
        m_out.push_back(static_cast<std::byte>(W >> 8));
    }
    void DoubleWord(std::uint32_t D) {
        Word(static_cast<std::uint16_t>(D & 0xFFFF));
        Word(static_cast<std::uint16_t>(D >> 16));
    }
    // The units and a NUL.
    void Text(std::u16string_view Units) {
        for (char16_t U : Units)
            Word(U);
        Word(0);
    }
    void Pad() {
        while (m_out.size() % 4)
            m_out.push_back(std::byte{0});
    }
    std::vector<std::byte> Take() { return std::move(m_out); }

  private:
    std::vector<std::byte> m_out;
};

constexpr std::uint16_t Binary = 0, TextNode = 1;
// Must equal the 13 double words that WriteVersionBlock emits right after the root's Begin.
constexpr std::uint16_t FixedPartSize = 52;

std::uint32_t High(const std::array<std::uint16_t, 4>& V) {
    return std::uint32_t{V[0]} << 16 | V[1];
}
std::uint32_t Low(const std::array<std::uint16_t, 4>& V) {
    return std::uint32_t{V[2]} << 16 | V[3];
}

} // namespace

std::vector<std::byte> WriteVersionBlock(const TVersionDescription& D) {
    TBlockWriter W;
    const std::size_t Root = W.Begin("VS_VERSION_INFO", FixedPartSize, Binary);
    W.DoubleWord(0xFEEF04BD); // signature
    W.DoubleWord(0x00010000); // layout version 1.0
    W.DoubleWord(High(D.FileVersion));
    W.DoubleWord(Low(D.FileVersion));
    W.DoubleWord(High(D.ProductVersion));
    W.DoubleWord(Low(D.ProductVersion));
    W.DoubleWord(D.FileFlagsMask);
    W.DoubleWord(D.FileFlags);
    W.DoubleWord(D.FileOs);
    W.DoubleWord(D.FileType);
    W.DoubleWord(D.FileSubtype);
    W.DoubleWord(0); // file date, not used
    W.DoubleWord(0);
    if (!D.StringTables.empty()) {
        const std::size_t Info = W.Begin("StringFileInfo", 0, TextNode);
        for (const auto& Table : D.StringTables) {
            const std::size_t TableStart = W.Begin(Table.Name, 0, TextNode);
            for (const auto& [Name, Value] : Table.Entries) {
                const std::u16string Units = Utf16Of(Value);
                // The value length counts the NUL too, so 0xFFFE units is the most that fits; one
                // more would wrap to 0 in the cast. An empty text has length 1.
                if (Units.size() >= 0xFFFF) throw std::invalid_argument("version text too long");
                const std::size_t Entry =
                    W.Begin(Name, static_cast<std::uint16_t>(Units.size() + 1), TextNode);
                W.Text(Units);
                W.End(Entry);
            }
            W.End(TableStart);
        }
        W.End(Info);
    }
    if (!D.Translations.empty()) {
        const std::size_t Info = W.Begin("VarFileInfo", 0, TextNode);
        // Each pair takes 4 bytes: 0x3FFF pairs make 65532, while 0x4000 would wrap the 16-bit
        // value length to 0.
        if (D.Translations.size() > 0x3FFF) throw std::invalid_argument("too many translations");
        const std::size_t Var =
            W.Begin("Translation", static_cast<std::uint16_t>(4 * D.Translations.size()), Binary);
        for (const auto& [Language, CodePage] : D.Translations) {
            W.Word(Language);
            W.Word(CodePage);
        }
        W.End(Var);
        W.End(Info);
    }
    W.End(Root);
    return W.Take();
}

namespace {

std::string_view Trim(std::string_view S) {
    // Counting '\r' as blank lets lines ending in CR LF parse like those ending in LF.
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r'; };
    while (!S.empty() && Blank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && Blank(S.back()))
        S.remove_suffix(1);
    return S;
}

// The next blank-separated word of Rest, taken off it.
std::string_view TakeWord(std::string_view& Rest) {
    Rest = Trim(Rest);
    // '=' also ends a word but stays in Rest, so "Name=Text" yields "Name" and leaves "=Text". The
    // word is empty when Rest is empty or starts with '='.
    const std::size_t End = std::min(Rest.find_first_of(" \t="), Rest.size());
    const std::string_view Word = Rest.substr(0, End);
    Rest.remove_prefix(End);
    return Word;
}

// The whole word must be digits: "12a" and a bare "0x" are refused, as is a value that overflows.
// Max lets callers narrow the result to 16 bits without loss.
std::uint32_t Number(std::string_view Word, std::uint32_t Max) {
    int Base = 10;
    if (Word.size() > 2 && Word[0] == '0' && (Word[1] == 'x' || Word[1] == 'X')) {
        Word.remove_prefix(2);
        Base = 16;
    }
    std::uint32_t Value = 0;
    const auto [End, Error] = std::from_chars(Word.data(), Word.data() + Word.size(), Value, Base);
    if (Word.empty() || Error != std::errc() || End != Word.data() + Word.size() || Value > Max)
        throw std::invalid_argument("bad number");
    return Value;
}

std::array<std::uint16_t, 4> Version(std::string_view Word) {
    std::array<std::uint16_t, 4> Parts{};
    for (std::size_t I = 0; I < 4; ++I) {
        // The last part takes everything left, so in "1.2.3.4.5" Number gets "4.5" and refuses it.
        const std::size_t Dot = I < 3 ? Word.find('.') : Word.size();
        if (Dot == std::string_view::npos) throw std::invalid_argument("a version has four parts");
        Parts[I] = static_cast<std::uint16_t>(Number(Word.substr(0, Dot), 0xFFFF));
        Word.remove_prefix(std::min(Dot + 1, Word.size()));
    }
    return Parts;
}

} // namespace

TVersionDescription ParseVersionDescription(std::string_view Text) {
    TVersionDescription D;
    std::size_t LineNumber = 0;
    while (!Text.empty()) {
        const std::size_t Break = std::min(Text.find('\n'), Text.size());
        std::string_view Rest = Trim(Text.substr(0, Break));
        Text.remove_prefix(std::min(Break + 1, Text.size()));
        ++LineNumber;
        // Skipped lines have already been counted, so error messages keep the true line number. A
        // '#' further along a line is ordinary text.
        if (Rest.empty() || Rest.front() == '#') continue;
        try {
            Utf16Of(Rest); // refuses text that is not UTF-8 here, where the line is known
            const std::string_view Keyword = TakeWord(Rest);
            // Handled before the word count check because its text may contain blanks.
            if (Keyword == "VALUE") {
                const std::string_view Name = TakeWord(Rest);
                Rest = Trim(Rest);
                if (Name.empty() || Rest.empty() || Rest.front() != '=')
                    throw std::invalid_argument("VALUE <name> = <text>");
                if (D.StringTables.empty()) throw std::invalid_argument("VALUE outside a BLOCK");
                // Only the first '=' is cut off: "VALUE A = b = c" stores "b = c". Repeated names
                // are kept as separate entries.
                D.StringTables.back().Entries.emplace_back(Name, Trim(Rest.substr(1)));
                continue;
            }
            const std::string_view First = TakeWord(Rest);
            const std::string_view Second = TakeWord(Rest);
            // Whatever is left after two words is refused, including a stray '=', at which
            // TakeWord stops without consuming it.
            if (First.empty() || !Trim(Rest).empty() || (!Second.empty() && Keyword != "TRANSLATION"))
                throw std::invalid_argument("wrong number of words");
            if (Keyword == "FILEVERSION")
                D.FileVersion = Version(First);
            else if (Keyword == "PRODUCTVERSION")
                D.ProductVersion = Version(First);
            else if (Keyword == "FILEFLAGSMASK")
                D.FileFlagsMask = Number(First, 0xFFFFFFFF);
            else if (Keyword == "FILEFLAGS")
                D.FileFlags = Number(First, 0xFFFFFFFF);
            else if (Keyword == "FILEOS")
                D.FileOs = Number(First, 0xFFFFFFFF);
            else if (Keyword == "FILETYPE")
                D.FileType = Number(First, 0xFFFFFFFF);
            else if (Keyword == "FILESUBTYPE")
                D.FileSubtype = Number(First, 0xFFFFFFFF);
            else if (Keyword == "BLOCK")
                D.StringTables.push_back({std::string(First), {}});
            else if (Keyword == "TRANSLATION" && !Second.empty())
                D.Translations.emplace_back(Number(First, 0xFFFF), Number(Second, 0xFFFF));
            else
                throw std::invalid_argument("unknown statement");
        } catch (const std::invalid_argument& Error) {
            throw std::invalid_argument("line " + std::to_string(LineNumber) + ": " + Error.what());
        }
    }
    return D;
}

} // namespace Platform
