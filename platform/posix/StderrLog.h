// The log on standard error, each line prefixed with the program's name.
#pragma once

#include "platform/Log.h"

namespace Platform {

class TStderrLog final : public TLog {
  public:
    void Warning(const std::string& Text) override;
};

} // namespace Platform
