// The three-way merge of a store file: what the store last read or wrote (the base, kept as a hash of
// each jotling's content), the lines in memory (ours) and the file as another program or machine left
// it (theirs). A jotling is its title under the store's comparison, and which occurrence of that title
// it is; its content is the lines below its header, without the blank lines a write puts before the
// next header.
#pragma once

#include "store/IniFiles32.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StoreMerge {

/// A jotling as the base knew it: its title (as its header lists it) and the hash of its content.
struct TBaseJotling {
    std::string Title;
    std::uint64_t Content;
};
using TBase = std::vector<TBaseJotling>;

/// The hash of a text's bytes, the same on every machine.
std::uint64_t HashBytes(std::string_view Bytes);

/// HashBytes of bytes that come in pieces: the same as HashBytes of the pieces joined, so that a
/// jotling's content hashed line by line has the hash of its text, and a file written piece by piece
/// the hash of its bytes read whole.
class TByteHash {
  public:
    void Add(std::string_view Bytes);
    std::uint64_t Value() const;

  private:
    // Blocks of 32 bytes go to four lanes, a word each, so that the multiplications of a block do not
    // wait on one another: a whole store file is hashed at several bytes a cycle.
    static constexpr std::size_t kBlock = 32;

    std::uint64_t m_lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                                0x082EFA98EC4E6C89ull};
    std::uint64_t m_total = 0;
    // The bytes of a block not yet whole.
    char m_pending[kBlock];
    std::size_t m_pendingCount = 0;
};

/// A list of lines side by side (the store's own lines are kept so).
using TLines = std::span<const std::string_view>;

/// The lines of a store file's text, split as the store splits them (CR, LF or CR LF; a NUL ends the
/// text): views into Text.
std::vector<std::string_view> LinesOf(std::string_view Text);

/// The base of Lines: each jotling's title and content hash, in file order.
TBase BaseOf(TLines Lines);

/// Key hashes of texts under the store's comparison, many at once: Hash(Count, Text, Hashed). A title's
/// key is that of its exact header, "[" + title + "]".
using TKeyHashes = std::function<void(std::size_t Count, const std::function<std::string_view(std::size_t)>& Text,
                                      const std::function<void(std::size_t, std::size_t)>& Hashed)>;
/// Ours' jotling headers as an index holds them (the lines TIniFile32::IsSectionHeader takes), in line
/// order: how many, and for the I-th its line, its title (the name it lists) and, where Known, the key
/// hash of its title.
struct TOurHeaders {
    std::size_t Count = 0;
    std::function<std::size_t(std::size_t I, std::string_view& Title, std::uint64_t& Key, bool& Known)> At;
};

struct TResult {
    /// Views into the lines of ours and theirs (the texts they view), and into Made.
    std::vector<std::string_view> Lines;
    std::deque<std::string> Made;
    /// The key hash of the title of every jotling header in Lines whose title the merge knew (all but
    /// the conflict copies' headers), with the header's place in Lines, in line order: a store that
    /// takes the lines need not make them again.
    std::vector<std::pair<std::size_t, std::uint64_t>> Keys;
    /// Jotlings kept twice, theirs under a conflict title.
    int Conflicts = 0;
    /// Jotlings of ours the merge leaves out (deleted on their side), and how many ours held.
    int DeletedOfOurs = 0;
    int OursCount = 0;
};

/// Merges jotling by jotling, ours and theirs given as lines (theirs a store file's text, not encrypted,
/// split as LinesOf splits it): a side that alone changed, added or deleted a jotling has its way; the same
/// change on both sides is taken once; different changes (or additions) on both sides keep both, theirs
/// under its title followed by " (conflict <first eight hex digits of its content's hash>)" (HashBytes
/// of the content's lines, each followed by a line feed); deleted on
/// one side and changed on the other keeps the changed one. The lines come in theirs' order, ours'
/// additions at the end as a write of ours appends them; the lines before the first header are theirs'.
/// Keys are made only for titles whose exact bytes no header of ours with a known key has. With
/// OurHeaders, ours' jotlings are found from them instead of from every line.
TResult Merge(const TBase& Base, TLines Ours, TLines Theirs, const TKeyHashes& KeyHashes,
              const TOurHeaders* OurHeaders = nullptr);

/// The title a conflict jotling of Title whose content hashes to Content gets.
std::string ConflictTitle(std::string_view Title, std::uint64_t Content);

} // namespace StoreMerge
