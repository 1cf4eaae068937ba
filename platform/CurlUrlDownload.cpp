/*
 * Fetches a web address into a temporary file beside the destination and renames it into place
 * only after the transfer, the HTTP status and the flush to disk have passed, so a failed download
 * leaves the destination as it was. libcurl hands the body to WriteBody piece by piece. TSink
 * carries the descriptor and the byte count, and its TooLarge flag lets ResultOf tell an oversized
 * body from a failed write.
 */
#include "platform/CurlUrlDownload.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace Platform {
namespace {

// Where the body goes, and why writing it stopped.
struct TSink {
    int Fd = -1;
    std::uint64_t Written = 0;
    std::uint64_t Limit = 0;
    bool TooLarge = false;
};

std::size_t WriteBody(char* Data, std::size_t, std::size_t Count, void* User) {
    TSink& Sink = *static_cast<TSink*>(User);
    // Written never passes Limit, so the subtraction cannot wrap. With Limit 100 and Written 90, a
    // piece of 10 bytes is taken and one of 11 is refused whole.
    if (Count > Sink.Limit - Sink.Written) {
        Sink.TooLarge = true;
        return 0; // anything but Count stops the transfer with CURLE_WRITE_ERROR
    }
    // write may take only part of a piece, so the loop goes on from Done.
    for (std::size_t Done = 0; Done < Count;) {
        const ssize_t N = ::write(Sink.Fd, Data + Done, Count - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return 0;
        Done += static_cast<std::size_t>(N);
    }
    Sink.Written += Count;
    return Count;
}

std::int32_t ResultOf(CURLcode Code, const TSink& Sink) {
    switch (Code) {
    case CURLE_URL_MALFORMAT:
        return DownloadResult::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return DownloadResult::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return DownloadResult::Timeout;
    case CURLE_TOO_MANY_REDIRECTS:
        return DownloadResult::RedirectFailed;
    case CURLE_WRITE_ERROR:
        return Sink.TooLarge ? DownloadResult::DownloadFailure : DownloadResult::CannotSave;
    case CURLE_OUT_OF_MEMORY:
        return DownloadResult::OutOfMemory;
    default:
        return DownloadResult::DownloadFailure;
    }
}

bool StartsWithNoCase(const std::string& Text, std::string_view Head) {
    if (Text.size() < Head.size()) return false;
    for (std::size_t I = 0; I < Head.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(Text[I])) != Head[I]) return false;
    return true;
}

struct TCurlFree {
    void operator()(CURL* Handle) const { curl_easy_cleanup(Handle); }
};

constexpr const char* Protocols = "http,https";

} // namespace

std::int32_t TCurlUrlDownload::URLDownloadToFile(const std::string& Url, const std::string& FileName) {
    static std::once_flag Initialised;
    std::call_once(Initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // Only the web; libcurl would also read local files and speak many other protocols.
    if (!StartsWithNoCase(Url, "http://") && !StartsWithNoCase(Url, "https://"))
        return DownloadResult::UnknownProtocol;

    // The temporary file comes first: a folder that takes no new file fails before any network traffic.
    std::string Temporary = FileName + ".download-XXXXXX";
    TSink Sink;
    Sink.Limit = m_options.MaxBytes;
    // mkostemp fills in the X's in place, so Temporary holds the real name from here on.
    Sink.Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (Sink.Fd < 0) return DownloadResult::CannotSave;
    // Failures after this point return through here, or the temporary file would stay behind.
    const auto Fail = [&](std::int32_t Result) {
        if (Sink.Fd >= 0) ::close(Sink.Fd);
        ::unlink(Temporary.c_str());
        return Result;
    };

    const std::unique_ptr<CURL, TCurlFree> Handle(curl_easy_init());
    if (!Handle) return Fail(DownloadResult::OutOfMemory);
    CURL* H = Handle.get();
    curl_easy_setopt(H, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(H, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(H, CURLOPT_WRITEDATA, &Sink);
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(H, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(H, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.ConnectTimeout.count()));
    curl_easy_setopt(H, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.TotalTimeout.count()));
    curl_easy_setopt(H, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(H, CURLOPT_MAXREDIRS, m_options.MaxRedirects);
    curl_easy_setopt(H, CURLOPT_USERAGENT, "Zivevide/2");
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(H, CURLOPT_PROTOCOLS_STR, Protocols);
    // The prefix check above saw only the first address; this holds redirects to the same two
    // protocols.
    curl_easy_setopt(H, CURLOPT_REDIR_PROTOCOLS_STR, Protocols);
#else
    (void)Protocols;
    curl_easy_setopt(H, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(H, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif

    const CURLcode Code = curl_easy_perform(H);
    if (Code != CURLE_OK) return Fail(ResultOf(Code, Sink));
    // An HTTP error page still counts as a successful transfer for libcurl here, so the status
    // decides: 410 gives NotFound, 503 gives DownloadFailure.
    long Status = 0;
    curl_easy_getinfo(H, CURLINFO_RESPONSE_CODE, &Status);
    if (Status == 404 || Status == 410) return Fail(DownloadResult::NotFound);
    if (Status >= 400) return Fail(DownloadResult::DownloadFailure);

    const int Fd = Sink.Fd;
    // The descriptor is closed by hand below; -1 keeps Fail from closing it a second time.
    Sink.Fd = -1;
    if (::fsync(Fd) != 0) {
        ::close(Fd);
        return Fail(DownloadResult::CannotSave);
    }
    // The rename runs only if close succeeded, and replaces an existing FileName in one step.
    if (::close(Fd) != 0 || ::rename(Temporary.c_str(), FileName.c_str()) != 0)
        return Fail(DownloadResult::CannotSave);
    return DownloadResult::Ok;
}

} // namespace Platform
