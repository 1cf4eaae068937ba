// The mail hand-over on xdg-email: which arguments a message becomes, and running the program with a
// stand-in that records what it got.
#include "platform/posix/XdgEmailMapi.h"
#include "tests/fakes/XdgEmailStandIn.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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

// A folder with the stand-in, and the log it writes, set up through the environment.
class XdgEmailRun : public testing::Test {
  protected:
    void SetUp() override {
        m_standIn = WriteXdgEmailStandIn(m_dir);
        m_log = m_dir + "/args";
        ::setenv("ZV_MAIL_LOG", m_log.c_str(), 1);
        ::unsetenv("ZV_MAIL_EXIT");
        if (const char* Path = std::getenv("PATH")) m_oldPath = Path;
        ::setenv("PATH", (m_dir + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        ::unsetenv("ZV_MAIL_EXIT");
    }
    Args Recorded() const { return ReadXdgEmailLog(m_log); }
    bool Ran() const { return std::filesystem::exists(m_log); }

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
    EXPECT_EQ(Mapi.SendMail(M), 0);
    EXPECT_EQ(Recorded(), (Args{"--subject", *M.Subject, "--body", *M.NoteText}));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/pwned2"));
}

TEST_F(XdgEmailRun, ExitStatusIsTheResult) {
    TXdgEmailMapi Mapi;
    ::setenv("ZV_MAIL_EXIT", "4", 1);
    EXPECT_EQ(Mapi.SendMail({}), 4);
    EXPECT_TRUE(Ran());
    // A program ended by a signal fails with a code of its own.
    std::ofstream(m_dir + "/killed") << "#!/bin/sh\nkill -9 $$\n";
    ::chmod((m_dir + "/killed").c_str(), 0755);
    EXPECT_EQ(TXdgEmailMapi(m_dir + "/killed").SendMail({}), 128 + 9);
}

TEST_F(XdgEmailRun, MissingProgramIsTheLoadFailure) {
    ::setenv("PATH", (m_dir + "/nowhere").c_str(), 1);
    EXPECT_EQ(TXdgEmailMapi().SendMail({}), -1);
    EXPECT_EQ(TXdgEmailMapi().SendDocuments(";", "/tmp/x", "x"), -1);
    EXPECT_FALSE(Ran());
    // Found but not runnable counts the same.
    ::chmod(m_standIn.c_str(), 0644);
    EXPECT_EQ(TXdgEmailMapi(m_standIn).SendMail({}), -1);
}

TEST_F(XdgEmailRun, DocumentsBecomeAttachments) {
    TXdgEmailMapi Mapi;
    EXPECT_EQ(Mapi.SendDocuments(";", "/tmp/one.txt", "one.txt"), 0);
    EXPECT_EQ(Recorded(), (Args{"--attach", "/tmp/one.txt"}));
    EXPECT_EQ(Mapi.SendDocuments(";", "/tmp/a.txt;/tmp/b c.txt", "a.txt;b c.txt"), 0);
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
    EXPECT_EQ(TXdgEmailMapi(m_dir + "/fds").SendMail({}), 0);
    ::close(57);
    ::close(Fd);
    std::ifstream In(m_log);
    std::string Line;
    std::getline(In, Line);
    EXPECT_EQ(Line, "/dev/null");
}

} // namespace
