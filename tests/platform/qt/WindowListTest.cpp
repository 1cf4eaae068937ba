// The windows kept in memory: handles, replaceable window procedures, messages, and the first viewer of
// the clipboard-viewer chain.
#include "platform/qt/WindowList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

struct TSeen {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool operator==(const TSeen&) const = default;
};

// A procedure that records what it sees and answers with Result.
WNDPROC Recorder(std::vector<TSeen>& Seen, LRESULT Result = 0) {
    return MakeWndProc([&Seen, Result](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        Seen.push_back({Wnd, Msg, WParam, LParam});
        return Result;
    });
}

TEST(WindowList, HandlesAreDistinctAndNeverReused) {
    TWindowList List;
    const HWND A = List.CreateWindow();
    const HWND B = List.CreateWindow();
    EXPECT_NE(A, 0u);
    EXPECT_NE(A, B);
    List.DestroyWindow(A);
    EXPECT_FALSE(List.IsWindow(A));
    EXPECT_TRUE(List.IsWindow(B));
    const HWND C = List.CreateWindow();
    EXPECT_NE(C, A);
    EXPECT_FALSE(List.IsWindow(0));
}

TEST(WindowList, ReplacedProcedureGetsEveryMessageAndGivesTheResult) {
    TWindowList List;
    const HWND W = List.CreateWindow();
    const WNDPROC Own = List.GetWindowLong(W, GWL_WNDPROC);
    ASSERT_TRUE(Own);
    EXPECT_EQ(List.SendMessage(W, 0x1234, 1, 2), 0);

    std::vector<TSeen> Seen;
    const WNDPROC Mine = Recorder(Seen, 42);
    EXPECT_EQ(List.SetWindowLong(W, GWL_WNDPROC, Mine), Own);
    EXPECT_EQ(List.GetWindowLong(W, GWL_WNDPROC), Mine);
    EXPECT_EQ(List.SendMessage(W, 0x1234, 7, -8), 42);
    EXPECT_EQ(Seen, (std::vector<TSeen>{{W, 0x1234, 7, -8}}));
    EXPECT_EQ(List.CallWindowProc(Own, W, 0x1234, 0, 0), 0);
    EXPECT_EQ(Seen.size(), 1u);

    EXPECT_EQ(List.SetWindowLong(W, GWL_WNDPROC, Own), Mine);
    List.SendMessage(W, 0x1234, 0, 0);
    EXPECT_EQ(Seen.size(), 1u);
}

TEST(WindowList, RefusedCallsChangeNothing) {
    TWindowList List;
    const HWND W = List.CreateWindow();
    const WNDPROC Own = List.GetWindowLong(W, GWL_WNDPROC);
    std::vector<TSeen> Seen;
    EXPECT_FALSE(List.SetWindowLong(W, -21, Recorder(Seen)));             // another index
    EXPECT_FALSE(List.SetWindowLong(W, GWL_WNDPROC, nullptr));            // no procedure
    EXPECT_FALSE(List.SetWindowLong(W + 1, GWL_WNDPROC, Recorder(Seen))); // no window
    EXPECT_EQ(List.GetWindowLong(W, GWL_WNDPROC), Own);
    EXPECT_FALSE(List.GetWindowLong(W, -21));
    EXPECT_EQ(List.SendMessage(W + 1, WM_DRAWCLIPBOARD, 0, 0), 0);
    EXPECT_EQ(List.CallWindowProc(nullptr, W, WM_DRAWCLIPBOARD, 0, 0), 0);
    EXPECT_EQ(List.SetClipboardViewer(W + 1), 0u);
    EXPECT_EQ(List.ClipboardViewer(), 0u);
    EXPECT_FALSE(List.ChangeClipboardChain(W + 1, 0));
}

