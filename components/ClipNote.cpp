/*
 * Subclasses a window and links it into the clipboard-viewer chain. The constructor sets up both;
 * WM_DESTROY undoes both, while the destructor can only put the procedure back.
 */
#include "components/ClipNote.h"

using namespace Platform;

TClipNote::TClipNote(TWindowMessages& Messages, HWND Owner, bool Designing)
    : m_messages(Messages), m_owner(Owner) {
    if (Owner == 0 || Designing) return;
    if (!Messages.IsWindow(Owner)) throw EInvalidCast("Invalid class typecast");
    m_previousWndProc = Messages.GetWindowLong(Owner, GWL_WNDPROC);
    m_hookStub = MakeWndProc([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return HookWndProc(Wnd, Msg, WParam, LParam);
    });
    // Hooked before joining because Windows sends WM_DRAWCLIPBOARD to a new viewer at once;
    // m_nextViewer is still 0 then, so nothing is forwarded.
    Messages.SetWindowLong(Owner, GWL_WNDPROC, m_hookStub);
    m_nextViewer = Messages.SetClipboardViewer(Owner);
}

TClipNote::~TClipNote() {
    Unhook();
}

LRESULT TClipNote::HookWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_DRAWCLIPBOARD:
        if (OnClipboardChange && Active) OnClipboardChange(this);
        if (m_nextViewer != 0) m_messages.SendMessage(m_nextViewer, Msg, WParam, LParam);
        break;
    case WM_CHANGECBCHAIN:
        // With viewers A, B, C and owner A, B leaving makes C the next viewer; C leaving is passed
        // on to B.
        if (WParam == m_nextViewer)
            m_nextViewer = static_cast<HWND>(LParam);
        else if (m_nextViewer != 0)
            m_messages.SendMessage(m_nextViewer, Msg, WParam, LParam);
        break;
    default:
        break;
    }
    const LRESULT Result = m_messages.CallWindowProc(m_previousWndProc, Wnd, Msg, WParam, LParam);
    // Comes after the call above, since Unhook clears m_previousWndProc.
    if (Msg == WM_DESTROY) {
        Unhook();
        m_messages.ChangeClipboardChain(m_owner, m_nextViewer);
    }
    return Result;
}

void TClipNote::Unhook() {
    if (m_owner == 0 || !m_previousWndProc || !m_hookStub) return;
    m_messages.SetWindowLong(m_owner, GWL_WNDPROC, m_previousWndProc);
    m_hookStub.reset();
    m_previousWndProc.reset();
}
