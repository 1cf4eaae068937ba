// The program's pictures, drawn rather than shipped: the logo of the bottom bar and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

/// The 148 x 23 logo of the bottom bar, on a transparent background, drawn.
QPixmap DrawLogo();

/// The logo as the build rendered it with DrawLogo (no bold italic face to load at start-up), or drawn
/// now when the program carries no rendering.
QPixmap LogoPixmap();

/// The program's icon (window, tray), a note sheet with a folded corner; drawn at its first use.
QIcon ProgramIcon();
