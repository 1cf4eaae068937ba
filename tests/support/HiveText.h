// Hive files in the REGEDIT4 format as the program keeps them, for the tests of the settings: the font
// in the user's hive, the placement in the machine's.
#pragma once

#include <QByteArray>

/// The value line of Name holding Value as binary data ("Name"=hex:01,02).
inline QByteArray HexValue(const QByteArray& Name, const QByteArray& Value) {
    QByteArray Line = "\"" + Name + "\"=hex:";
    for (qsizetype I = 0; I < Value.size(); ++I)
        Line += (I ? "," : "") +
                QByteArray::number(static_cast<unsigned char>(Value[I]), 16).rightJustified(2, '0');
    return Line;
}

/// A hive holding one key of Root with one value line (or none when Line is empty).
inline QByteArray HiveText(const QByteArray& Root, const QByteArray& Key, const QByteArray& Line) {
    return "REGEDIT4\n\n[" + Root + "\\" + Key + "]\n" + Line + "\n";
}

/// The user's hive with Line under the program's key, where the font is kept.
inline QByteArray FontHive(const QByteArray& Line) {
    return HiveText("HKEY_CURRENT_USER", "Software\\QXV\\Diziravu", Line);
}

/// The machine's hive with Line under the main window's placement key.
inline QByteArray PlaceHive(const QByteArray& Line) {
    return HiveText("HKEY_LOCAL_MACHINE", "Software\\QXV\\Place\\Zivevide 2", Line);
}
