#include "platform/qt/X11ClipboardChanges.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

// Last: Xlib's macros would reach into the headers above.
#include <X11/Xlib.h>

namespace Platform {
namespace {

template <typename T> struct TFreeing {
    T* Reply;
    ~TFreeing() { std::free(Reply); }
};

// The display the application's connection goes to; null (the DISPLAY variable) when Qt does not say.
const char* ApplicationDisplay(QNativeInterface::QX11Application* X11) {
    Display* Dpy = X11->display();
    return Dpy ? XDisplayString(Dpy) : nullptr;
}

} // namespace

std::unique_ptr<TX11ClipboardChanges> TX11ClipboardChanges::Create() {
    auto* App = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* X11 = App ? App->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!X11 || !X11->connection()) return nullptr;
    int Screen = 0;
    xcb_connection_t* Connection = xcb_connect(ApplicationDisplay(X11), &Screen);
    if (xcb_connection_has_error(Connection)) {
        xcb_disconnect(Connection);
        return nullptr;
    }
    // XFixes answers a client only once it has said which version it speaks.
    const xcb_query_extension_reply_t* XFixes = xcb_get_extension_data(Connection, &xcb_xfixes_id);
    const auto Version = XFixes && XFixes->present
                             ? TFreeing<xcb_xfixes_query_version_reply_t>{xcb_xfixes_query_version_reply(
                                   Connection, xcb_xfixes_query_version(Connection, 1, 0), nullptr)}
                             : TFreeing<xcb_xfixes_query_version_reply_t>{nullptr};
    const TFreeing<xcb_intern_atom_reply_t> Atom{
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, 9, "CLIPBOARD"), nullptr)};
    xcb_screen_iterator_t Roots = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int I = 0; I < Screen && Roots.rem > 1; ++I)
        xcb_screen_next(&Roots);
    if (!Version.Reply || !Atom.Reply || !Roots.rem) {
        xcb_disconnect(Connection);
        return nullptr;
    }
    xcb_xfixes_select_selection_input(Connection, Roots.data->root, Atom.Reply->atom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // An extension's event numbers and an atom are the same for every client of the display.
    std::unique_ptr<TX11ClipboardChanges> Changes(
        new TX11ClipboardChanges(Connection, XFixes->first_event, Atom.Reply->atom));
    if (!Changes->CatchUp()) return nullptr;
    App->installNativeEventFilter(Changes.get());
    return Changes;
}

TX11ClipboardChanges::TX11ClipboardChanges(xcb_connection_t* Connection, std::uint8_t FirstEvent,
                                           std::uint32_t Clipboard)
    : m_connection(Connection), m_firstEvent(FirstEvent), m_clipboard(Clipboard),
      m_notifier(
          std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(Connection), QSocketNotifier::Read)) {
    // Read as they come, so that the server never holds a pile of them for this connection.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadQueuedEvents(); });
}

TX11ClipboardChanges::~TX11ClipboardChanges() {
    if (QCoreApplication* App = QCoreApplication::instance()) App->removeNativeEventFilter(this);
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

bool TX11ClipboardChanges::IsClipboardChange(const void* Event, std::uint32_t* Timestamp) const {
    // The top bit marks an event another client sent.
    const auto Type = static_cast<const xcb_generic_event_t*>(Event)->response_type & 0x7f;
    if (Type != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY) return false;
    xcb_xfixes_selection_notify_event_t Notify;
    std::memcpy(&Notify, Event, sizeof Notify);
    if (Notify.selection != m_clipboard) return false;
    *Timestamp = Notify.selection_timestamp;
    return true;
}

bool TX11ClipboardChanges::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) {
    std::uint32_t Timestamp = 0;
    if (EventType == "xcb_generic_event_t" && IsClipboardChange(Message, &Timestamp)) {
        ++m_reported;
        m_reportedTime = Timestamp;
    }
    return false; // Qt goes on to report the change
}

void TX11ClipboardChanges::ReadQueuedEvents() {
    while (xcb_generic_event_t* Event = xcb_poll_for_event(m_connection)) {
        std::uint32_t Timestamp = 0;
        if (IsClipboardChange(Event, &Timestamp)) {
            ++m_seen;
            m_seenTime = Timestamp;
        }
        std::free(Event);
    }
    // A broken connection stays readable; it has nothing more to tell.
    if (xcb_connection_has_error(m_connection)) m_notifier->setEnabled(false);
}

bool TX11ClipboardChanges::CatchUp() {
    const TFreeing<xcb_get_input_focus_reply_t> Reply{
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)};
    ReadQueuedEvents();
    return Reply.Reply && !xcb_connection_has_error(m_connection);
}

bool TX11ClipboardChanges::ReadForReported(const std::function<void()>& Read) {
    // The change reported reached this connection before the application heard of it; a later change
    // seen here means the clipboard may hold that one's contents by now, and a read is no use.
    if (!CatchUp() || m_seen == m_confirmed) return false;
    if (m_reported == 0 ? m_seen != 0 : m_seen == 0 || m_seenTime != m_reportedTime) return false;
    const std::uint64_t Before = m_seen;
    Read();
    if (!CatchUp() || m_seen != Before) return false;
    m_confirmed = m_seen;
    return true;
}

} // namespace Platform
