// The URL download on libcurl against a real HTTP server on the loopback interface: what each kind of
// answer gives, and that the target file changes only when the whole body arrived.
#include "platform/posix/CurlUrlDownload.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

using namespace Platform;
using namespace std::chrono_literals;

// Loopback requests must not go to a proxy the environment may name.
class NoProxy : public testing::Environment {
  public:
    void SetUp() override {
        for (const char* Name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(Name);
    }
};
// Registration happens while the program's static objects are set up, so that SetUp runs before
// the first test. GoogleTest owns and deletes the object; the variable only gives the call a place
// to run.
const auto* const Environment = testing::AddGlobalTestEnvironment(new NoProxy);

TCurlUrlDownload::TOptions QuickOptions() {
    TCurlUrlDownload::TOptions Options;
    Options.ConnectTimeout = 2s;
    Options.TotalTimeout = 500ms; // bounds the server that never answers
    // One byte less than the body of the TooLong case, which sends 1001.
    Options.MaxBytes = 1000;
    return Options;
}

struct TAnswerCase {
    const char* Name;
    std::optional<std::string> Response; // nothing: the server never answers
    std::int32_t Result;
    std::optional<std::string> Content; // what the target holds afterwards; nothing: as it was
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const TAnswerCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Two cases end with the server closing the connection and differ only in what was announced.
// Without a length the close marks the end of the body, so the text counts as whole; CutShort
// promises 100 bytes and sends 9, so the same close is a failure. An empty Content, as in OkEmpty,
// means that the target must be emptied, while nullopt means that it must still hold its old text.
const TAnswerCase AnswerCases[] = {
    {"Ok", TLoopbackHttpServer::Response("200 OK", "[zivevide2]\r\nlatest_version=2.2.3.16\r\n"),
     DownloadResult::Ok, "[zivevide2]\r\nlatest_version=2.2.3.16\r\n"},
    {"OkEmpty", TLoopbackHttpServer::Response("200 OK", ""), DownloadResult::Ok, ""},
    {"OkUntilTheConnectionCloses", "HTTP/1.0 200 OK\r\n\r\nno length given", DownloadResult::Ok,
     "no length given"},
    {"NotFound", TLoopbackHttpServer::Response("404 Not Found", "<html>no such file</html>"),
     DownloadResult::NotFound, std::nullopt},
    {"Gone", TLoopbackHttpServer::Response("410 Gone", ""), DownloadResult::NotFound, std::nullopt},
    {"Forbidden", TLoopbackHttpServer::Response("403 Forbidden", "no"), DownloadResult::DownloadFailure,
     std::nullopt},
    {"ServerError", TLoopbackHttpServer::Response("500 Internal Server Error", "oops"),
     DownloadResult::DownloadFailure, std::nullopt},
    {"CutShort", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.", DownloadResult::DownloadFailure,
     std::nullopt},
    {"NotHttp", "SSH-2.0-OpenSSH_9.2\r\n", DownloadResult::DownloadFailure, std::nullopt},
    {"TooLong", TLoopbackHttpServer::Response("200 OK", std::string(1001, 'x')),
     DownloadResult::DownloadFailure, std::nullopt},
    {"NeverAnswers", std::nullopt, DownloadResult::Timeout, std::nullopt},
};

class ServerAnswer : public testing::TestWithParam<TAnswerCase> {};

TEST_P(ServerAnswer, GivesItsResultAndReplacesTheFileOnlyOnSuccess) {
    TTempFolder Folder;
    const std::string Target = Folder.File("updates.ini");
    WriteBytes(Target, "old copy");
    TLoopbackHttpServer Server([Response = GetParam().Response](const std::string&) { return Response; });

    TCurlUrlDownload Download(QuickOptions());
    EXPECT_EQ(Download.URLDownloadToFile(Server.Url("/updates.ini"), Target), GetParam().Result);
    // value_or falls back to the old copy only for nullopt; the empty string of OkEmpty is a value
    // and is compared as such.
    EXPECT_EQ(ReadBytes(Target), GetParam().Content.value_or("old copy"));
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"updates.ini"}); // no temporary file left
    // Exactly one request for each case, the failed ones included: a failure is reported and not
    // tried again.
    EXPECT_EQ(Server.RequestLines(), std::vector<std::string>{"GET /updates.ini HTTP/1.1"});
}

// The names become part of the test names, so they must differ from each other and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, ServerAnswer, testing::ValuesIn(AnswerCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CurlUrlDownload, CreatesTheFileWhenMissing) {
    TTempFolder Folder;
    TLoopbackHttpServer Server(
        [](const std::string&) { return TLoopbackHttpServer::Response("200 OK", "new"); });
    EXPECT_EQ(TCurlUrlDownload(QuickOptions()).URLDownloadToFile(Server.Url("/u"), Folder.File("u.ini")),
              DownloadResult::Ok);
    EXPECT_EQ(ReadBytes(Folder.File("u.ini")), "new");
}

// The time bound is for the whole transfer: a server that keeps the connection busy with a byte now and
// then is given up on as one that never answers.
TEST(CurlUrlDownload, SlowAnswerTimesOut) {
    TTempFolder Folder;
    const std::string Answer = TLoopbackHttpServer::Response("200 OK", "[zivevide2]\r\n");
    // The lambda refers to Answer, which is declared first and so outlives the server. The 100 ms
    // pace the bytes: about five of them fit into the 500 ms of TotalTimeout, far fewer than the
    // status line alone needs.
    TLoopbackHttpServer Server([&Answer](const std::string&) { return Answer; }, 100ms);
    EXPECT_EQ(TCurlUrlDownload(QuickOptions()).URLDownloadToFile(Server.Url("/u"), Folder.File("u.ini")),
              DownloadResult::Timeout);
    // Shows that the transfer was given up part way, and not that a complete answer was judged too
    // late.
    EXPECT_LT(Server.BytesSent(), Answer.size());
    EXPECT_TRUE(Folder.Names().empty());
}

