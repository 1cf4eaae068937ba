// The save-file dialog service: the toolkit's save dialog as a component that keeps its settings and
// the last chosen name between showings. TQtSaveDialog (platform/qt/QtSaveDialog.h) is the real one.
#pragma once

#include <QString>

#include <string>

namespace Platform {

class TSaveDialog {
  public:
    virtual ~TSaveDialog() = default;
    /// Shows the dialog, modal, offering FileName and the types of Filter. Returns true when the user
    /// confirmed: FileName is then the chosen path, with "." and DefaultExt added when the name has no
    /// extension. Returns false, FileName unchanged, when the user cancelled. Never asks before
    /// replacing an existing file. Never throws.
    virtual bool Execute() = 0;

    /// The extension given to a name typed without one, without its dot ("txt"); empty: none.
    QString DefaultExt;
    /// The file types offered: descriptions and patterns in turn, all separated by "|"
    /// ("Text Files(*.txt)|*.txt").
    QString Filter;
    /// The path offered and, after a confirmed Execute, the one chosen, in the file system's bytes.
    std::string FileName;
};

} // namespace Platform
