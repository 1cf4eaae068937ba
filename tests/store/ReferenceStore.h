// The store's operations as plain scans over a list of lines, written straight from the rules they
// follow, with no index. The fast store must give the same answers.
#pragma once

#include "store/IniFiles32.h"

namespace StoreTest {

class ReferenceStore {
  public:
    TLineList Lines;

    /// A jotling: the title its header lists, and its content (the lines below the header up to the next
    /// one, without the blank lines at its end), each line followed by "\n".
    struct TJotling {
        std::string Title, Content;
    };
    /// The jotlings, in file order.
    std::vector<TJotling> Jotlings() const;
    /// The lines before the first header.
    TLineList Preamble() const;

    /// The lines a file of these bytes holds: lines end at CR, LF or CR LF, a last line without a break
    /// counts, and the text ends at its first NUL.
    static TLineList SplitText(std::string_view Text);

    int SectionCount() const;
    int IndexOfSection(std::string_view Section) const;
    std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void EraseSection(std::string_view Section);
    TLineList ReadSections() const;
    TLineList ReadKeyValues(std::string_view Key) const;
    TLineList ReadDistinctKeyValues(std::string_view Key) const;
    TLineList ReadSectionValues(std::string_view Section) const;
    TLineList ReadSectionsByValue(std::string_view Key, std::string_view Value, bool Matching,
                                  bool Exact) const;
    TLineList Search(std::string_view Phrase, bool AnyCase, bool Unique) const;
};

} // namespace StoreTest
