// The comma text: the one-line encoding of a list of lines that a jotling's text is stored as. Items are
// separated by commas; an item holding a blank, a control character, a quote or a comma is quoted, its
// quotes doubled. Every stored "Data" value depends on these exact rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using TLineList = std::vector<std::string>;

/// Encodes Lines as one comma text.
std::string EncodeCommaText(const TLineList& Lines);

/// Replaces the content of Lines with the lines that Text encodes. Text ends before its first NUL.
void DecodeCommaText(std::string_view Text, TLineList* Lines);
