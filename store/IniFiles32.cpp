#include "store/IniFiles32.h"

#include "platform/FileIo.h"
#include "platform/LocaleText.h"
#include "store/CommaText.h"
#include "store/FileCrypt.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

bool IsCtl(char C) { return static_cast<unsigned char>(C) <= 32; }

std::string_view Trim(std::string_view S) {
    std::size_t B = 0, E = S.size();
    while (B < E && IsCtl(S[B])) ++B;
    while (E > B && IsCtl(S[E - 1])) --E;
    return S.substr(B, E - B);
}

// Control characters that the collation passes over entirely: a line may hide them around its brackets
// and still equal a header.
bool IsIgnorableAscii(char C) {
    auto U = static_cast<unsigned char>(C);
    return (U >= 1 && U <= 8) || (U >= 14 && U <= 31) || U == 127;
}

// Whether a line could equal "[" + name + "]" under the lookup comparison: outside its ignorable
// control characters it must start with "[" and end with "]", or with a non-ASCII character that might
// collate as one. Every other line is left out of the lookup index without asking the collator.
bool MayEqualBracketed(std::string_view Line) {
    std::size_t B = 0, E = Line.size();
    while (B < E && IsIgnorableAscii(Line[B])) ++B;
    while (E > B && IsIgnorableAscii(Line[E - 1])) --E;
    if (B == E) return false;
    auto First = static_cast<unsigned char>(Line[B]), Last = static_cast<unsigned char>(Line[E - 1]);
    return (First == '[' || First >= 0x80) && (Last == ']' || Last >= 0x80);
}

std::string_view KeyView(std::string_view Line) {
    auto Eq = Line.find('=');
    return Eq == std::string_view::npos ? std::string_view{} : Trim(Line.substr(0, Eq));
}

std::string_view ValueView(std::string_view Line, std::string_view Key) {
    if (Line.empty() || Key.empty()) return {};
    auto Eq = Line.find('=');
    if (Eq == std::string_view::npos) return {};
    // The first occurrence of Key begins before the first "=" exactly when one fits in this prefix.
    std::string_view Head = Line.substr(0, std::min(Line.size(), Eq + Key.size() - 1));
    if (Head.find(Key) == std::string_view::npos) return {};
    return Trim(Line.substr(Eq + 1));
}

void LowerAsciiLetters(std::string& S) {
    for (char& C : S) {
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
    }
}

bool Contains(std::string_view Text, std::string_view Part) {
    return !Part.empty() && Text.find(Part) != std::string_view::npos;
}

// The file format has no escape for line breaks: a break inside a written line would split it, and
// the part after the break would leave its key. Each CR LF pair, CR or LF becomes one blank instead.
std::string OneLine(std::string_view S) {
    std::string Out(S);
    if (Out.find_first_of("\r\n") == std::string::npos) return Out;
    std::string R;
    R.reserve(Out.size());
    for (std::size_t I = 0; I < Out.size(); ++I) {
        if (Out[I] == '\r' && I + 1 < Out.size() && Out[I + 1] == '\n') {
            R.push_back(' ');
            ++I;
        } else {
            R.push_back(Out[I] == '\r' || Out[I] == '\n' ? ' ' : Out[I]);
        }
    }
    return R;
}

void RequireStrings(const TLineList* Strings, int Line) {
    if (!Strings) {
        throw EAssertionFailed("Param Strings must be assigned (INIFiles32, line " + std::to_string(Line) +
                               ")");
    }
}

// Splits text into lines: a break is CR, LF or CR LF (LF CR is two breaks); a last line without a
// break counts; the text ends at its first NUL.
TLineList SplitLines(std::string& Text) {
    if (auto Nul = Text.find('\0'); Nul != std::string::npos) Text.resize(Nul);
    TLineList Lines;
    const char* P = Text.c_str();
    const char* End = P + Text.size();
    while (P < End) {
        std::size_t Len = std::strcspn(P, "\r\n");
        Lines.emplace_back(P, Len);
        P += Len;
        if (P < End) {
            if (*P == '\r' && P + 1 < End && P[1] == '\n') ++P;
            ++P;
        }
    }
    return Lines;
}

std::string JoinLines(const TLineList& Lines, std::size_t SkipBegin, std::size_t SkipEnd) {
    std::size_t Size = 0;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        if (I < SkipBegin || I >= SkipEnd) Size += Lines[I].size() + 2;
    }
    std::string Text;
    Text.reserve(Size);
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        if (I >= SkipBegin && I < SkipEnd) continue;
        Text.append(Lines[I]);
        Text.append("\r\n");
    }
    return Text;
}

} // namespace

// ---- Life cycle and file ------------------------------------------------------------------------------

