// The font dialog FD: Qt's font chooser (typeface, style, size, underline and strike-out) with the
// colour choice that Qt's own font dialog lacks.
#pragma once

class QColor;
class QFont;
class QWidget;

/// Shows the dialog over Parent, seeded with Font and Colour. Returns true with the choice in Font and
/// Colour; false, both unchanged, when the user cancels.
bool ExecFontDialog(QWidget* Parent, QFont& Font, QColor& Colour);
