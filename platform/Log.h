// Where the program reports what goes wrong outside any command a user gave (no window to show it in,
// or nothing the user can act on there).
#pragma once

#include <string>

namespace Platform {

class TLog {
  public:
    virtual ~TLog() = default;
    /// Records one line. Never throws.
    virtual void Warning(const std::string& Text) = 0;
};

} // namespace Platform
