/*
 * Keeps a registry hive as the text of a REGEDIT4 file and lets values be looked up and changed in
 * it. Load cuts the text into records (keys, values, and plain text for comments and blank lines),
 * each holding its source lines next to the parsed content. Text joins the sources again, so
 * whatever was not changed comes out exactly as it was read. SetValue rewrites the source of one
 * value or inserts a new record, calling AddKey for a key that has no line yet. Keys under another
 * root are kept in the text but marked as not ours, and the lookups pass over them.
 */
#include "registry/RegHive.h"

#include <algorithm>
#include <utility>

namespace Platform {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
// regedit breaks a long hexadecimal value after the byte that takes a line past this many characters.
constexpr std::size_t kHexLineLimit = 76;

// Changes A to Z only, whatever the locale; bytes of UTF-8 or code page characters stay as they
// are, so names that differ in the case of such letters count as different.
char LowerAscii(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameName(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                              [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

bool StartsWithName(std::string_view Text, std::string_view Prefix) {
    return Text.size() >= Prefix.size() && SameName(Text.substr(0, Prefix.size()), Prefix);
}

// The line feed is not among the blanks; callers take the line break off first.
bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r';
}

std::string_view TrimLeft(std::string_view S) {
    while (!S.empty() && IsBlank(S.front()))
        S.remove_prefix(1);
    return S;
}

std::string_view TrimRight(std::string_view S) {
    while (!S.empty() && IsBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

std::string_view Trim(std::string_view S) {
    return TrimLeft(TrimRight(S));
}

// The lines of Text, each with its line break.
std::vector<std::string_view> SplitLines(std::string_view Text) {
    // The views point into Text, which must outlive them. A text that ends with a line break gives
    // no empty last line: "a\nb\n" gives two lines.
    std::vector<std::string_view> Lines;
    while (!Text.empty()) {
        auto End = Text.find('\n');
        std::size_t Length = End == std::string_view::npos ? Text.size() : End + 1;
        Lines.push_back(Text.substr(0, Length));
        Text.remove_prefix(Length);
    }
    return Lines;
}

std::string_view WithoutBreak(std::string_view Line) {
    if (!Line.empty() && Line.back() == '\n') Line.remove_suffix(1);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    return Line;
}

// Empty when the line has no break, as the last line of a file may.
std::string_view BreakOf(std::string_view Line) {
    return Line.substr(WithoutBreak(Line).size());
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    C = LowerAscii(C);
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// A number of one to eight hexadecimal digits.
bool ReadHexNumber(std::string_view S, std::uint32_t& Number) {
    // Eight digits fill 32 bits, so the shift below never pushes a digit out.
    if (S.empty() || S.size() > 8) return false;
    Number = 0;
    for (char C : S) {
        int D = HexDigit(C);
        if (D < 0) return false;
        Number = Number << 4 | static_cast<std::uint32_t>(D);
    }
    return true;
}

// Comma-separated bytes of one or two hexadecimal digits; a comma may end the list.
bool ReadHexBytes(std::string_view S, std::string& Bytes) {
    // Appends to Bytes, and may have added some before it fails. "01,2,ff," gives the three bytes
    // 01 02 ff, "01,,02" fails at its empty item, and an empty list is valid and gives no bytes.
    S = Trim(S);
    while (!S.empty()) {
        auto Comma = S.find(',');
        std::string_view Item = Trim(S.substr(0, Comma));
        std::uint32_t Byte = 0;
        // ReadHexNumber would take up to eight digits, but a byte has room for two.
        if (Item.size() > 2 || !ReadHexNumber(Item, Byte)) return false;
        Bytes.push_back(static_cast<char>(Byte));
        if (Comma == std::string_view::npos) break;
        S = Trim(S.substr(Comma + 1));
    }
    return true;
}

// A quoted text starting at Pos, with \\ and \" standing for themselves; any other backslash is kept
// as it is, as a hand-written path would have it. Pos moves past the closing quote.
bool ReadQuoted(std::string_view S, std::size_t& Pos, std::string& Out) {
    for (std::size_t I = Pos + 1; I < S.size(); ++I) {
        // Both C:\dir and C:\\dir are read as C:\dir. A backslash before a quote makes that quote
        // part of the text, so it does not end it.
        if (S[I] == '\\' && I + 1 < S.size() && (S[I + 1] == '\\' || S[I + 1] == '"')) {
            Out += S[++I];
        } else if (S[I] == '"') {
            Pos = I + 1;
            return true;
        } else {
            Out += S[I];
        }
    }
    return false;
}

// The inverse of ReadQuoted: as each backslash and quote gets a backslash in front, the text reads
// back unchanged.
std::string Quote(std::string_view S) {
    std::string Out = "\"";
    for (char C : S) {
        if (C == '\\' || C == '"') Out += '\\';
        Out += C;
    }
    return Out + '"';
}

// Digits is a minimum, filled up with zeros: Hex(10, 2) is "0a". The loop runs at least once, so 0
// gives "0" even when Digits is 0.
std::string Hex(std::uint32_t Number, int Digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string Out;
    do {
        Out.insert(Out.begin(), kDigits[Number & 15]);
        Number >>= 4;
    } while (Number != 0 || static_cast<int>(Out.size()) < Digits);
    return Out;
}

// A string a quoted value can hold: one closing NUL and no line break.
bool IsPlainString(const std::string& Data) {
    // The first NUL, CR or LF must be the last byte. The set is given with its length of 3 because
    // it begins with a NUL, which would otherwise end it at once.
    return !Data.empty() && Data.back() == '\0' &&
           Data.find_first_of(std::string_view("\0\r\n", 3)) == Data.size() - 1;
}

} // namespace

TRegHive::TRegHive(std::string RootName) : m_root(std::move(RootName)) {}

TRegHiveLoad TRegHive::Load(std::string_view Text) {
    // Clears the old content first, so a failed load leaves an empty hive and not the previous
    // one.
    m_records.clear();
    m_lineBreak = "\n";
    // An empty or blank text is a valid hive without records; AddKey writes the header line when
    // the first key comes.
    if (Text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};

    const std::vector<std::string_view> Lines = SplitLines(Text);
    // Drops the records read so far and reports the line counted from 1.
    auto Fail = [&](std::size_t Index, std::string Message) {
        m_records.clear();
        m_lineBreak = "\n";
        return TRegHiveLoad{false, Index + 1, std::move(Message)};
    };
    // The header must be on the very first line, in this exact case, with nothing but blanks after
    // it.
    if (TrimRight(WithoutBreak(Lines[0])) != kHeader) return Fail(0, "The file does not begin with REGEDIT4");
    // The first line decides the break for lines added later; lines already in the text keep their
    // own.
    if (BreakOf(Lines[0]) == "\r\n") m_lineBreak = "\r\n";
    m_records.push_back({TRecord::TKind::Text, std::string(Lines[0]), false, {}, {}, {}});

    // These three carry the current key from its line to the values below it, until the next key
    // line.
    bool InKey = false; // a key line has been read
    bool KeyOurs = false;
    std::string KeyPath;
    for (std::size_t I = 1; I < Lines.size(); ++I) {
        const std::string_view S = TrimLeft(WithoutBreak(Lines[I]));
        if (TrimRight(S).empty() || S.front() == ';') {
            m_records.push_back({TRecord::TKind::Text, std::string(Lines[I]), false, {}, {}, {}});
            continue;
        }
        if (S.front() == '[') {
            const std::string_view T = TrimRight(S);
            // Three characters are the least, so Name below is never empty and front() has
            // something to read.
            if (T.size() < 3 || T.back() != ']') return Fail(I, "A key line must hold a name in brackets");
            const std::string_view Name = T.substr(1, T.size() - 2);
            if (Name.front() == '-') return Fail(I, "A line that removes a key is not a hive's content");
            // The part before the first backslash is the root. With the root R, "[R\A\B]" has the
            // path A\B and "[R]" an empty path.
            const auto Slash = Name.find('\\');
            TRecord R{TRecord::TKind::Key,
                      std::string(Lines[I]),
                      SameName(Name.substr(0, Slash), m_root),
                      {},
                      {},
                      {}};
            if (Slash != std::string_view::npos) R.Path = Name.substr(Slash + 1);
            InKey = true;
            KeyOurs = R.Ours;
            KeyPath = R.Path;
            m_records.push_back(std::move(R));
            continue;
        }
        if (S.front() != '"' && S.front() != '@') return Fail(I, "Neither a key, a value nor a comment");
        if (!InKey) return Fail(I, "A value before the first key line");

        // Each value carries its key's path and ownership, so a lookup need not search back for
        // the key line. Name stays empty for "@", which is how the default value is addressed.
        TRecord R{TRecord::TKind::Value, std::string(Lines[I]), KeyOurs, KeyPath, {}, {}};
        std::size_t Pos = 1; // past "@", the default value's name
        if (S.front() == '"') {
            Pos = 0;
            if (!ReadQuoted(S, Pos, R.Name)) return Fail(I, "The value's name has no end");
        }
        std::string_view Data = TrimLeft(S.substr(Pos));
        if (Data.empty() || Data.front() != '=') return Fail(I, "The value's name is not followed by =");
        Data = TrimLeft(Data.substr(1));

        if (!Data.empty() && Data.front() == '"') {
            std::string Value;
            Pos = 0;
            if (!ReadQuoted(Data, Pos, Value) || !TrimRight(Data.substr(Pos)).empty()) {
                return Fail(I, "A quoted value must end with its closing quote");
            }
            // The closing NUL is part of the stored data, and IsPlainString looks for it when the
            // value is written again.
            R.Value = {REG_SZ, Value + '\0'};
        } else if (StartsWithName(Data, "dword:")) {
            std::uint32_t Number = 0;
            if (!ReadHexNumber(TrimRight(Data.substr(6)), Number))
                return Fail(I, "A dword needs 1 to 8 hex digits");
            R.Value.Type = REG_DWORD;
            // Stores the low byte first: dword:00000012 becomes 12 00 00 00.
            for (int Shift = 0; Shift < 32; Shift += 8)
                R.Value.Data.push_back(static_cast<char>(Number >> Shift));
        } else if (StartsWithName(Data, "hex")) {
            // Kind is what stands between "hex" and the colon: nothing for plain binary, or a type
            // in parentheses. "hex(7):" gives "(7)", and ReadHexNumber puts 7 in place of
            // REG_BINARY.
            const auto Colon = Data.find(':');
            const std::string_view Kind =
                Data.substr(3, Colon == std::string_view::npos ? Data.npos : Colon - 3);
            R.Value.Type = REG_BINARY;
            if (Colon == std::string_view::npos ||
                (!Kind.empty() && (Kind.size() < 3 || Kind.front() != '(' || Kind.back() != ')' ||
                                   !ReadHexNumber(Kind.substr(1, Kind.size() - 2), R.Value.Type)))) {
                return Fail(I, "Bytes must be written hex: or hex(type):");
            }
            // A backslash at the end of a line carries the bytes on to the next line.
            std::string Bytes(TrimRight(Data.substr(Colon + 1)));
            const std::size_t First = I;
            while (!Bytes.empty() && Bytes.back() == '\\') {
                Bytes.pop_back();
                if (++I == Lines.size()) return Fail(First, "The value's bytes run past the end of the file");
                // Source takes the raw line for Text, while Bytes gets it without indent and
                // break, so that a backslash ending this line is again the last character and the
                // loop goes on. "01,\" followed by "  02" gives "01,02".
                R.Source += Lines[I];
                Bytes += Trim(WithoutBreak(Lines[I]));
            }
            if (!ReadHexBytes(Bytes, R.Value.Data))
                return Fail(First, "Bytes must be hex digit pairs between commas");
        } else {
            return Fail(I, "Unknown kind of value");
        }
        m_records.push_back(std::move(R));
    }
    return {};
}

std::string TRegHive::Text() const {
    std::string Out;
    for (const auto& R : m_records)
        Out += R.Source;
    return Out;
}

bool TRegHive::KeyExists(std::string_view Path) const {
    // The root exists even when no line names it.
    if (Path.empty()) return true;
    return std::any_of(m_records.begin(), m_records.end(), [&](const TRecord& R) {
        // A deeper key implies its parents: "[R\A\B]" makes A exist. The character after the
        // prefix must be a backslash, or a key AB would count as well.
        return R.Kind == TRecord::TKind::Key && R.Ours && StartsWithName(R.Path, Path) &&
               (R.Path.size() == Path.size() || R.Path[Path.size()] == '\\');
    });
}

void TRegHive::EndWithLineBreak() {
    if (!m_records.empty() && m_records.back().Source.back() != '\n') m_records.back().Source += m_lineBreak;
}

void TRegHive::AddKey(std::string_view Path) {
    // Looks for a line of exactly this key, unlike KeyExists: a parent known only through a subkey
    // still gets its own line, which its values need to stand under.
    for (const auto& R : m_records) {
        if (R.Kind == TRecord::TKind::Key && R.Ours && SameName(R.Path, Path)) return;
    }
    if (m_records.empty()) {
        m_records.push_back({TRecord::TKind::Text, std::string(kHeader) + m_lineBreak, false, {}, {}, {}});
    }
    // Without this, a last line that has no break would run together with the lines added here.
    EndWithLineBreak();
    // Keys are set apart by an empty line, as regedit writes them.
    const TRecord& Last = m_records.back();
    // An empty line already at the end serves as the separator, so no second one is added.
    if (Last.Kind != TRecord::TKind::Text || !Trim(WithoutBreak(Last.Source)).empty()) {
        m_records.push_back({TRecord::TKind::Text, m_lineBreak, false, {}, {}, {}});
    }
    std::string Header = "[" + m_root + (Path.empty() ? "" : "\\") + std::string(Path) + "]" + m_lineBreak;
    m_records.push_back({TRecord::TKind::Key, std::move(Header), true, std::string(Path), {}, {}});
}

const TRegValue* TRegHive::FindValue(std::string_view Path, std::string_view Name) const {
    // Searches from the end, so when a value occurs more than once the last one counts. The
    // pointer leads into the records; do not use it after Load, AddKey or SetValue.
    for (auto It = m_records.rbegin(); It != m_records.rend(); ++It) {
        if (It->Kind == TRecord::TKind::Value && It->Ours && SameName(It->Path, Path) &&
            SameName(It->Name, Name)) {
            return &It->Value;
        }
    }
    return nullptr;
}

void TRegHive::SetValue(std::string_view Path, std::string_view Name, const TRegValue& Value) {
    // The same search as in FindValue, so the occurrence replaced is the one a lookup returns;
    // earlier duplicates stay as they are.
    for (auto It = m_records.rbegin(); It != m_records.rend(); ++It) {
        if (It->Kind == TRecord::TKind::Value && It->Ours && SameName(It->Path, Path) &&
            SameName(It->Name, Name)) {
            // Break points into the old source, which is replaced only after the new text is
            // complete. A last line without a break stays without one, and m_lineBreak then serves
            // only inside a long value.
            const std::string_view Break = BreakOf(It->Source);
            It->Source =
                ValueSource(It->Name, Value, Break.empty() ? m_lineBreak : Break) + std::string(Break);
            It->Value = Value;
            return;
        }
    }
    // Makes sure that the key has a line, which the backward search below relies on to come to an
    // end.
    AddKey(Path);
    // After the last value of the key's last block, so that the comments and empty line that end the
    // block stay where they are.
    std::size_t Key = m_records.size();
    while (!(m_records[--Key].Kind == TRecord::TKind::Key && m_records[Key].Ours &&
             SameName(m_records[Key].Path, Path))) {
    }
    std::size_t At = Key + 1;
    // For a block of key, value, comment and empty line, At ends at Key + 2, just before the
    // comment. A block without values gets the new one right below its key line.
    for (std::size_t I = Key + 1; I < m_records.size() && m_records[I].Kind != TRecord::TKind::Key; ++I) {
        if (m_records[I].Kind == TRecord::TKind::Value) At = I + 1;
    }
    // The record before may be the last line of a file that ends without a break.
    if (m_records[At - 1].Source.back() != '\n') m_records[At - 1].Source += m_lineBreak;
    TRecord R{TRecord::TKind::Value,
              ValueSource(Name, Value, m_lineBreak) + m_lineBreak,
              true,
              std::string(Path),
              std::string(Name),
              Value};
    m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(At), std::move(R));
}

// Writes the value in a form that Load reads back to the same type and data, without a closing
// line break. Data that does not suit its type's short form falls back to bytes with the type's
// number, such as a string with a NUL in the middle or a dword that is not 4 bytes long.
std::string TRegHive::ValueSource(std::string_view Name, const TRegValue& Value,
                                  std::string_view LineBreak) const {
    std::string S = (Name.empty() ? std::string("@") : Quote(Name)) + "=";
    if (Value.Type == REG_SZ && IsPlainString(Value.Data)) {
        return S + Quote(std::string_view(Value.Data).substr(0, Value.Data.size() - 1));
    }
    if (Value.Type == REG_DWORD && Value.Data.size() == 4) {
        std::uint32_t Number = 0;
        // Starts with the highest byte, the reverse of the order Load stores them in. The cast
        // keeps a byte above 7F from spreading its sign over the number.
        for (int I = 3; I >= 0; --I)
            Number = Number << 8 | static_cast<unsigned char>(Value.Data[I]);
        return S + "dword:" + Hex(Number, 8);
    }
    S += Value.Type == REG_BINARY ? std::string("hex:") : "hex(" + Hex(Value.Type, 1) + "):";
    // The first line's length includes the name and the "hex:" part; later lines include their
    // two-space indent.
    std::size_t LineStart = 0;
    for (std::size_t I = 0; I < Value.Data.size(); ++I) {
        S += Hex(static_cast<unsigned char>(Value.Data[I]), 2);
        // Leaves before the comma, so the list ends with its last byte and no backslash is written
        // without bytes to follow.
        if (I + 1 == Value.Data.size()) break;
        S += ',';
        // After "x"=hex: (8 characters), 23 bytes of 3 characters each bring the line to 77, past
        // the limit of 76, and the backslash follows. A continuation line gets there with 25
        // bytes: 2 + 75 = 77.
        if (S.size() - LineStart > kHexLineLimit) {
            S += '\\';
            S += LineBreak;
            LineStart = S.size();
            S += "  ";
        }
    }
    return S;
}

} // namespace Platform
