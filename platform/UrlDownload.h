// The URL download the update check fetches its file with: one URL to one local file, synchronously,
// with the result codes of the URL moniker library's URLDownloadToFile.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

/// What URLDownloadToFile returns: 0 (S_OK) or a failure code, the URL moniker library's where it has
/// one.
namespace DownloadResult {
/// S_OK: the file holds the whole body.
inline constexpr std::int32_t Ok = 0;
/// INET_E_INVALID_URL: the URL cannot be parsed.
inline constexpr std::int32_t InvalidUrl = static_cast<std::int32_t>(0x800C0002);
/// INET_E_CANNOT_CONNECT: the host is unknown or refuses the connection.
inline constexpr std::int32_t CannotConnect = static_cast<std::int32_t>(0x800C0004);
/// INET_E_RESOURCE_NOT_FOUND: HTTP status 404 or 410.
inline constexpr std::int32_t NotFound = static_cast<std::int32_t>(0x800C0005);
/// INET_E_DOWNLOAD_FAILURE: another HTTP status of 400 or more, a broken transfer, a body too long.
inline constexpr std::int32_t DownloadFailure = static_cast<std::int32_t>(0x800C0008);
/// INET_E_CONNECTION_TIMEOUT: the connect or the total time ran out.
inline constexpr std::int32_t Timeout = static_cast<std::int32_t>(0x800C000B);
/// INET_E_UNKNOWN_PROTOCOL: the URL is not http or https.
inline constexpr std::int32_t UnknownProtocol = static_cast<std::int32_t>(0x800C000D);
/// INET_E_REDIRECT_FAILED: more redirects than allowed.
inline constexpr std::int32_t RedirectFailed = static_cast<std::int32_t>(0x800C0014);
/// STG_E_CANTSAVE: the file cannot be written (no such folder, no right to write, disk full).
inline constexpr std::int32_t CannotSave = static_cast<std::int32_t>(0x80030103);
/// E_OUTOFMEMORY.
inline constexpr std::int32_t OutOfMemory = static_cast<std::int32_t>(0x8007000E);
} // namespace DownloadResult

class TUrlDownload {
  public:
    virtual ~TUrlDownload() = default;

    /// Downloads Url into the file FileName, replacing it, and returns when done or failed:
    /// DownloadResult::Ok when FileName holds the whole response body, otherwise a failure code of
    /// DownloadResult with FileName as it was (an HTTP status of 400 or more is a failure). Called on a
    /// thread of the caller's, not necessarily the event loop's, one call at a time. Throws nothing but
    /// std::bad_alloc.
    virtual std::int32_t URLDownloadToFile(const std::string& Url, const std::string& FileName) = 0;
};

} // namespace Platform
