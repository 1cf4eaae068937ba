// The clipboard change notifier: tells its owner window each time the contents of the system clipboard
// change, through OnClipboardChange, while Active is on. It joins the clipboard-viewer chain with the
// owner window and puts a window procedure of its own in front of the window's, so that it sees the
// chain's messages first and keeps the chain intact; the window still receives every message.
#pragma once

#include "base/Exception.h"
#include "platform/WindowMessages.h"

#include <functional>

/// The owner given is not a window: "Invalid class typecast".
class EInvalidCast : public Exception {
    using Exception::Exception;
};

class TClipNote final {
  public:
    using TNotifyEvent = std::function<void(TClipNote* Sender)>;

    /// Makes the notifier. With an owner window (not 0) and not Designing, it hooks the window's
    /// procedure and joins the clipboard-viewer chain; it leaves the chain when the window gets
    /// WM_DESTROY. Without an owner, or when Designing, it hooks nothing and never reports. Messages must
    /// outlive it. Throws EInvalidCast when Owner is not 0 and names no window.
    TClipNote(Platform::TWindowMessages& Messages, Platform::HWND Owner, bool Designing = false);
    /// Unhooks the owner window if it is still hooked. Does not leave the chain: that happens at the
    /// window's WM_DESTROY, which comes first when the window goes before its components.
    ~TClipNote();
    TClipNote(const TClipNote&) = delete;
    TClipNote& operator=(const TClipNote&) = delete;

    /// Report changes while true. Read and written directly; writing it has no other effect.
    bool Active = false;
    /// The change report, called with the notifier as sender; unassigned by default. What it throws
    /// goes to whoever sent the message, and the message then goes no further.
    TNotifyEvent OnClipboardChange;

    /// The window that follows the owner in the clipboard-viewer chain; 0 when none.
    Platform::HWND NextViewer() const { return m_nextViewer; }
    /// Whether the owner window's procedure is this notifier's.
    bool Hooked() const { return m_previousWndProc && m_hookStub; }

  private:
    // Sees every message of the owner window before the window's own procedure does.
    Platform::LRESULT HookWndProc(Platform::HWND Wnd, Platform::UINT Msg, Platform::WPARAM WParam,
                                  Platform::LPARAM LParam);
    // Puts the window's own procedure back and releases the stub; nothing when not hooked.
    void Unhook();

    Platform::TWindowMessages& m_messages;
    Platform::HWND m_owner;
    Platform::HWND m_nextViewer = 0;
    // Both set while the owner window is hooked, both null otherwise.
    Platform::WNDPROC m_previousWndProc;
    Platform::WNDPROC m_hookStub;
};
