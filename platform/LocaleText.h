// Locale-aware text services on ICU: the comparison that ignores letter case (used to find sections,
// sort lists and remove duplicates) and the conversion between 8-bit text in the locale's code page and
// UTF-16. Plain C++; no Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// Compares two 8-bit texts by the user's locale without regard to letter case: <0, 0 or >0.
int CompareTextIgnoreCase(std::string_view A, std::string_view B);

/// True when CompareTextIgnoreCase(A, B) is 0.
bool SameTextIgnoreCase(std::string_view A, std::string_view B);

/// A byte key for hashing: two texts have equal keys exactly when CompareTextIgnoreCase calls them equal.
std::string TextKeyIgnoreCase(std::string_view Text);

/// Appends the key of Text to Out.
void AppendTextKeyIgnoreCase(std::string_view Text, std::string& Out);

/// Sorts Items by CompareTextIgnoreCase and keeps one of each run of equal texts: the one that came
/// first. Exact duplicates are dropped before sorting, so a long list of few distinct texts sorts fast.
void SortUniqueIgnoreCase(std::vector<std::string>& Items);

/// Sorts Items by CompareTextIgnoreCase, keeping the order of equal texts.
void SortIgnoreCase(std::vector<std::string>& Items);

/// Converts 8-bit text in the locale's code page to UTF-16. Bytes that are not valid in the code page
/// each become one replacement character.
std::u16string AnsiToUtf16(std::string_view Text);

/// Converts UTF-16 text to the locale's code page; a character the code page lacks becomes "?".
std::string Utf16ToAnsi(std::u16string_view Text);

/// The name of the locale's code page as ICU knows it ("UTF-8" on current systems).
std::string AnsiCodePageName();

} // namespace Platform
