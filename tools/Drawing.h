// The drawings of the program's logo and icon, from which the build renders the pixels the program
// carries and the PNG files of the icon theme.
#pragma once

#include <QPixmap>

/// The logo of the bottom bar (LogoSize), on a transparent background.
QPixmap DrawLogo();

/// The program's icon at Size x Size pixels: a note sheet with a folded corner.
QPixmap DrawnIconPixmap(int Size);
