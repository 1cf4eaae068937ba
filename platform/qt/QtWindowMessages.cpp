/*
 * Forwards the clipboard's change signal to the first viewer for as long as this object lives, and
 * logs exceptions instead of letting them into Qt.
 */
#include "platform/qt/QtWindowMessages.h"

#include "platform/Log.h"

#include <QClipboard>
#include <QGuiApplication>

#include <exception>

namespace Platform {

TQtWindowMessages::TQtWindowMessages(TLog& Log) : m_log(Log) {
    if (QClipboard* Clipboard = QGuiApplication::clipboard())
        m_connection = QObject::connect(Clipboard, &QClipboard::dataChanged, [this] { ClipboardChanged(); });
}

TQtWindowMessages::~TQtWindowMessages() {
    // The connection has no receiver object that would end it, so without this the clipboard would
    // call into a destroyed object.
    QObject::disconnect(m_connection);
}

void TQtWindowMessages::ClipboardChanged() {
    // The window's handlers show their own errors; what still escapes is logged here.
    try {
        DrawClipboard();
    } catch (const std::exception& E) {
        m_log.Warning(std::string("A clipboard change was not handled: ") + E.what());
    } catch (...) {
        m_log.Warning("A clipboard change was not handled");
    }
}

} // namespace Platform