TIniFile32::TIniFile32(std::string FileName, std::string Password)
    : m_fileName(std::move(FileName)), m_password(std::move(Password)) {
    if (!Platform::IsPlainFile(m_fileName)) {
        if (int E = Platform::CreateEmptyFile(m_fileName)) throw EInOutError(Platform::InOutErrorText(E), E);
    }
    LoadFile();
}

TIniFile32::~TIniFile32() {
    if (m_released) return;
    try {
        SaveFile();
    } catch (...) {
        // A destructor cannot report; owners that care call Destroy.
    }
}

void TIniFile32::Destroy() {
    if (m_released) return;
    SaveFile();
    m_lines.clear();
    m_lines.shrink_to_fit();
    RebuildIndex();
    m_released = true;
}

void TIniFile32::LoadFile() {
    std::string Data;
    if (int E = Platform::ReadWholeFile(m_fileName, Data)) {
        throw EFOpenError("Cannot open file \"" + m_fileName + "\". " + Platform::SystemErrorText(E));
    }
    TLineList Read = SplitLines(Data);
    Data = std::string();
    if (!Read.empty() && Read[0].compare(0, 3, "enc") == 0) {
        std::string Plain = DecryptFileText(JoinLines(Read, npos, npos), m_password);
        m_lines = SplitLines(Plain);
    } else {
        m_lines = std::move(Read);
    }
    RebuildIndex();
}

void TIniFile32::WriteLines(std::size_t SkipBegin, std::size_t SkipEnd) {
    std::string Bytes = JoinLines(m_lines, SkipBegin, SkipEnd);
    if (!Bytes.empty() && !m_password.empty()) Bytes = EncryptFileText(Bytes, m_password) + "\r\n";
    auto Result = Platform::ReplaceFile(m_fileName, Bytes, m_writeHook);
    switch (Result.Result) {
    case Platform::ReplaceResult::Outcome::Replaced:
        return;
    case Platform::ReplaceResult::Outcome::CannotCreate:
        throw EFCreateError("Cannot create file \"" + m_fileName + "\". " +
                            Platform::SystemErrorText(Result.Error));
    case Platform::ReplaceResult::Outcome::WriteFailed:
        throw EWriteError("Stream write error");
    }
}

void TIniFile32::SaveFile() {
    WriteLines(npos, npos);
    if (OnChange) OnChange(this);
}

// ---- Line rules ---------------------------------------------------------------------------------------

bool TIniFile32::IsSectionHeader(std::string_view Line) {
    std::string_view T = Trim(Line);
    return !T.empty() && T.front() == '[' && T.back() == ']';
}

std::string TIniFile32::KeyOfLine(std::string_view Line) { return std::string(KeyView(Line)); }

std::string TIniFile32::ValueOfLine(std::string_view Line, std::string_view Key) {
    return std::string(ValueView(Line, Key));
}

std::string TIniFile32::SectionNameOfHeader(std::string_view Line) {
    std::string_view T = Trim(Line);
    if (T.size() < 2) return {};
    return std::string(Trim(T.substr(1, T.size() - 2)));
}

// ---- Index --------------------------------------------------------------------------------------------

void TIniFile32::RebuildIndex() {
    m_headerPos.clear();
    m_candidates.clear();
    for (std::size_t I = 0; I < m_lines.size(); ++I) {
        const std::string& Line = m_lines[I];
        if (IsSectionHeader(Line)) m_headerPos.push_back(I);
        if (MayEqualBracketed(Line)) m_candidates.push_back({I, Platform::TextKeyIgnoreCase(Line)});
    }
    RebuildFirstByKey();
}

void TIniFile32::RebuildFirstByKey() {
    m_firstByKey.clear();
    m_firstByKey.reserve(m_candidates.size());
    for (const auto& C : m_candidates) m_firstByKey.emplace(C.Key, C.Pos);
}

void TIniFile32::IndexLine(std::size_t Pos) {
    const std::string& Line = m_lines[Pos];
    if (IsSectionHeader(Line)) {
        m_headerPos.insert(std::lower_bound(m_headerPos.begin(), m_headerPos.end(), Pos), Pos);
    }
    if (MayEqualBracketed(Line)) {
        auto At = std::lower_bound(m_candidates.begin(), m_candidates.end(), Pos,
                                   [](const TCandidate& C, std::size_t P) { return C.Pos < P; });
        At = m_candidates.insert(At, {Pos, Platform::TextKeyIgnoreCase(Line)});
        auto [It, Added] = m_firstByKey.emplace(At->Key, Pos);
        if (!Added && It->second > Pos) It->second = Pos;
    }
}

void TIniFile32::UnindexLine(std::size_t Pos) {
    auto H = std::lower_bound(m_headerPos.begin(), m_headerPos.end(), Pos);
    if (H != m_headerPos.end() && *H == Pos) m_headerPos.erase(H);
    auto C = std::lower_bound(m_candidates.begin(), m_candidates.end(), Pos,
                              [](const TCandidate& Cand, std::size_t P) { return Cand.Pos < P; });
    if (C != m_candidates.end() && C->Pos == Pos) {
        m_candidates.erase(C);
        RebuildFirstByKey();
    }
}

