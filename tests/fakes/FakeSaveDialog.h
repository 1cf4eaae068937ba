// A save dialog for tests: each showing takes the next queued answer (a path, or none for Cancel) and
// records the name it offered; a showing with nothing queued is counted and cancelled.
#pragma once

#include "platform/SaveDialog.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class TFakeSaveDialog final : public Platform::TSaveDialog {
  public:
    std::deque<std::optional<std::string>> Answers;
    /// FileName at each showing, in order.
    std::vector<std::string> Offered;
    int Unexpected = 0;

    bool Execute() override {
        Offered.push_back(FileName);
        if (Answers.empty()) {
            ++Unexpected;
            return false;
        }
        const std::optional<std::string> Answer = Answers.front();
        Answers.pop_front();
        if (!Answer) return false;
        FileName = *Answer;
        return true;
    }
};
