// The mail hand-over on xdg-email: which arguments a message becomes, and running the program with a
// stand-in that records what it got, its answer arriving through Qt's event loop.
#include "platform/posix/XdgEmailMapi.h"
#include "tests/fakes/XdgEmailStandIn.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

using Platform::TMapiMessage;
using Platform::TXdgEmailMapi;
using Args = std::vector<std::string>;

namespace {

struct TArgumentCase {
    const char* Name;
    TMapiMessage Message;
    Args Expected;
};

class Arguments : public testing::TestWithParam<TArgumentCase> {};

TEST_P(Arguments, FollowTheMessage) {
    EXPECT_EQ(TXdgEmailMapi::Arguments(GetParam().Message), GetParam().Expected);
}

TMapiMessage Full() {
    TMapiMessage M;
    M.Subject = "Hello";
    M.NoteText = "line 1\r\nline 2";
    M.Originator = Platform::TMapiRecipient{"Me", "me@example.org"};
    M.Recipients = {{"Anna", "anna@example.org"}, {"Bob", "bob@example.org"}};
    M.Files = {"/tmp/a.txt", "/tmp/b c.txt"};
    return M;
}

TMapiMessage With(void (*Change)(TMapiMessage&)) {
    TMapiMessage M;
    Change(M);
    return M;
}

INSTANTIATE_TEST_SUITE_P(
    XdgEmail, Arguments,
    testing::Values(
        TArgumentCase{"Nothing", {}, {}},
        // The sender has no place on xdg-email's command line.
        TArgumentCase{"Everything",
                      Full(),
                      {"--subject", "Hello", "--body", "line 1\r\nline 2", "--attach", "/tmp/a.txt",
                       "--attach", "/tmp/b c.txt", "--to", "anna@example.org", "--to", "bob@example.org"}},
        TArgumentCase{"BodyOnly", With([](TMapiMessage& M) { M.NoteText = "x"; }), {"--body", "x"}},
        // A part that is there but empty is passed on as it is; leaving it out is the caller's choice.
        TArgumentCase{
            "EmptySubjectPresent", With([](TMapiMessage& M) { M.Subject = ""; }), {"--subject", ""}},
        TArgumentCase{"RecipientWithoutAddress",
                      With([](TMapiMessage& M) {
                          M.Recipients = {{"Anna", ""}};
                      }),
                      {}},
        // Text that looks like an option stays the value of its option.
        TArgumentCase{"OptionLikeText",
                      With([](TMapiMessage& M) {
                          M.Subject = "--attach";
                          M.NoteText = "-x";
                      }),
                      {"--subject", "--attach", "--body", "-x"}}),
    [](const testing::TestParamInfo<TArgumentCase>& Info) { return std::string(Info.param.Name); });

// Answers of the hand-over arrive through Qt's event loop.
class QtEventLoop : public testing::Environment {
  public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

