// The note store's index: the header lines in file order with the names they list, and the lines a
// section lookup can match, each with the hash of its collation key, in an open-addressing table that
// finds the first line of every key.
#include "store/IniFiles32.h"

#include "store/IniFiles32Data.h"
#include "text/LocaleText.h"

#include <algorithm>

using namespace StoreLines;

TIniFile32::THeader TIniFile32::MakeHeader(std::size_t Pos) {
    THeader H{Pos, npos, m_d->Names.size(), 0};
    m_d->Names.append(ListedName(Line(Pos)));
    H.NameSize = m_d->Names.size() - H.NameOffset;
    return H;
}

TIniFile32::TCandidate TIniFile32::MakeCandidate(std::size_t Pos) {
    return {Pos, m_locale.TextKeyHashIgnoreCase(Line(Pos))};
}

void TIniFile32::RebuildIndex() {
    m_d->Headers.clear();
    m_d->Candidates.clear();
    m_d->Names.clear();
    for (std::size_t I = 0; I < m_d->Refs.size(); ++I)
        IndexLastLine(I);
    RebuildFirstByKey();
}

void TIniFile32::IndexLastLine(std::size_t I) {
    std::string_view L = Line(I);
    // Key lines and text start with a plain character: neither a header nor a lookup candidate.
    auto First = L.empty() ? 0 : static_cast<unsigned char>(L[0]);
    if (First > 32 && First != '[' && First < 127) return;
    if (IsSectionHeader(L)) m_d->Headers.push_back(MakeHeader(I));
    if (!MayEqualBracketed(L)) return;
    if (m_d->DeferKeys)
        m_d->Candidates.push_back({I, 0});
    else
        m_d->Candidates.push_back(MakeCandidate(I));
}

void TIniFile32::MakeDeferredKeys(const std::vector<std::pair<std::size_t, std::uint64_t>>* Known) {
    m_d->DeferKeys = false;
    auto& Candidates = m_d->Candidates;
    if (!Known) {
        m_locale.TextKeyHashesIgnoreCase(
            Candidates.size(), [&](std::size_t I) { return Line(Candidates[I].Pos); },
            [&](std::size_t I, std::size_t Hash) { Candidates[I].Hash = Hash; });
        return;
    }
    // An exact header is "[" + its title + "]": the key hash the merge knew for the title is its own.
    // Only the other candidates are made.
    std::vector<std::size_t> Unknown;
    const auto& Keys = *Known;
    std::size_t K = 0;
    for (std::size_t I = 0; I < Candidates.size(); ++I) {
        const std::size_t Pos = Candidates[I].Pos;
        while (K < Keys.size() && Keys[K].first < Pos)
            ++K;
        if (K < Keys.size() && Keys[K].first == Pos && IsExactHeader(Line(Pos))) Candidates[I].Hash = Keys[K].second;
        else Unknown.push_back(I);
    }
    m_locale.TextKeyHashesIgnoreCase(
        Unknown.size(), [&](std::size_t I) { return Line(Candidates[Unknown[I]].Pos); },
        [&](std::size_t I, std::size_t Hash) { Candidates[Unknown[I]].Hash = Hash; });
}

bool TIniFile32::SameKey(std::string_view A, std::string_view B) const {
    return A == B || m_locale.SameTextIgnoreCase(A, B);
}

std::size_t TIniFile32::FindKey(std::string_view Text, std::size_t Hash) const {
    if (m_d->KeyTable.empty()) return npos;
    const std::size_t Mask = m_d->KeyTable.size() - 1;
    for (std::size_t S = Hash & Mask; m_d->KeyTable[S]; S = (S + 1) & Mask) {
        const TCandidate& C = m_d->Candidates[m_d->KeyTable[S] - 1];
        if (C.Hash == Hash && SameKey(Line(C.Pos), Text)) return m_d->KeyTable[S] - 1;
    }
    return npos;
}

std::size_t TIniFile32::EnterKey(std::size_t I) {
    const TCandidate& New = m_d->Candidates[I];
    const std::size_t Mask = m_d->KeyTable.size() - 1;
    std::size_t S = New.Hash & Mask;
    for (; m_d->KeyTable[S]; S = (S + 1) & Mask) {
        const TCandidate& C = m_d->Candidates[m_d->KeyTable[S] - 1];
        if (C.Hash == New.Hash && SameKey(Line(C.Pos), Line(New.Pos))) return m_d->KeyTable[S] - 1;
    }
    m_d->KeyTable[S] = static_cast<std::uint32_t>(I + 1);
    return I;
}

