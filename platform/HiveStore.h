// Where the registry's hives live. The registry object reads a hive's whole text when it opens a key
// and hands the whole text back when it changes one; this service only keeps the texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

/// A registry root, by the numbers the program was written with.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

/// The text of one hive as last saved.
struct THiveText {
    enum class TState {
        Found,   ///< Text holds the hive
        Missing, ///< nothing saved yet: an empty hive
        Failed   ///< the hive exists but cannot be read; Message says why
    };
    TState State = TState::Missing;
    std::string Text;
    std::string Message;
};

/// The outcome of checking or saving a hive: Ok, or the reason it cannot be done.
struct THiveResult {
    bool Ok = true;
    std::string Message;
};

class THiveStore {
  public:
    virtual ~THiveStore() = default;

    /// The hive's text, or Missing, or Failed with the reason (an unknown root is Failed). Throws nothing.
    virtual THiveText Load(HKEY Root) = 0;

    /// Whether Save could replace the hive now (the place and the hive allow writing); creates nothing.
    /// Throws nothing.
    virtual THiveResult CheckWritable(HKEY Root) = 0;

    /// Replaces the hive's text as a whole, or leaves the old text whole on failure; a new hive is
    /// readable by its owner only. Returns Ok or the reason. Throws nothing.
    virtual THiveResult Save(HKEY Root, std::string_view Text) = 0;
};

} // namespace Platform
