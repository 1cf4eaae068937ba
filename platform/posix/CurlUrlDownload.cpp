#include "platform/posix/CurlUrlDownload.h"

#include "platform/posix/FileIo.h"

#include <cctype>
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>

namespace Platform {
namespace {

// libcurl and the thirty libraries it brings along (TLS, LDAP, Kerberos, SSH, ...) are loaded when the
// first download starts, not with the program: they would cost every start-up a good part of its time
// for a command that is rarely used. Only the header's types and constants are compiled in.
struct TCurlApi {
    CURLcode (*GlobalInit)(long) = nullptr;
    CURL* (*EasyInit)() = nullptr;
    void (*EasyCleanup)(CURL*) = nullptr;
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*EasyPerform)(CURL*) = nullptr;
    CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
};

// The library, loaded and initialised once; null when it cannot be loaded.
const TCurlApi* Curl() {
    static const TCurlApi* Api = []() -> const TCurlApi* {
        void* Library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!Library) return nullptr;
        static TCurlApi Loaded;
        auto Get = [Library](auto& Function, const char* Name) {
            Function = reinterpret_cast<std::remove_reference_t<decltype(Function)>>(::dlsym(Library, Name));
            return Function != nullptr;
        };
        if (!Get(Loaded.GlobalInit, "curl_global_init") || !Get(Loaded.EasyInit, "curl_easy_init") ||
            !Get(Loaded.EasyCleanup, "curl_easy_cleanup") || !Get(Loaded.EasySetopt, "curl_easy_setopt") ||
            !Get(Loaded.EasyPerform, "curl_easy_perform") || !Get(Loaded.EasyGetinfo, "curl_easy_getinfo"))
            return nullptr;
        if (Loaded.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &Loaded;
    }();
    return Api;
}

// The body as it arrives, held in memory up to the limit: the file is written only once it is whole.
struct TSink {
    std::string Body;
    std::uint64_t Limit = 0;
    bool TooLarge = false;
};

std::size_t TakeBody(char* Data, std::size_t, std::size_t Count, void* User) {
    TSink& Sink = *static_cast<TSink*>(User);
    if (Count > Sink.Limit - Sink.Body.size()) {
        Sink.TooLarge = true;
        return 0; // anything but Count stops the transfer with CURLE_WRITE_ERROR
    }
    Sink.Body.append(Data, Count);
    return Count;
}

std::int32_t ResultOf(CURLcode Code) {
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
    case CURLE_OUT_OF_MEMORY:
        return DownloadResult::OutOfMemory;
    default: // a broken transfer, a body over the limit, a server that does not speak HTTP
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
    void operator()(CURL* Handle) const { Curl()->EasyCleanup(Handle); }
};

constexpr const char* Protocols = "http,https";

} // namespace

std::int32_t TCurlUrlDownload::URLDownloadToFile(const std::string& Url, const std::string& FileName) {
    const TCurlApi* Api = Curl();
    if (!Api) return DownloadResult::CannotConnect; // no HTTP library on this system

    // Only the web; libcurl would also read local files and speak many other protocols.
    if (!StartsWithNoCase(Url, "http://") && !StartsWithNoCase(Url, "https://"))
        return DownloadResult::UnknownProtocol;

    const std::unique_ptr<CURL, TCurlFree> Handle(Api->EasyInit());
    if (!Handle) return DownloadResult::OutOfMemory;
    CURL* H = Handle.get();
    TSink Sink;
    Sink.Limit = m_options.MaxBytes;
    Api->EasySetopt(H, CURLOPT_URL, Url.c_str());
    Api->EasySetopt(H, CURLOPT_WRITEFUNCTION, &TakeBody);
    Api->EasySetopt(H, CURLOPT_WRITEDATA, &Sink);
    Api->EasySetopt(H, CURLOPT_NOSIGNAL, 1L);
    Api->EasySetopt(H, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.ConnectTimeout.count()));
    Api->EasySetopt(H, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.TotalTimeout.count()));
    Api->EasySetopt(H, CURLOPT_FOLLOWLOCATION, 1L);
    Api->EasySetopt(H, CURLOPT_MAXREDIRS, m_options.MaxRedirects);
    Api->EasySetopt(H, CURLOPT_USERAGENT, "Zivevide/2");
#if LIBCURL_VERSION_NUM >= 0x075500
    Api->EasySetopt(H, CURLOPT_PROTOCOLS_STR, Protocols);
    Api->EasySetopt(H, CURLOPT_REDIR_PROTOCOLS_STR, Protocols);
#else
    (void)Protocols;
    Api->EasySetopt(H, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    Api->EasySetopt(H, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif

    const CURLcode Code = Api->EasyPerform(H);
    if (Code != CURLE_OK) return ResultOf(Code);
    long Status = 0;
    Api->EasyGetinfo(H, CURLINFO_RESPONSE_CODE, &Status);
    if (Status == 404 || Status == 410) return DownloadResult::NotFound;
    if (Status >= 400) return DownloadResult::DownloadFailure;
    // A temporary file beside the target, flushed and renamed over it.
    return ReplaceFile(FileName, Sink.Body).Result == ReplaceResult::Outcome::Replaced
               ? DownloadResult::Ok
               : DownloadResult::CannotSave;
}

} // namespace Platform