TEST(CurlUrlDownload, RefusedConnectionCannotConnect) {
    TTempFolder Folder;
    std::uint16_t Port = 0;
    // BoundSocket sets Port, so it has to run before the URL is built. The socket stays open until
    // the download has returned; otherwise another process could take the port and answer.
    const int Bound = TLoopbackHttpServer::BoundSocket(Port); // holds the port; nobody listens on it
    const std::string Url = "http://127.0.0.1:" + std::to_string(Port) + "/updates.ini";
    EXPECT_EQ(TCurlUrlDownload(QuickOptions()).URLDownloadToFile(Url, Folder.File("updates.ini")),
              DownloadResult::CannotConnect);
    ::close(Bound);
    EXPECT_TRUE(Folder.Names().empty());
}

// A folder that takes no file, and a target marked read-only: the download is kept from the disk.
TEST(CurlUrlDownload, TargetThatCannotBeWrittenCannotSave) {
    TTempFolder Folder;
    WriteBytes(Folder.File("read-only.ini"), "old copy");
    ::chmod(Folder.File("read-only.ini").c_str(), 0444);
    TLoopbackHttpServer Server(
        [](const std::string&) { return TLoopbackHttpServer::Response("200 OK", "new"); });
    TCurlUrlDownload Download(QuickOptions());
    EXPECT_EQ(Download.URLDownloadToFile(Server.Url("/updates.ini"), Folder.File("missing/updates.ini")),
              DownloadResult::CannotSave);
    // Renaming a new file over the target would need write permission on the folder only, so the
    // target's own mode has to be respected for this to fail.
    EXPECT_EQ(Download.URLDownloadToFile(Server.Url("/updates.ini"), Folder.File("read-only.ini")),
              DownloadResult::CannotSave);
    EXPECT_EQ(ReadBytes(Folder.File("read-only.ini")), "old copy");
    // Neither attempt may leave a temporary file behind or create the folder "missing".
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"read-only.ini"});
}

TEST(CurlUrlDownload, FollowsARedirect) {
    TTempFolder Folder;
    TLoopbackHttpServer Server([](const std::string& Request) -> std::optional<std::string> {
        // The blank after the path makes this match the first address only; the request for
        // /releases/updates.ini falls through to the 200 answer.
        if (Request.starts_with("GET /updates.ini "))
            return TLoopbackHttpServer::Response("302 Found", "", "Location: /releases/updates.ini\r\n");
        return TLoopbackHttpServer::Response("200 OK", "moved here");
    });
    EXPECT_EQ(
        TCurlUrlDownload(QuickOptions()).URLDownloadToFile(Server.Url("/updates.ini"), Folder.File("u.ini")),
        DownloadResult::Ok);
    EXPECT_EQ(ReadBytes(Folder.File("u.ini")), "moved here");
    // The Location header names only a path, so the second request must come to the same server.
    EXPECT_EQ(Server.RequestLines(),
              (std::vector<std::string>{"GET /updates.ini HTTP/1.1", "GET /releases/updates.ini HTTP/1.1"}));
}

TEST(CurlUrlDownload, EndlessRedirectsStop) {
    TTempFolder Folder;
    TLoopbackHttpServer Server([](const std::string&) -> std::optional<std::string> {
        // Each answer points back to the address just asked for, so only the limit on redirects
        // can end the chain.
        return TLoopbackHttpServer::Response("302 Found", "", "Location: /again\r\n");
    });
    TCurlUrlDownload::TOptions Options = QuickOptions();
    Options.MaxRedirects = 3;
    EXPECT_EQ(TCurlUrlDownload(Options).URLDownloadToFile(Server.Url("/again"), Folder.File("u.ini")),
              DownloadResult::RedirectFailed);
    // The first request and the three redirects allowed make four; the redirect in the fourth
    // answer is not followed.
    EXPECT_EQ(Server.RequestLines().size(), 4u);
    EXPECT_TRUE(Folder.Names().empty());
}

// Only the web: a URL of another scheme, even one naming a local file, is refused, and so is a
// redirect to one.
TEST(CurlUrlDownload, OnlyHttpAndHttps) {
    TTempFolder Folder;
    WriteBytes(Folder.File("secret"), "local");
    TCurlUrlDownload Download(QuickOptions());
    EXPECT_EQ(Download.URLDownloadToFile("file://" + Folder.File("secret"), Folder.File("u.ini")),
              DownloadResult::UnknownProtocol);
    // The lambda reads Folder by reference, which holds because Folder is declared before the
    // server and outlives it.
    TLoopbackHttpServer Server([&](const std::string&) -> std::optional<std::string> {
        return TLoopbackHttpServer::Response("302 Found", "",
                                             "Location: file://" + Folder.File("secret") + "\r\n");
    });
    // Which error a refused redirect gives is left open here; what counts is that it is no success
    // and, as checked below, that no u.ini appears.
    EXPECT_NE(Download.URLDownloadToFile(Server.Url("/updates.ini"), Folder.File("u.ini")),
              DownloadResult::Ok);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"secret"});
    // The scheme is accepted but there is no host, which is an invalid URL and not an unknown
    // protocol.
    EXPECT_EQ(Download.URLDownloadToFile("http://", Folder.File("u.ini")), DownloadResult::InvalidUrl);
}

} // namespace
