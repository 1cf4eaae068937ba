// For tests and benchmarks that need an X display of their own: the program runs itself again under
// xvfb-run (a 1280 x 1024 screen); in that second run the call returns and the program goes on. The
// server does not reset when its last client leaves: a program started right after another was killed
// would otherwise meet a server that refuses connections while it starts over.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

inline void RunUnderXvfb(int argc, char** argv) {
    if (std::getenv("ZV_UNDER_XVFB")) return;
    setenv("ZV_UNDER_XVFB", "1", 1);
    std::vector<char*> Args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24 -noreset")};
    for (int I = 0; I < argc; ++I)
        Args.push_back(argv[I]);
    Args.push_back(nullptr);
    execvp("xvfb-run", Args.data());
    std::perror("xvfb-run");
    std::exit(1);
}
