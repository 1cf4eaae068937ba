/*
 * Maps handles to window procedures and delivers each message as a direct call, so a handler has
 * finished when SendMessage returns. Of the clipboard chain just the first viewer is held; the
 * further links are left to the viewers.
 */
#include "platform/qt/WindowList.h"

#include "base/Exception.h"

#include <limits>

namespace Platform {

HWND TWindowList::CreateWindow() {
    // Handles are never given out twice, so a stale handle can never reach a newer window.
    if (m_lastHandle == std::numeric_limits<HWND>::max()) throw Exception("Error creating window handle");
    const HWND Wnd = ++m_lastHandle;
    // A window starts with a procedure that answers 0, and SetWindowLong refuses an empty one, so
    // SendMessage can call it unchecked.
    m_windows.emplace(Wnd, TWindow{MakeWndProc([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; })});
    return Wnd;
}

void TWindowList::DestroyWindow(HWND Wnd) {
    if (!IsWindow(Wnd)) return;
    // Erases the entry on leaving the function, even when the WM_DESTROY handler throws; during
    // that message the handle is still valid.
    struct TForget {
        TWindowList& List;
        HWND Wnd;
        ~TForget() { List.m_windows.erase(Wnd); }
    } Forget{*this, Wnd};
    SendMessage(Wnd, WM_DESTROY, 0, 0);
}

bool TWindowList::IsWindow(HWND Wnd) const {
    return Wnd != 0 && m_windows.count(Wnd) != 0;
}

WNDPROC TWindowList::GetWindowLong(HWND Wnd, int Index) const {
    const auto It = m_windows.find(Wnd);
    if (It == m_windows.end() || Index != GWL_WNDPROC) return nullptr;
    return It->second.Proc;
}

WNDPROC TWindowList::SetWindowLong(HWND Wnd, int Index, WNDPROC NewProc) {
    const auto It = m_windows.find(Wnd);
    if (It == m_windows.end() || Index != GWL_WNDPROC || !NewProc) return nullptr;
    std::swap(It->second.Proc, NewProc);
    return NewProc;
}

LRESULT TWindowList::CallWindowProc(const WNDPROC& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Proc) return 0;
    // A copy keeps the procedure alive while it runs, whatever it replaces or releases meanwhile.
    const WNDPROC Running = Proc;
    return (*Running)(Wnd, Msg, WParam, LParam);
}

LRESULT TWindowList::SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    const auto It = m_windows.find(Wnd);
    if (It == m_windows.end()) return 0;
    // The handler may replace its procedure or destroy its window, which invalidates the map
    // entry; the copy outlasts both.
    const WNDPROC Running = It->second.Proc;
    return (*Running)(Wnd, Msg, WParam, LParam);
}

HWND TWindowList::SetClipboardViewer(HWND Wnd) {
    if (!IsWindow(Wnd)) return 0;
    // The caller gets the former first viewer, 0 if none, and has to pass messages on to it.
    const HWND Next = m_viewer;
    m_viewer = Wnd;
    return Next;
}

bool TWindowList::ChangeClipboardChain(HWND Remove, HWND Next) {
    if (!IsWindow(Remove)) return false;
    if (Remove == m_viewer) {
        m_viewer = Next;
        return true;
    }
    // With viewers A, B, C in order, removing B sends A the pair B, C; relinking is up to A's
    // procedure, and its answer is ignored.
    if (m_viewer != 0) SendMessage(m_viewer, WM_CHANGECBCHAIN, Remove, static_cast<LPARAM>(Next));
    return true;
}

void TWindowList::DrawClipboard() {
    if (m_viewer != 0) SendMessage(m_viewer, WM_DRAWCLIPBOARD, 0, 0);
}

} // namespace Platform