TEST(WindowList, DestroyWindowSendsDestroyWhileTheHandleIsValid) {
    TWindowList List;
    const HWND W = List.CreateWindow();
    bool ValidDuring = false;
    bool ProcedureDuring = false;
    int Destroys = 0;
    List.SetWindowLong(W, GWL_WNDPROC, MakeWndProc([&](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> LRESULT {
                           if (Msg != WM_DESTROY) return 0;
                           ++Destroys;
                           ValidDuring = List.IsWindow(Wnd);
                           ProcedureDuring = List.GetWindowLong(Wnd, GWL_WNDPROC) != nullptr;
                           return 0;
                       }));
    List.DestroyWindow(W);
    EXPECT_EQ(Destroys, 1);
    EXPECT_TRUE(ValidDuring);
    EXPECT_TRUE(ProcedureDuring);
    EXPECT_FALSE(List.IsWindow(W));
    List.DestroyWindow(W);
    EXPECT_EQ(Destroys, 1);
}

TEST(WindowList, WindowGoesEvenWhenItsDestroyHandlerThrows) {
    TWindowList List;
    const HWND W = List.CreateWindow();
    List.SetWindowLong(W, GWL_WNDPROC, MakeWndProc([](HWND, UINT Msg, WPARAM, LPARAM) -> LRESULT {
                           if (Msg == WM_DESTROY) throw std::runtime_error("refused");
                           return 0;
                       }));
    EXPECT_THROW(List.DestroyWindow(W), std::runtime_error);
    EXPECT_FALSE(List.IsWindow(W));
}

// A procedure that puts another in its own place while it runs releases the last reference to itself:
// it must run to its end all the same (ASan reports the use of a freed closure otherwise).
TEST(WindowList, ProcedureReplacingItselfRunsToItsEnd) {
    TWindowList List;
    const HWND W = List.CreateWindow();
    const WNDPROC Own = List.GetWindowLong(W, GWL_WNDPROC);
    std::vector<TSeen> Seen;
    List.SetWindowLong(W, GWL_WNDPROC,
                       MakeWndProc([&List, &Seen, Own, Keep = std::vector<int>(64, 7)](
                                       HWND Wnd, UINT Msg, WPARAM, LPARAM) -> LRESULT {
                           List.SetWindowLong(Wnd, GWL_WNDPROC, Own);
                           Seen.push_back({Wnd, Msg, static_cast<WPARAM>(Keep.back()), 0});
                           return 5;
                       }));
    EXPECT_EQ(List.SendMessage(W, 0x400, 0, 0), 5);
    EXPECT_EQ(Seen, (std::vector<TSeen>{{W, 0x400, 7, 0}}));
    EXPECT_EQ(List.GetWindowLong(W, GWL_WNDPROC), Own);
}

TEST(WindowList, ChainHeadAndLeaving) {
    TWindowList List;
    const HWND A = List.CreateWindow();
    const HWND B = List.CreateWindow();
    std::vector<TSeen> SeenA, SeenB;
    List.SetWindowLong(A, GWL_WNDPROC, Recorder(SeenA));
    List.SetWindowLong(B, GWL_WNDPROC, Recorder(SeenB));

    List.DrawClipboard(); // an empty chain: nobody hears of it
    EXPECT_EQ(List.SetClipboardViewer(A), 0u);
    EXPECT_EQ(List.SetClipboardViewer(B), A);
    EXPECT_EQ(List.ClipboardViewer(), B);
    List.DrawClipboard(); // to the first viewer only: handing it on is the viewers' business
    EXPECT_EQ(SeenB, (std::vector<TSeen>{{B, WM_DRAWCLIPBOARD, 0, 0}}));
    EXPECT_TRUE(SeenA.empty());

    // A viewer further down leaves: the first one hears of it and hands it on.
    EXPECT_TRUE(List.ChangeClipboardChain(A, 0));
    EXPECT_EQ(SeenB.back(), (TSeen{B, WM_CHANGECBCHAIN, A, 0}));
    EXPECT_TRUE(SeenA.empty());
    // The first viewer leaves: the one after it becomes first, and nobody needs telling.
    SeenB.clear();
    EXPECT_TRUE(List.ChangeClipboardChain(B, static_cast<HWND>(A)));
    EXPECT_EQ(List.ClipboardViewer(), A);
    EXPECT_TRUE(SeenA.empty());
    EXPECT_TRUE(SeenB.empty());
}

} // namespace
