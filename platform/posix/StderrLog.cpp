/*
 * Warnings go out through a %s, so percent signs print literally.
 */
#include "platform/posix/StderrLog.h"

#include <cstdio>

namespace Platform {

void TStderrLog::Warning(const std::string& Text) {
    std::fprintf(stderr, "zivevide: %s\n", Text.c_str());
}

} // namespace Platform
