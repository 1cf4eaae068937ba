// The program's windows and their messages, kept in memory: handles, window procedures and the first
// viewer of the clipboard-viewer chain. Plain C++; the real service adds the system clipboard's change
// reports on top (QtWindowMessages.h), tests play them by hand.
#pragma once

#include "platform/WindowMessages.h"

#include <unordered_map>

namespace Platform {

class TWindowList : public TWindowMessages {
  public:
    HWND CreateWindow() override;
    void DestroyWindow(HWND Wnd) override;
    bool IsWindow(HWND Wnd) const override;
    WNDPROC GetWindowLong(HWND Wnd, int Index) const override;
    WNDPROC SetWindowLong(HWND Wnd, int Index, WNDPROC NewProc) override;
    LRESULT CallWindowProc(const WNDPROC& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    HWND SetClipboardViewer(HWND Wnd) override;
    bool ChangeClipboardChain(HWND Remove, HWND Next) override;

    /// The clipboard's contents changed: sends WM_DRAWCLIPBOARD to the first viewer, if any. Throws what
    /// a viewer's procedure throws.
    void DrawClipboard();
    /// The first viewer of the chain; 0 when the chain is empty.
    HWND ClipboardViewer() const { return m_viewer; }

  private:
    struct TWindow {
        WNDPROC Proc;
    };
    std::unordered_map<HWND, TWindow> m_windows;
    HWND m_lastHandle = 0x10000;
    HWND m_viewer = 0;
};

} // namespace Platform
