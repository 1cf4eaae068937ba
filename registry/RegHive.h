// One registry hive as the text of a REGEDIT4 file. The text is kept line for line, so comments,
// keys of other roots and values nobody here asked for come back exactly as they were read; only
// the keys and values the program changes are written anew, in the layout regedit uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// Value types as the registry numbers them.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

/// A value's type and its bytes as the registry stores them (strings with their closing NUL).
struct TRegValue {
    std::uint32_t Type = REG_NONE;
    std::string Data;
    bool operator==(const TRegValue&) const = default;
};

/// The outcome of reading a hive's text: Ok, or the first line that cannot be read and why.
struct TRegHiveLoad {
    bool Ok = true;
    std::size_t Line = 0;
    std::string Message;
};

class TRegHive {
  public:
    /// An empty hive of the root named RootName ("HKEY_CURRENT_USER").
    explicit TRegHive(std::string RootName);

    /// Replaces the hive with the one in Text. Empty or blank text is an empty hive. On failure the hive
    /// is left empty. Throws nothing but std::bad_alloc.
    TRegHiveLoad Load(std::string_view Text);

    /// The hive's text: what was loaded, with the changes made since.
    std::string Text() const;

    /// Whether the key at Path (below the root, names joined by backslashes, "" for the root itself)
    /// exists: named in a key line, or the parent of one. Names match without regard to ASCII case.
    bool KeyExists(std::string_view Path) const;

    /// Adds a key line for Path unless the hive has one.
    void AddKey(std::string_view Path);

    /// The value Name ("" for the key's default value) of the key at Path; the last one when the
    /// text names it more than once, as an import of the file would leave it. Null when missing.
    const TRegValue* FindValue(std::string_view Path, std::string_view Name) const;

    /// Sets the value Name of the key at Path, adding the key's line when missing.
    void SetValue(std::string_view Path, std::string_view Name, const TRegValue& Value);

  private:
    struct TRecord {
        enum class TKind { Text, Key, Value };
        TKind Kind = TKind::Text;
        std::string Source; ///< the record's lines exactly as in the file, line breaks included
        bool Ours = false;  ///< a key of this hive's root, or a value of one
        std::string Path;   ///< Key: the key's path below the root; Value: its key's path
        std::string Name;   ///< Value: its name
        TRegValue Value;
    };

    std::string ValueSource(std::string_view Name, const TRegValue& Value, std::string_view LineBreak) const;
    void EndWithLineBreak();

    std::string m_root;
    std::string m_lineBreak = "\n";
    std::vector<TRecord> m_records;
};

} // namespace Platform
