// Characters are taken a byte at a time. In the code pages the program runs with (UTF-8, single-byte
// code pages) no byte of a multi-byte character is a blank, a quote or a comma, so stepping by bytes
// finds the same separators as stepping by characters.
#include "store/CommaText.h"

#include <cstring>

namespace {

// Tells whether Line would be split or misread if written bare; one blank, quote or comma is
// enough.
bool NeedsQuotes(std::string_view Line) {
    for (unsigned char C : Line) {
        if ((C >= 1 && C <= 32) || C == '"' || C == ',') return true;
    }
    return false;
}

bool IsBlank(unsigned char C) { return C >= 1 && C <= 32; }

} // namespace

std::string EncodeCommaText(const TLineList& Lines) {
    if (Lines.empty()) return {};
    // A single empty line is written as two quotes, since an empty text already stands for an
    // empty list.
    if (Lines.size() == 1 && Lines[0].empty()) return "\"\"";
    std::string Out;
    std::size_t Size = 0;
    // Three more bytes per line cover two quotes and a comma; doubled quotes can still make the
    // text grow past this.
    for (const auto& Line : Lines) Size += Line.size() + 3;
    Out.reserve(Size);
    for (const auto& Line : Lines) {
        if (NeedsQuotes(Line)) {
            Out.push_back('"');
            for (char C : Line) {
                if (C == '"') Out.push_back('"');
                Out.push_back(C);
            }
            Out.push_back('"');
        } else {
            Out.append(Line);
        }
        Out.push_back(',');
    }
    Out.pop_back();
    return Out;
}

void DecodeCommaText(std::string_view Text, TLineList* Lines) {
    Lines->clear();
    // The cut also keeps the loop below moving: a NUL is neither a blank nor a comma nor above 32,
    // so P would stay on it.
    if (auto Nul = Text.find('\0'); Nul != std::string_view::npos) Text = Text.substr(0, Nul);
    const std::size_t N = Text.size();
    std::size_t P = 0;
    auto SkipBlanks = [&] {
        while (P < N && IsBlank(static_cast<unsigned char>(Text[P]))) ++P;
    };
    SkipBlanks();
    while (P < N) {
        std::string Item;
        if (Text[P] == '"') {
            ++P;
            for (;;) {
                std::size_t Q = Text.find('"', P);
                // A quoted item without its closing quote takes the rest of the text.
                if (Q == std::string_view::npos) {
                    Item.append(Text.substr(P));
                    P = N;
                    break;
                }
                Item.append(Text.substr(P, Q - P));
                // Two quotes in a row stand for one and the item goes on: "c""d" in quotes gives
                // c"d.
                if (Q + 1 < N && Text[Q + 1] == '"') {
                    Item.push_back('"');
                    P = Q + 2;
                } else {
                    P = Q + 1;
                    break;
                }
            }
        } else {
            std::size_t Start = P;
            while (P < N && static_cast<unsigned char>(Text[P]) > 32 && Text[P] != ',') ++P;
            Item.assign(Text.substr(Start, P - Start));
        }
        Lines->push_back(std::move(Item));
        SkipBlanks();
        if (P < N && Text[P] == ',') {
            // A comma as the very last byte means one more empty item, so "a," gives "a" and "".
            if (P == N - 1) Lines->emplace_back();
            ++P;
            SkipBlanks();
        }
    }
}