void TIniFile32::InsertLine(std::size_t Pos, std::string Line) {
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(Pos), std::move(Line));
    if (Pos + 1 < m_lines.size()) {
        for (auto& P : m_headerPos) P += P >= Pos;
        for (auto& C : m_candidates) C.Pos += C.Pos >= Pos;
        for (auto& [Key, P] : m_firstByKey) P += P >= Pos;
    }
    IndexLine(Pos);
}

void TIniFile32::ReplaceLine(std::size_t Pos, std::string Line) {
    UnindexLine(Pos);
    m_lines[Pos] = std::move(Line);
    IndexLine(Pos);
}

std::size_t TIniFile32::FindHeader(std::string_view Section) const {
    std::string Probe;
    Probe.reserve(Section.size() + 2);
    Probe.append("[").append(Section).append("]");
    auto It = m_firstByKey.find(Platform::TextKeyIgnoreCase(Probe));
    return It == m_firstByKey.end() ? npos : It->second;
}

std::size_t TIniFile32::FindHeaderOfListed(std::size_t K) const {
    std::size_t Pos = m_headerPos[K];
    std::string_view Line = m_lines[Pos];
    // A header written exactly as "[" + name + "]" is its own probe, so its stored key answers at once.
    if (Line.front() == '[' && Line.back() == ']' && !IsCtl(Line[1]) && !IsCtl(Line[Line.size() - 2])) {
        auto C = std::lower_bound(m_candidates.begin(), m_candidates.end(), Pos,
                                  [](const TCandidate& Cand, std::size_t P) { return Cand.Pos < P; });
        return m_firstByKey.find(C->Key)->second;
    }
    return FindHeader(SectionNameOfHeader(Line));
}

std::size_t TIniFile32::SectionEnd(std::size_t Pos) const {
    auto Next = std::upper_bound(m_headerPos.begin(), m_headerPos.end(), Pos);
    return Next == m_headerPos.end() ? m_lines.size() : *Next;
}

bool TIniFile32::SectionValue(std::size_t Pos, std::string_view Key, std::string& Value) const {
    for (std::size_t I = Pos + 1, End = SectionEnd(Pos); I < End; ++I) {
        if (KeyView(m_lines[I]) == Key) {
            std::string_view V = ValueView(m_lines[I], Key);
            if (V.empty()) return false;
            Value.assign(V);
            return true;
        }
    }
    return false;
}

// ---- Section and key operations -----------------------------------------------------------------------

int TIniFile32::SectionCount() const { return static_cast<int>(m_headerPos.size()); }

int TIniFile32::IndexOfSection(std::string_view Section) const {
    std::size_t Pos = FindHeader(Section);
    return Pos == npos ? -1 : static_cast<int>(Pos);
}

std::string TIniFile32::ReadString(std::string_view Section, std::string_view Key,
                                   std::string_view Default) const {
    if (m_lines.empty()) return std::string(Default);
    std::size_t Pos = FindHeader(Section);
    std::string Value;
    if (Pos == npos || !SectionValue(Pos, Key, Value)) return std::string(Default);
    return Value;
}

void TIniFile32::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
    const std::string S = OneLine(Section), K = OneLine(Key);
    std::size_t Pos = FindHeader(S);
    if (Pos == npos) {
        InsertLine(m_lines.size(), "");
        InsertLine(m_lines.size(), "[" + S + "]");
        if (!K.empty()) InsertLine(m_lines.size(), K + "=" + OneLine(Value));
        return;
    }
    if (K.empty()) return;
    std::size_t End = SectionEnd(Pos), I = Pos + 1;
    while (I < End && !m_lines[I].empty() && KeyView(m_lines[I]) != K) ++I;
    if (I < End) {
        ReplaceLine(I, K + "=" + OneLine(Value));
    } else {
        InsertLine(End, K + "=" + OneLine(Value));
    }
}

void TIniFile32::EraseSection(std::string_view Section) {
    std::size_t Pos = FindHeader(Section);
    if (Pos == npos) return;
    std::size_t End = SectionEnd(Pos);
    // Write first: when the write fails the lines stay as they were, so the section is not silently
    // lost at the next write that succeeds.
    WriteLines(Pos, End);
    const std::size_t Count = End - Pos;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(Pos),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(End));
    auto Shift = [&](std::size_t P) { return P >= End ? P - Count : P; };
    std::erase_if(m_headerPos, [&](std::size_t P) { return P >= Pos && P < End; });
    for (auto& P : m_headerPos) P = Shift(P);
    std::erase_if(m_candidates, [&](const TCandidate& C) { return C.Pos >= Pos && C.Pos < End; });
    for (auto& C : m_candidates) C.Pos = Shift(C.Pos);
    RebuildFirstByKey();
    if (OnChange) OnChange(this);
}

