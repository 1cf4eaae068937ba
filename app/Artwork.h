// The program's pictures, drawn rather than shipped: the logo of the bottom bar and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

/// The 148 x 23 logo of the bottom bar, on a transparent background, drawn.
QPixmap DrawLogo();

/// The logo as the build rendered it with DrawLogo (no bold italic face to load at start-up), or drawn
/// now when the program carries no rendering.
QPixmap LogoPixmap();

/// The sizes of the icon the program carries, as the build rendered them.
inline constexpr int CarriedIconSizes[] = {16, 32, 48, 64};

/// The program's icon drawn at Size x Size pixels: a note sheet with a folded corner.
QPixmap DrawnIconPixmap(int Size);

/// The program's icon (window, tray) at the carried sizes, as the build rendered them (or drawn when the
/// program carries no rendering); made at its first use.
QIcon ProgramIcon();
