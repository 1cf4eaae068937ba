// The URL download in memory, for tests of its users: each call is recorded, and it writes the body the
// test gave or fails with the result the test gave, without touching the network. Until told otherwise
// it fails as a machine without a network does.
#pragma once

#include "platform/UrlDownload.h"

#include <fstream>
#include <string>
#include <vector>

class TFakeUrlDownload final : public Platform::TUrlDownload {
  public:
    struct TCall {
        std::string Url;
        std::string FileName;
    };

    /// Downloads from now on write Body to the file and succeed.
    void Serve(std::string Body) {
        m_body = std::move(Body);
        m_result = Platform::DownloadResult::Ok;
    }
    /// Downloads from now on fail with Result and leave the file alone.
    void Fail(std::int32_t Result) { m_result = Result; }
    /// The calls made so far, in order.
    const std::vector<TCall>& Calls() const { return m_calls; }

    std::int32_t URLDownloadToFile(const std::string& Url, const std::string& FileName) override {
        m_calls.push_back({Url, FileName});
        if (m_result != Platform::DownloadResult::Ok) return m_result;
        std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
        Out << m_body;
        return Out.flush() ? Platform::DownloadResult::Ok : Platform::DownloadResult::CannotSave;
    }

  private:
    std::vector<TCall> m_calls;
    std::string m_body;
    std::int32_t m_result = Platform::DownloadResult::CannotConnect;
};
