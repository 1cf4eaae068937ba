// Window messages as the program is written against them: a handle per top-level window, a window
// procedure per window that a component can replace to see the window's messages first (and put back),
// messages delivered at once, and the clipboard-viewer chain, through which the windows that joined it
// hear of every change of the clipboard's contents and of viewers leaving.
//
// The chain is kept the way the desktop it was designed for keeps it: the system knows only the first
// viewer; each viewer remembers the one after it and hands the chain's messages on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

/// A window handle, 32 bits; 0 names no window.
using HWND = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uint32_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;

/// The index of the window procedure for GetWindowLong and SetWindowLong.
inline constexpr int GWL_WNDPROC = -4;

/// The window is being destroyed; its handle is still valid while the message is handled.
inline constexpr UINT WM_DESTROY = 0x0002;
/// The clipboard's contents changed; goes to the first viewer of the chain, which hands it on.
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
/// A viewer leaves the chain: wParam is the leaving window, lParam the window that followed it.
inline constexpr UINT WM_CHANGECBCHAIN = 0x030D;

/// The code of a window procedure: handles one message of a window and gives the message's result.
using TWndProcFn = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;
/// A window procedure as windows hold it. Two are the same procedure when they point to the same object;
/// null is no procedure. A procedure stays alive while it runs, even when it is replaced meanwhile.
using WNDPROC = std::shared_ptr<const TWndProcFn>;

/// A window procedure that runs Fn.
inline WNDPROC MakeWndProc(TWndProcFn Fn) {
    return std::make_shared<const TWndProcFn>(std::move(Fn));
}

class TWindowMessages {
  public:
    virtual ~TWindowMessages() = default;

    /// Gives a new top-level window its handle, with a procedure of its own that answers every message
    /// with 0. Throws Exception when no handle is left.
    virtual HWND CreateWindow() = 0;
    /// Destroys the window: sends it WM_DESTROY while its handle is still valid, then makes the handle
    /// invalid. Does nothing when Wnd names no window. Throws what the window's procedure throws (the
    /// window is destroyed all the same).
    virtual void DestroyWindow(HWND Wnd) = 0;
    /// Whether Wnd names a window (also while it handles WM_DESTROY). Never throws.
    virtual bool IsWindow(HWND Wnd) const = 0;

    /// For GWL_WNDPROC, the procedure in force for the window. Null when Wnd names no window or Index is
    /// another. Never throws.
    virtual WNDPROC GetWindowLong(HWND Wnd, int Index) const = 0;
    /// For GWL_WNDPROC, makes NewProc the window's procedure: from then on every message of the window
    /// goes to it. Returns the procedure it replaced; null, changing nothing, when Wnd names no window,
    /// Index is another or NewProc is null. Never throws.
    virtual WNDPROC SetWindowLong(HWND Wnd, int Index, WNDPROC NewProc) = 0;
    /// Hands the message to Proc for the window and returns Proc's result; 0 when Proc is null. Throws
    /// what Proc throws.
    virtual LRESULT CallWindowProc(const WNDPROC& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
    /// Delivers the message to the window's procedure before it returns, and returns its result; 0 when
    /// Wnd names no window. Throws what the procedure throws.
    virtual LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;

    /// Makes the window the first viewer of the clipboard-viewer chain: from then on it is sent
    /// WM_DRAWCLIPBOARD at every change of the clipboard's contents. Returns the window that was first
    /// (the window's next viewer), 0 when the chain was empty; 0, changing nothing, when Wnd names no
    /// window. Never throws.
    virtual HWND SetClipboardViewer(HWND Wnd) = 0;
    /// Takes Remove out of the chain, Next following in its place. When Remove is the first viewer, Next
    /// becomes the first; otherwise the first viewer is sent WM_CHANGECBCHAIN (Remove, Next), which the
    /// viewers hand on until it reaches the one before Remove. Returns false when Remove names no window.
    /// Throws what a viewer's procedure throws.
    virtual bool ChangeClipboardChain(HWND Remove, HWND Next) = 0;
};

} // namespace Platform