void TIniFile32::ReadSections(TLineList* Strings) const {
    RequireStrings(Strings, 479);
    Strings->clear();
    Strings->reserve(m_headerPos.size());
    for (std::size_t P : m_headerPos) Strings->push_back(SectionNameOfHeader(m_lines[P]));
}

void TIniFile32::ReadKeyValues(std::string_view Key, TLineList* Strings) const {
    RequireStrings(Strings, 426);
    Strings->clear();
    for (const std::string& Line : m_lines) {
        std::string_view V = ValueView(Line, Key);
        if (!V.empty()) Strings->emplace_back(V);
    }
}

void TIniFile32::ReadSectionValues(std::string_view Section, TLineList* Strings) const {
    RequireStrings(Strings, 650);
    Strings->clear();
    if (m_lines.empty()) return;
    std::size_t Pos = FindHeader(Section);
    if (Pos == npos) return;
    for (std::size_t I = Pos + 1, End = SectionEnd(Pos); I < End; ++I) {
        std::string_view K = KeyView(m_lines[I]);
        if (!K.empty()) Strings->emplace_back(ValueView(m_lines[I], K));
    }
}

void TIniFile32::ReadSectionsByValue(std::string_view Key, std::string_view Value, bool Matching, bool Exact,
                                     TLineList* Strings) const {
    RequireStrings(Strings, 345);
    Strings->clear();
    std::string LowValue(Value);
    LowerAsciiLetters(LowValue);
    // Sections listed under a name that resolves to an earlier header share that header's value.
    std::unordered_map<std::size_t, std::string> Shared;
    std::string S;
    for (std::size_t K = 0; K < m_headerPos.size(); ++K) {
        std::size_t Pos = FindHeaderOfListed(K);
        if (Pos == npos) {
            S = "NIL";
        } else if (Pos == m_headerPos[K]) {
            if (!SectionValue(Pos, Key, S)) S = "NIL";
        } else {
            auto [It, Added] = Shared.try_emplace(Pos);
            if (Added && !SectionValue(Pos, Key, It->second)) It->second = "NIL";
            S = It->second;
        }
        bool Contained = false;
        if (!Exact) {
            std::string LowS = S;
            LowerAsciiLetters(LowS);
            Contained = Contains(LowS, LowValue);
        }
        int Adds = (Value == "*" && S != "NIL") + (Matching && Exact && S == Value) +
                   (Matching && !Exact && Contained) + (!Matching && Exact && S != Value) +
                   (!Matching && !Exact && !Contained);
        if (Adds) {
            std::string Name = SectionNameOfHeader(m_lines[m_headerPos[K]]);
            for (int I = 1; I < Adds; ++I) Strings->push_back(Name);
            Strings->push_back(std::move(Name));
        }
    }
}

void TIniFile32::Search(std::string_view Phrase, bool AnyCase, bool Unique, TLineList* Strings) const {
    RequireStrings(Strings, 390);
    Strings->clear();
    std::string Wanted;
    Wanted.reserve(Phrase.size() + 2);
    if (Unique) Wanted.push_back(' ');
    Wanted.append(Phrase);
    if (Unique) Wanted.push_back(' ');
    if (Wanted.empty()) return;
    if (AnyCase) LowerAsciiLetters(Wanted);
    std::unordered_map<std::size_t, std::string> Shared;
    TLineList Values;
    auto SearchText = [&](std::size_t Pos) {
        Values.clear();
        for (std::size_t I = Pos + 1, End = SectionEnd(Pos); I < End; ++I) {
            std::string_view K = KeyView(m_lines[I]);
            if (!K.empty()) Values.emplace_back(ValueView(m_lines[I], K));
        }
        std::string Text = EncodeCommaText(Values);
        if (AnyCase) LowerAsciiLetters(Text);
        return Text;
    };
    std::string Text;
    for (std::size_t K = 0; K < m_headerPos.size(); ++K) {
        std::string Name = SectionNameOfHeader(m_lines[m_headerPos[K]]);
        std::size_t Pos = FindHeaderOfListed(K);
        if (Pos == npos) {
            Text.clear();
        } else if (Pos == m_headerPos[K]) {
            Text = SearchText(Pos);
        } else {
            auto [It, Added] = Shared.try_emplace(Pos);
            if (Added) It->second = SearchText(Pos);
            Text = It->second;
        }
        std::string Folded = Name;
        if (AnyCase) LowerAsciiLetters(Folded);
        if (Contains(Text, Wanted) || Contains(Folded, Wanted)) Strings->push_back(std::move(Name));
    }
}