// Rebuilds the key table from the candidates, in file order so that the first of each key wins. With
// Resolve it also makes every header's Found current on the way: the first candidate with an exact
// header's key is known once that header's own line is entered, and the other headers are looked up
// when the table is whole.
void TIniFile32::RebuildFirstByKey(bool Resolve) {
    std::size_t Size = 16;
    while (Size < 2 * m_d->Candidates.size() + 16)
        Size *= 2;
    m_d->KeyTable.assign(Size, 0);
    auto& Headers = m_d->Headers;
    std::size_t H = 0;
    for (std::size_t I = 0; I < m_d->Candidates.size(); ++I) {
        const std::size_t First = EnterKey(I);
        if (!Resolve) continue;
        const std::size_t Pos = m_d->Candidates[I].Pos;
        while (H < Headers.size() && Headers[H].Pos < Pos)
            ++H;
        if (H < Headers.size() && Headers[H].Pos == Pos) Headers[H].Found = m_d->Candidates[First].Pos;
    }
    m_d->Resolved = Resolve;
    if (!Resolve) return;
    m_d->Unresolved = 0;
    for (THeader& Header : Headers) {
        if (!IsExactHeader(Line(Header.Pos))) Header.Found = FindHeader(NameOf(Header));
        m_d->Unresolved += Header.Found == npos;
    }
}

void TIniFile32::ResolveHeaders() const {
    if (m_d->Resolved) return;
    m_d->Unresolved = 0;
    std::size_t C = 0;
    for (THeader& H : m_d->Headers) {
        std::string_view L = Line(H.Pos);
        if (IsExactHeader(L)) {
            while (m_d->Candidates[C].Pos < H.Pos)
                ++C; // an exact header is always a candidate
            H.Found = m_d->Candidates[FindKey(L, m_d->Candidates[C].Hash)].Pos;
        } else {
            H.Found = FindHeader(NameOf(H));
        }
        m_d->Unresolved += H.Found == npos;
    }
    m_d->Resolved = true;
}

void TIniFile32::IndexLine(std::size_t Pos) {
    std::string_view L = Line(Pos);
    std::size_t Cand = npos;
    if (MayEqualBracketed(L)) {
        auto At = std::lower_bound(m_d->Candidates.begin(), m_d->Candidates.end(), Pos,
                                   [](const TCandidate& C, std::size_t P) { return C.Pos < P; });
        bool AtEnd = At == m_d->Candidates.end();
        At = m_d->Candidates.insert(At, MakeCandidate(Pos));
        Cand = static_cast<std::size_t>(At - m_d->Candidates.begin());
        if (!AtEnd || 2 * m_d->Candidates.size() + 16 > m_d->KeyTable.size()) {
            // Indices moved or the table is full: enter everything again.
            RebuildFirstByKey();
        } else if (EnterKey(Cand) == Cand && m_d->Unresolved > 0) {
            m_d->Resolved = false; // a header that matched nothing may match this new key
        }
    }
    if (IsSectionHeader(L)) {
        auto At = std::lower_bound(m_d->Headers.begin(), m_d->Headers.end(), Pos,
                                   [](const THeader& H, std::size_t P) { return H.Pos < P; });
        At = m_d->Headers.insert(At, MakeHeader(Pos));
        if (m_d->Resolved) {
            At->Found = IsExactHeader(L) ? m_d->Candidates[FindKey(L, m_d->Candidates[Cand].Hash)].Pos
                                         : FindHeader(NameOf(*At));
            m_d->Unresolved += At->Found == npos;
        }
    }
}

void TIniFile32::UnindexLine(std::size_t Pos) {
    auto H = std::lower_bound(m_d->Headers.begin(), m_d->Headers.end(), Pos,
                              [](const THeader& Head, std::size_t P) { return Head.Pos < P; });
    if (H != m_d->Headers.end() && H->Pos == Pos) {
        m_d->Headers.erase(H);
        m_d->Resolved = false;
    }
    auto C = std::lower_bound(m_d->Candidates.begin(), m_d->Candidates.end(), Pos,
                              [](const TCandidate& Cand, std::size_t P) { return Cand.Pos < P; });
    if (C != m_d->Candidates.end() && C->Pos == Pos) {
        m_d->Candidates.erase(C);
        RebuildFirstByKey();
    }
}

std::size_t TIniFile32::FindHeader(std::string_view Section) const {
    std::string Probe;
    Probe.reserve(Section.size() + 2);
    Probe.append("[").append(Section).append("]");
    std::size_t I = FindKey(Probe, m_locale.TextKeyHashIgnoreCase(Probe));
    return I == npos ? npos : m_d->Candidates[I].Pos;
}
