// Locale-aware text services on ICU: the comparison that ignores letter case (used to find sections,
// sort lists and remove duplicates) and the conversion between 8-bit text in the locale's code page and
// UTF-16. Plain C++; no Qt.
//
// One TLocale is made by the program after setlocale and handed to everything that compares or
// converts text. It keeps scratch buffers between calls, so it serves one thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;
struct UConverter;

namespace Platform {

class TLocale final {
  public:
    /// The locale the process has set (LC_COLLATE, LC_CTYPE), or the environment's when it set none.
    /// CodePage, when given, replaces the locale's code page (an ICU converter name). Throws Exception
    /// when ICU has no converter for it; the comparisons throw it when ICU has no collator at all.
    explicit TLocale(std::string CodePage = {});
    ~TLocale();
    TLocale(const TLocale&) = delete;
    TLocale& operator=(const TLocale&) = delete;

    /// Compares two 8-bit texts by the locale without regard to letter case: <0, 0 or >0.
    int CompareTextIgnoreCase(std::string_view A, std::string_view B) const;
    /// True when CompareTextIgnoreCase(A, B) is 0.
    bool SameTextIgnoreCase(std::string_view A, std::string_view B) const;
    /// A byte key: two texts have equal keys exactly when CompareTextIgnoreCase calls them equal.
    std::string TextKeyIgnoreCase(std::string_view Text) const;
    /// Appends the key of Text to Out.
    void AppendTextKeyIgnoreCase(std::string_view Text, std::string& Out) const;
    /// A hash of Text under the comparison: texts the comparison calls equal have equal hashes (it is
    /// not a hash of TextKeyIgnoreCase, which it needs not make).
    std::size_t TextKeyHashIgnoreCase(std::string_view Text) const;
    /// The key hashes of Count texts: Text(I) gives the I-th text and Hashed(I, Hash) takes its hash,
    /// each once for every I below Count. Many texts are shared out among the processors, and both are
    /// then called from several threads at once; the hashes are those of TextKeyHashIgnoreCase. When
    /// either throws, the rest of that thread's share is skipped and the first exception is rethrown
    /// here once every thread has ended.
    void TextKeyHashesIgnoreCase(std::size_t Count, const std::function<std::string_view(std::size_t)>& Text,
                                 const std::function<void(std::size_t, std::size_t)>& Hashed) const;

    /// Sorts Items by CompareTextIgnoreCase and keeps the first of each run of equal texts.
    void SortUniqueIgnoreCase(std::vector<std::string>& Items) const;
    /// Sorts Items by CompareTextIgnoreCase, keeping the order of equal texts.
    void SortIgnoreCase(std::vector<std::string>& Items) const;

    /// 8-bit text in the code page as UTF-16. In UTF-8 a byte that starts no valid sequence becomes
    /// the unpaired low surrogate U+DC00 + byte, which no valid text holds, so converting back
    /// restores it. Throws Exception when
    /// the converter fails.
    std::u16string AnsiToUtf16(std::string_view Text) const;
    /// UTF-16 text in the code page; a character the code page lacks becomes its default character
    /// ("?"), an unpaired surrogate too, but for the carried bytes U+DC80 to U+DCFF. Throws Exception when the converter fails.
    std::string Utf16ToAnsi(std::u16string_view Text) const;

    /// The code page's name as ICU knows it ("UTF-8" on current systems).
    const std::string& CodePageName() const { return m_codePage; }
    bool CodePageIsUtf8() const { return m_isUtf8; }

  private:
    void ToUtf16(std::string_view Text, std::u16string& Out) const;
    /// Writes the key of Text into m_keyScratch and returns its size.
    std::size_t KeyInScratch(std::string_view Text) const;
    /// The collator, opened at the first comparison: a start that compares nothing never loads the
    /// collation data.
    UCollator* Collator() const;
    struct TAsciiElements;
    class TKeyHasher;
    const TAsciiElements& AsciiElements() const;
    TKeyHasher& KeyHasher() const;

    struct TCollatorCloser {
        void operator()(UCollator* C) const;
    };
    struct TConverterCloser {
        void operator()(UConverter* C) const;
    };
    std::string m_codePage;
    bool m_isUtf8 = true;
    mutable std::unique_ptr<UCollator, TCollatorCloser> m_collator;
    std::unique_ptr<UConverter, TConverterCloser> m_converter; // for code pages other than UTF-8
    mutable std::u16string m_scratchA, m_scratchB;
    mutable std::vector<unsigned char> m_keyScratch;
    mutable std::unique_ptr<TAsciiElements> m_asciiElements;
    mutable std::unique_ptr<TKeyHasher> m_keyHasher;
};

/// The code page of the locale the process has set, or of the environment's when it set none.
std::string LocaleCodePageName();

} // namespace Platform
