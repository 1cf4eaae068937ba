// The owner changes of the X11 clipboard (the CLIPBOARD selection), as XFixes reports each with its owner's
// timestamp, so that a read of the clipboard can be tied to the change it answers. X11 lets a text be
// replaced before anyone has read it: a read made for one change may then find the next change's text,
// which that change's own read finds again. Only a read that surely got the contents of the change the
// application is reporting counts.
//
// Two connections to the display see the changes: the application's own, whose events Qt hands on
// (QAbstractNativeEventFilter), tells which change is being reported; a connection of this object's,
// whose events it alone reads, tells in order what happened up to any moment it asks, so that a change
// that came while the application read is known when the read ends.
#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace Platform {

class TX11ClipboardChanges final : public QAbstractNativeEventFilter {
  public:
    /// Watches the clipboard of the application's X11 display. Null when the application runs on another
    /// platform, or the display cannot be watched (no XFixes, no second connection). Needs the
    /// application's thread.
    static std::unique_ptr<TX11ClipboardChanges> Create();
    ~TX11ClipboardChanges() override;
    TX11ClipboardChanges(const TX11ClipboardChanges&) = delete;
    TX11ClipboardChanges& operator=(const TX11ClipboardChanges&) = delete;

    /// The number of owner changes the application has been told of; each change adds one.
    std::uint64_t Reported() const { return m_reported; }
    /// Runs Read, which reads the clipboard on the application's connection, and tells whether what it
    /// read is the contents of the latest change the application has been told of: no later change had
    /// come when Read began, none came until it ended, and no earlier call confirmed a read of that
    /// change (two changes in the same millisecond carry the same timestamp). False without running Read
    /// when a later change has come already or the change was read before. What Read throws goes to the
    /// caller.
    bool ReadForReported(const std::function<void()>& Read);

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

  private:
    TX11ClipboardChanges(xcb_connection_t* Connection, std::uint8_t FirstEvent, std::uint32_t Clipboard);
    // Whether Event (an xcb event) is a change of the clipboard's owner, and its selection timestamp.
    bool IsClipboardChange(const void* Event, std::uint32_t* Timestamp) const;
    // Reads the events of the own connection up to now: the server answers a request after every event
    // it sent before. False when the connection broke.
    bool CatchUp();
    void ReadQueuedEvents();

    xcb_connection_t* m_connection;
    std::uint8_t m_firstEvent;
    std::uint32_t m_clipboard;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The changes the application has been told of, and the timestamp of the latest.
    std::uint64_t m_reported = 0;
    std::uint32_t m_reportedTime = 0;
    // The changes the own connection has seen, the timestamp of the latest, and which of them a read was
    // last confirmed for (none: ~0).
    std::uint64_t m_seen = 0;
    std::uint32_t m_seenTime = 0;
    std::uint64_t m_confirmed = ~std::uint64_t(0);
};

} // namespace Platform
