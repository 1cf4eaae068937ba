// The drawings of the program's logo and icon, from which the build renders the pixels the program
// carries and the PNG files of the icon theme.
#pragma once

#include <QPixmap>

/// The logo of the bottom bar (LogoSize), on a transparent background, for screens of Scale device pixels
/// to the pixel: Scale times as many pixels, drawn at that resolution.
QPixmap DrawLogo(int Scale = 1);

/// The program's icon at Size x Size pixels: a note sheet with a folded corner.
QPixmap DrawnIconPixmap(int Size);
