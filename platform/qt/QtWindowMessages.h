// The window messages of the running program: its windows in memory (TWindowList), with the system
// clipboard's change reports (QClipboard::dataChanged) sent along the clipboard-viewer chain. On X11 the
// program's own write to the clipboard is reported at once, inside the write; another program's write
// arrives as an event on the event loop.
#pragma once

#include "platform/qt/WindowList.h"

#include <QMetaObject>

namespace Platform {

class TLog;

class TQtWindowMessages final : public TWindowList {
  public:
    /// Listens to the application's clipboard; needs the application object. Log receives what a
    /// viewer's procedure lets escape, which must not reach the event loop. Log must outlive it.
    explicit TQtWindowMessages(TLog& Log);
    ~TQtWindowMessages() override;
    TQtWindowMessages(const TQtWindowMessages&) = delete;
    TQtWindowMessages& operator=(const TQtWindowMessages&) = delete;

  private:
    void ClipboardChanged();
    TLog& m_log;
    QMetaObject::Connection m_connection;
};

} // namespace Platform
