// A mail hand-over for tests: records each message and document hand-over and answers with a chosen
// result, or fails on demand. With Through set it passes them on (to the real xdg-email hand-over with
// a stand-in program on PATH) and answers what that answered, at once and later (through its own OnDone).
#pragma once

#include "platform/Mapi.h"

#include <stdexcept>
#include <string>
#include <vector>

class TFakeMapi final : public Platform::TMapi {
  public:
    struct TDocuments {
        std::string Delimiter, FilePaths, FileNames;
    };
    std::vector<Platform::TMapiMessage> Messages;
    std::vector<TDocuments> Documents;
    /// The answer to every hand-over (-1: the mail library is missing).
    int Result = 0;
    /// When set, every hand-over throws std::runtime_error with this text.
    std::string Fails;
    Platform::TMapi* Through = nullptr;

    int SendMail(const Platform::TMapiMessage& Message) override {
        Messages.push_back(Message);
        if (!Fails.empty()) throw std::runtime_error(Fails);
        return Through ? Passed().SendMail(Message) : Result;
    }
    int SendDocuments(const std::string& Delimiter, const std::string& FilePaths,
                      const std::string& FileNames) override {
        Documents.push_back({Delimiter, FilePaths, FileNames});
        if (!Fails.empty()) throw std::runtime_error(Fails);
        return Through ? Passed().SendDocuments(Delimiter, FilePaths, FileNames) : Result;
    }

  private:
    Platform::TMapi& Passed() {
        Through->OnDone = [this](int Answer) {
            if (OnDone) OnDone(Answer);
        };
        return *Through;
    }
};