  private:
    int m_argc = 1;
    char m_name[18] = "tst_platform_mail";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};
const auto* const EventLoop = testing::AddGlobalTestEnvironment(new QtEventLoop);

// A folder with the stand-in, and the log it writes, set up through the environment.
class XdgEmailRun : public testing::Test {
  protected:
    void SetUp() override {
        m_standIn = WriteXdgEmailStandIn(m_dir);
        m_log = m_dir + "/args";
        ::setenv("ZV_MAIL_LOG", m_log.c_str(), 1);
        ::unsetenv("ZV_MAIL_EXIT");
        ::unsetenv("ZV_MAIL_HOLD");
        if (const char* Path = std::getenv("PATH")) m_oldPath = Path;
        ::setenv("PATH", (m_dir + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        ::unsetenv("ZV_MAIL_EXIT");
        ::unsetenv("ZV_MAIL_HOLD");
        EXPECT_TRUE(NoChildProcesses()) << "a hand-over was left unreaped";
    }
    Args Recorded() const { return ReadXdgEmailLog(m_log); }
    bool Ran() const { return std::filesystem::exists(m_log); }

    // Runs the event loop until Until holds or half a minute has passed; whether it holds.
    static bool Wait(const std::function<bool()>& Until) {
        const QDeadlineTimer Deadline(30'000);
        while (!Until() && !Deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return Until();
    }
    // Hands over with Send (a call of Mapi) and waits for the answer: -1 when Send returned it, else
    // the answer, or -2 when none came.
    static int Handed(TXdgEmailMapi& Mapi, const std::function<int()>& Send) {
        std::optional<int> Answer;
        Mapi.OnDone = [&Answer](int Result) { Answer = Result; };
        const int Returned = Send();
        const bool Answered = Returned == 0 && Wait([&Answer] { return Answer.has_value(); });
        Mapi.OnDone = nullptr;
        return Returned != 0 ? Returned : Answered ? *Answer : -2;
    }
    static int Mailed(TXdgEmailMapi& Mapi, const TMapiMessage& Message) {
        return Handed(Mapi, [&] { return Mapi.SendMail(Message); });
    }

    TTempFolder m_folder;
    const std::string m_dir = m_folder.Path();
    std::string m_standIn, m_log, m_oldPath;
};

// Nothing in a note is read by a shell on the way: quotes, command substitution, separators, line
// breaks and bytes beyond ASCII arrive as they were.
TEST_F(XdgEmailRun, ArgumentsArriveUnchanged) {
    TMapiMessage M;
    M.Subject = "it's \"quoted\" & <tagged>";
    M.NoteText = "$(touch " + m_dir + "/pwned); `touch " + m_dir +
                 "/pwned2`\r\nrm -rf ~ ; echo $HOME\n\t|x\xc3\xa9\xff";
    TXdgEmailMapi Mapi;
    EXPECT_EQ(Mailed(Mapi, M), 0);
    EXPECT_EQ(Recorded(), (Args{"--subject", *M.Subject, "--body", *M.NoteText}));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/pwned2"));
}

TEST_F(XdgEmailRun, ExitStatusIsTheAnswer) {
    TXdgEmailMapi Mapi;
    ::setenv("ZV_MAIL_EXIT", "4", 1);
    EXPECT_EQ(Mailed(Mapi, {}), 4);
    EXPECT_TRUE(Ran());
    // A program ended by a signal fails with a code of its own.
    std::ofstream(m_dir + "/killed") << "#!/bin/sh\nkill -9 $$\n";
    ::chmod((m_dir + "/killed").c_str(), 0755);
    TXdgEmailMapi Killed(m_dir + "/killed");
    EXPECT_EQ(Mailed(Killed, {}), 128 + 9);
}

// The hand-over returns while xdg-email still waits for the mail client; the answer comes when it
// ends, never from within the call, and the program is reaped.
TEST_F(XdgEmailRun, ReturnsWithoutWaiting) {
    const std::string Hold = m_dir + "/hold";
    ::setenv("ZV_MAIL_HOLD", Hold.c_str(), 1);
    TXdgEmailMapi Mapi;
    std::optional<int> Answer;
    Mapi.OnDone = [&Answer](int Result) { Answer = Result; };
    EXPECT_EQ(Mapi.SendDocuments(";", "/tmp/one.txt", "one.txt"), 0);
    ASSERT_TRUE(Wait([&] { return std::filesystem::exists(Hold); }));
    EXPECT_FALSE(Answer);
    EXPECT_FALSE(Ran());
    EXPECT_FALSE(NoChildProcesses());
    ASSERT_TRUE(ReleaseXdgEmailStandIn(Hold));
    EXPECT_TRUE(Wait([&] { return Answer.has_value(); }));
    EXPECT_EQ(Answer, 0);
    EXPECT_EQ(Recorded(), (Args{"--attach", "/tmp/one.txt"}));
}

// A note longer than a command line can hold (the system takes 128 KiB per argument) is a failure of
// the hand-over, answered later as the program's failures are; the program never runs.
TEST_F(XdgEmailRun, TooLongForACommandLine) {
    TMapiMessage M;
    M.NoteText = std::string(1 << 20, 'x');
    TXdgEmailMapi Mapi;
    std::optional<int> Answer;
    Mapi.OnDone = [&Answer](int Result) { Answer = Result; };
    EXPECT_EQ(Mapi.SendMail(M), 0);
    EXPECT_FALSE(Answer);
    EXPECT_TRUE(Wait([&] { return Answer.has_value(); }));
    EXPECT_EQ(Answer, TXdgEmailMapi::TextTooLarge);
    EXPECT_FALSE(Ran());
}

// The program may end while xdg-email still waits: that hand-over is left to run and its answer is
// dropped.
TEST_F(XdgEmailRun, GoneBeforeTheAnswer) {
    const std::string Hold = m_dir + "/hold";
    ::setenv("ZV_MAIL_HOLD", Hold.c_str(), 1);
    bool Answered = false;
    {
        TXdgEmailMapi Mapi;
        Mapi.OnDone = [&Answered](int) { Answered = true; };
        EXPECT_EQ(Mapi.SendMail({}), 0);
        ASSERT_TRUE(Wait([&] { return std::filesystem::exists(Hold); }));
    }
    ASSERT_TRUE(ReleaseXdgEmailStandIn(Hold));
    EXPECT_TRUE(Wait([this] { return Ran(); }));
    siginfo_t Info{};
    EXPECT_EQ(::waitid(P_ALL, 0, &Info, WEXITED), 0); // ours to reap now
    QCoreApplication::processEvents();
    EXPECT_FALSE(Answered);
}

TEST_F(XdgEmailRun, MissingProgramIsTheLoadFailure) {
    ::setenv("PATH", (m_dir + "/nowhere").c_str(), 1);
    TXdgEmailMapi Mapi;
    EXPECT_EQ(Mailed(Mapi, {}), -1);
    EXPECT_EQ(Handed(Mapi, [&] { return Mapi.SendDocuments(";", "/tmp/x", "x"); }), -1);
    EXPECT_FALSE(Ran());
    // Found but not runnable counts the same.
    ::chmod(m_standIn.c_str(), 0644);
    TXdgEmailMapi NotRunnable(m_standIn);
    EXPECT_EQ(Mailed(NotRunnable, {}), -1);
    // No answer follows the load failure.
    bool Answered = false;
    Mapi.OnDone = [&Answered](int) { Answered = true; };
    EXPECT_EQ(Mapi.SendMail({}), -1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Answered);
}

TEST_F(XdgEmailRun, DocumentsBecomeAttachments) {
    TXdgEmailMapi Mapi;
    EXPECT_EQ(Handed(Mapi, [&] { return Mapi.SendDocuments(";", "/tmp/one.txt", "one.txt"); }), 0);
    EXPECT_EQ(Recorded(), (Args{"--attach", "/tmp/one.txt"}));
    EXPECT_EQ(
        Handed(Mapi, [&] { return Mapi.SendDocuments(";", "/tmp/a.txt;/tmp/b c.txt", "a.txt;b c.txt"); }), 0);
    EXPECT_EQ(Recorded(), (Args{"--attach", "/tmp/a.txt", "--attach", "/tmp/b c.txt"}));
}

// The mail client may outlive the program: it must not hold the program's files or read its input.
TEST_F(XdgEmailRun, ChildGetsNoDescriptorsOfOurs) {
    std::ofstream(m_dir + "/fds") << "#!/bin/sh\n"
                                     "[ -e /proc/$$/fd/57 ] && echo inherited > \"$ZV_MAIL_LOG\"\n"
                                     "readlink /proc/$$/fd/0 >> \"$ZV_MAIL_LOG\"\n";
    ::chmod((m_dir + "/fds").c_str(), 0755);
    const int Fd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::dup2(Fd, 57), 57);
    TXdgEmailMapi Mapi(m_dir + "/fds");
    EXPECT_EQ(Mailed(Mapi, {}), 0);
    ::close(57);
    ::close(Fd);
    std::ifstream In(m_log);
    std::string Line;
    std::getline(In, Line);
    EXPECT_EQ(Line, "/dev/null");
}

} // namespace
