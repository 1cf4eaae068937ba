// The program's pictures: the logo of the bottom bar and the program icon. The build renders them
// (tools/IconPngs.cpp) and the program carries their pixels, so a start neither draws them (a bold italic
// face to load, the painter's path code) nor decodes an image file (the image format plugins).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

/// The logo's size, as the bottom bar shows it.
inline constexpr QSize LogoSize(148, 23);

/// The sizes of the icon the program carries (set in app/CMakeLists.txt, where the build renders them).
inline constexpr int CarriedIconSizes[] = {ZV_CARRIED_ICON_SIZES};

/// The logo on a transparent background, as the build rendered it for screens of DevicePixelRatio device
/// pixels to the pixel: above 1, the logo of twice the resolution.
QPixmap LogoPixmap(qreal DevicePixelRatio = 1);

/// The program's icon (window, tray) at the carried sizes, as the build rendered them; made at its first
/// use.
QIcon ProgramIcon();
