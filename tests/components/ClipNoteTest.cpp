// The clipboard change notifier with several windows in one process: reports, the chain's messages
// handed on, viewers leaving, and the window's own procedure, which still sees every message.
#include "components/ClipNote.h"

#include "tests/fakes/FakeWindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform;

namespace {

class ClipNoteTest : public testing::Test {
  protected:
    struct TViewer {
        HWND Wnd = 0;
        std::unique_ptr<TClipNote> Note;
        WNDPROC OwnProc;
        // Messages that reached the window's own procedure.
        std::vector<UINT> Seen;
    };

    TFakeWindowMessages Messages;
    std::vector<std::unique_ptr<TViewer>> Viewers;
    // The names of the notifiers that reported, in order.
    std::vector<std::string> Reports;

    // A window whose own procedure records what reaches it and answers with 7, and an active notifier on
    // it that reports under Name.
    TViewer& AddViewer(const std::string& Name) {
        auto V = std::make_unique<TViewer>();
        V->Wnd = Messages.CreateWindow();
        TViewer* Raw = V.get();
        V->OwnProc = MakeWndProc([Raw](HWND, UINT Msg, WPARAM, LPARAM) -> LRESULT {
            Raw->Seen.push_back(Msg);
            return 7;
        });
        Messages.SetWindowLong(V->Wnd, GWL_WNDPROC, V->OwnProc);
        V->Note = std::make_unique<TClipNote>(Messages, V->Wnd);
        V->Note->Active = true;
        V->Note->OnClipboardChange = [this, Name, Raw](TClipNote* Sender) {
            EXPECT_EQ(Sender, Raw->Note.get());
            Reports.push_back(Name);
        };
        Viewers.push_back(std::move(V));
        return *Viewers.back();
    }

    // Destroys the window, as a closing form does before its components go; then the notifier.
    void Close(TViewer& V) {
        Messages.DestroyWindow(V.Wnd);
        V.Note.reset();
    }

