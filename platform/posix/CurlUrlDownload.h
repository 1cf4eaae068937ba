// The URL download on libcurl: http and https only, bounded in time, redirects and size. The body is
// held in memory until it is whole, then written to a temporary file beside the target and renamed
// over it, so a failed download never leaves the target changed or half written.
#pragma once

#include "platform/UrlDownload.h"

#include <chrono>

namespace Platform {

class TCurlUrlDownload final : public TUrlDownload {
  public:
    struct TOptions {
        std::chrono::milliseconds ConnectTimeout{10'000}; ///< to get a connection
        /// For the whole transfer, connection included: a server that answers slowly is given up on
        /// as one that never answers.
        std::chrono::milliseconds TotalTimeout{10'000};
        long MaxRedirects = 5;
        std::uint64_t MaxBytes = 16 << 20; ///< a longer body is a failure
    };

    TCurlUrlDownload() : TCurlUrlDownload(TOptions{}) {}
    explicit TCurlUrlDownload(const TOptions& Options) : m_options(Options) {}

    std::int32_t URLDownloadToFile(const std::string& Url, const std::string& FileName) override;

  private:
    TOptions m_options;
};

} // namespace Platform
