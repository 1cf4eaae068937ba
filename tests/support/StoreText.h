// Store files as the program writes them, for the tests that hand the window or the executable a store
// and read back what it wrote.
#pragma once

#include <QByteArray>

/// One jotling as the program appends it: an empty line, the title's header, Data and Group, each line
/// ended with CR LF.
inline QByteArray Jotling(const QByteArray& Title, const QByteArray& Data, const QByteArray& Group) {
    return "\r\n[" + Title + "]\r\nData=" + Data + "\r\nGroup=" + Group + "\r\n";
}

/// Three jotlings in two groups: "Shopping list" and "Books" in Home, "Work plan" in Work.
inline const QByteArray ThreeInTwo = Jotling("Shopping list", "eggs,milk,\"brown bread\"", "Home") +
                                     Jotling("Work plan", "\"Call Anna\",Report", "Work") +
                                     Jotling("Books", "Dune", "Home");