    static int CountOf(const std::vector<UINT>& Seen, UINT Msg) {
        return static_cast<int>(std::count(Seen.begin(), Seen.end(), Msg));
    }
};

TEST_F(ClipNoteTest, EachNotifierInTheChainReportsOnceAndWindowsStillSeeTheMessage) {
    TViewer& A = AddViewer("A");
    TViewer& B = AddViewer("B");
    TViewer& C = AddViewer("C");
    EXPECT_EQ(C.Note->NextViewer(), B.Wnd);
    EXPECT_EQ(B.Note->NextViewer(), A.Wnd);
    EXPECT_EQ(A.Note->NextViewer(), 0u);
    EXPECT_EQ(Messages.ClipboardViewer(), C.Wnd);

    Messages.ClipboardChanged();
    EXPECT_EQ(Reports, (std::vector<std::string>{"C", "B", "A"}));
    for (const TViewer* V : {&A, &B, &C})
        EXPECT_EQ(V->Seen, std::vector<UINT>{WM_DRAWCLIPBOARD});
    // The window's own answer is the message's result.
    EXPECT_EQ(Messages.SendMessage(A.Wnd, WM_DRAWCLIPBOARD, 0, 0), 7);
}

struct TReportCase {
    const char* Name;
    bool Active;
    bool Handler;
};

void PrintTo(const TReportCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ClipNoteReportTest : public ClipNoteTest, public testing::WithParamInterface<TReportCase> {};

TEST_P(ClipNoteReportTest, ReportsOnlyWhenActiveWithAHandlerButAlwaysHandsOn) {
    TViewer& Behind = AddViewer("behind");
    TViewer& Front = AddViewer("front");
    Front.Note->Active = GetParam().Active;
    if (!GetParam().Handler) Front.Note->OnClipboardChange = nullptr;

    Messages.ClipboardChanged();
    const bool Reported = GetParam().Active && GetParam().Handler;
    const std::vector<std::string> Expected =
        Reported ? std::vector<std::string>{"front", "behind"} : std::vector<std::string>{"behind"};
    EXPECT_EQ(Reports, Expected);
    EXPECT_EQ(CountOf(Front.Seen, WM_DRAWCLIPBOARD), 1);
    EXPECT_EQ(CountOf(Behind.Seen, WM_DRAWCLIPBOARD), 1);
}

INSTANTIATE_TEST_SUITE_P(States, ClipNoteReportTest,
                         testing::Values(TReportCase{"ActiveWithHandler", true, true},
                                         TReportCase{"Inactive", false, true},
                                         TReportCase{"NoHandler", true, false},
                                         TReportCase{"InactiveNoHandler", false, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ClipNoteTest, AloneInTheChainItHandsNothingOn) {
    TViewer& Only = AddViewer("only");
    EXPECT_EQ(Only.Note->NextViewer(), 0u);
    Messages.Calls.clear();
    Messages.ClipboardChanged();
    Messages.SendMessage(Only.Wnd, WM_CHANGECBCHAIN, 0x7777, 0x8888);
    EXPECT_EQ(Reports, std::vector<std::string>{"only"});
    // Only the two messages given to the window; nothing sent on.
    EXPECT_EQ(Messages.Count("SendMessage"), 2);
    EXPECT_EQ(CountOf(Only.Seen, WM_CHANGECBCHAIN), 1);
}

// One viewer of three leaves (its window is destroyed): the others go on hearing of every change, in
// chain order, and the chain message stops at the viewer before the one that left.
struct TLeaveCase {
    const char* Name;
    int Leaving; // 0 = first created (last in the chain), 2 = last created (first in the chain)
    std::vector<std::string> ReportsAfter;
    std::vector<int> ChangeChainSeen; // per window, how often its own procedure saw WM_CHANGECBCHAIN
};

void PrintTo(const TLeaveCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ClipNoteLeaveTest : public ClipNoteTest, public testing::WithParamInterface<TLeaveCase> {};

TEST_P(ClipNoteLeaveTest, OthersStayInTheChain) {
    AddViewer("A");
    AddViewer("B");
    AddViewer("C");
    const TLeaveCase& Case = GetParam();
    TViewer& Leaving = *Viewers[static_cast<std::size_t>(Case.Leaving)];
    const HWND LeavingNext = Leaving.Note->NextViewer();
    Messages.Calls.clear();
    Close(Leaving);
    EXPECT_EQ(Messages.Count("ChangeClipboardChain"), 1);
    for (const TFakeWindowMessages::TCall& Call : Messages.Calls) {
        if (Call.What == "ChangeClipboardChain") {
            EXPECT_EQ(Call.Wnd, Leaving.Wnd);
            EXPECT_EQ(Call.WParam, LeavingNext);
        }
    }
    for (int I = 0; I < 3; ++I) {
        if (I == Case.Leaving) continue;
        EXPECT_EQ(CountOf(Viewers[static_cast<std::size_t>(I)]->Seen, WM_CHANGECBCHAIN),
                  Case.ChangeChainSeen[static_cast<std::size_t>(I)])
            << "window " << I;
    }
    Messages.ClipboardChanged();
    EXPECT_EQ(Reports, Case.ReportsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ClipNoteLeaveTest,
    testing::Values(TLeaveCase{"LastInChain", 0, {"C", "B"}, {0, 1, 1}},
                    TLeaveCase{"Middle", 1, {"C", "A"}, {0, 0, 1}},
                    // The first viewer leaves: the system makes the next one first, nobody is told.
                    TLeaveCase{"FirstInChain", 2, {"B", "A"}, {0, 0, 0}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ClipNoteTest, ChainMessageForAnotherWindowIsHandedOnUnchanged) {
    TViewer& A = AddViewer("A");
    TViewer& B = AddViewer("B");
    TViewer& C = AddViewer("C");
    Messages.Calls.clear();
    const HWND Stranger = 0x7FFF0000;
    Messages.SendMessage(C.Wnd, WM_CHANGECBCHAIN, Stranger, 0x1234);
    const std::vector<TFakeWindowMessages::TCall> Expected = {
        {"SendMessage", C.Wnd, WM_CHANGECBCHAIN, Stranger, 0x1234},
        {"SendMessage", B.Wnd, WM_CHANGECBCHAIN, Stranger, 0x1234},
        {"SendMessage", A.Wnd, WM_CHANGECBCHAIN, Stranger, 0x1234}};
    EXPECT_EQ(Messages.Calls, Expected);
    EXPECT_EQ(C.Note->NextViewer(), B.Wnd);
    EXPECT_EQ(B.Note->NextViewer(), A.Wnd);
    EXPECT_EQ(A.Note->NextViewer(), 0u);
}

TEST_F(ClipNoteTest, ChainMessageNamingTheNextViewerTakesItsSuccessorEvenZero) {
    TViewer& A = AddViewer("A");
    TViewer& B = AddViewer("B");
    Messages.SendMessage(B.Wnd, WM_CHANGECBCHAIN, A.Wnd, 0);
    EXPECT_EQ(B.Note->NextViewer(), 0u);
    EXPECT_TRUE(A.Seen.empty());
    Messages.ClipboardChanged();
    EXPECT_EQ(Reports, std::vector<std::string>{"B"});
}

TEST_F(ClipNoteTest, LeavesWithTheLastKnownNextViewerAndDestroyDoesNothingMore) {
    TViewer& A = AddViewer("A");
    TViewer& B = AddViewer("B");
    TViewer& C = AddViewer("C");
    Messages.SendMessage(C.Wnd, WM_CHANGECBCHAIN, B.Wnd, static_cast<LPARAM>(A.Wnd)); // B left unannounced
    ASSERT_EQ(C.Note->NextViewer(), A.Wnd);
    Messages.Calls.clear();
    Messages.DestroyWindow(C.Wnd);
    const std::vector<TFakeWindowMessages::TCall> Expected = {{"SendMessage", C.Wnd, WM_DESTROY, 0, 0},
                                                              {"SetWindowLong", C.Wnd, 0, 0, GWL_WNDPROC},
                                                              {"ChangeClipboardChain", C.Wnd, 0, A.Wnd, 0}};
    EXPECT_EQ(Messages.Calls, Expected);
    EXPECT_FALSE(C.Note->Hooked());
    EXPECT_EQ(C.Seen, (std::vector<UINT>{WM_CHANGECBCHAIN, WM_DESTROY}));
    EXPECT_EQ(Messages.ClipboardViewer(), A.Wnd);
    C.Note.reset();
    EXPECT_EQ(Messages.Calls.size(), Expected.size());
}

TEST_F(ClipNoteTest, NotifierGoingBeforeItsWindowPutsTheWindowsProcedureBack) {
    TViewer& A = AddViewer("A");
    TViewer& B = AddViewer("B");
    ASSERT_TRUE(B.Note->Hooked());
    B.Note.reset();
    EXPECT_EQ(Messages.GetWindowLong(B.Wnd, GWL_WNDPROC), B.OwnProc);
    EXPECT_EQ(Messages.Count("ChangeClipboardChain"), 0);
    // Still first in the chain, the window now keeps the change to itself: the chain is broken there, as
    // on the desktop the program was designed for.
    Messages.ClipboardChanged();
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(B.Seen, std::vector<UINT>{WM_DRAWCLIPBOARD});
    EXPECT_TRUE(A.Seen.empty());
}

TEST_F(ClipNoteTest, WithoutOwnerOrWhileDesigningNothingIsHooked) {
    const HWND W = Messages.CreateWindow();
    const WNDPROC Own = Messages.GetWindowLong(W, GWL_WNDPROC);
    int Reported = 0;
    {
        TClipNote NoOwner(Messages, 0);
        TClipNote Designing(Messages, W, true);
        for (TClipNote* N : {&NoOwner, &Designing}) {
            N->Active = true;
            N->OnClipboardChange = [&Reported](TClipNote*) { ++Reported; };
            EXPECT_FALSE(N->Hooked());
            EXPECT_EQ(N->NextViewer(), 0u);
        }
        Messages.ClipboardChanged();
        EXPECT_EQ(Messages.GetWindowLong(W, GWL_WNDPROC), Own);
        Messages.DestroyWindow(W);
    }
    EXPECT_EQ(Reported, 0);
    EXPECT_EQ(Messages.Count("SetWindowLong"), 0);
    EXPECT_EQ(Messages.Count("SetClipboardViewer"), 0);
    EXPECT_EQ(Messages.Count("ChangeClipboardChain"), 0);
}

TEST_F(ClipNoteTest, OwnerThatIsNoWindowIsRefused) {
    try {
        TClipNote Note(Messages, 0x4242);
        FAIL() << "no exception";
    } catch (const EInvalidCast& E) {
        EXPECT_STREQ(E.what(), "Invalid class typecast");
    }
    EXPECT_TRUE(Messages.Calls.empty());
}

TEST_F(ClipNoteTest, FailingHandlerStopsTheMessage) {
    TViewer& Behind = AddViewer("behind");
    TViewer& Front = AddViewer("front");
    Front.Note->OnClipboardChange = [](TClipNote*) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(Messages.ClipboardChanged(), std::runtime_error);
    EXPECT_TRUE(Front.Seen.empty());
    EXPECT_TRUE(Behind.Seen.empty());
    EXPECT_TRUE(Reports.empty());
}

} // namespace
