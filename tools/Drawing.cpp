/*
 * Paints the logo and the icon with QPainter onto transparent pixmaps, so each requested size is
 * drawn afresh, not stretched from a picture. The two functions share no state, and both need a
 * QGuiApplication to exist first.
 */
#include "tools/Drawing.h"

#include "app/Artwork.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

QPixmap DrawLogo(int Scale) {
    QPixmap Logo(LogoSize * Scale);
    // Set before the painter starts, so the coordinates and font size below stay in logical
    // pixels: at Scale 2 the 17 pixel font takes 34 device pixels.
    Logo.setDevicePixelRatio(Scale);
    Logo.fill(Qt::transparent);
    QPainter P(&Logo);
    P.setRenderHint(QPainter::Antialiasing);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(17);
    F.setBold(true);
    F.setItalic(true);
    P.setFont(F);
    const QString Name = QStringLiteral("Zivevide ");
    P.setPen(QColor(40, 70, 150));
    P.drawText(QRect(2, 0, 146, 23), Qt::AlignLeft | Qt::AlignVCenter, Name);
    P.setPen(QColor(200, 30, 30));
    P.drawText(QRect(2 + QFontMetrics(F).horizontalAdvance(Name), 0, 60, 23),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("2"));
    return Logo;
}

QPixmap DrawnIconPixmap(int Size) {
    QPixmap Pix(Size, Size);
    Pix.fill(Qt::transparent);
    QPainter P(&Pix);
    P.setRenderHint(QPainter::Antialiasing);
    // The shapes lie on a 16 x 16 grid: at Size 32, U is 2 and the sheet runs from (4, 2) to (28,
    // 30).
    const qreal U = Size / 16.0;
    QPainterPath Sheet;
    Sheet.moveTo(2 * U, 1 * U);
    Sheet.lineTo(10 * U, 1 * U);
    Sheet.lineTo(14 * U, 5 * U);
    Sheet.lineTo(14 * U, 15 * U);
    Sheet.lineTo(2 * U, 15 * U);
    Sheet.closeSubpath();
    P.setPen(QPen(QColor(40, 70, 150), U));
    P.setBrush(QColor(255, 236, 140));
    P.drawPath(Sheet);
    P.setBrush(QColor(235, 205, 90));
    P.drawPolygon(QPolygonF({QPointF(10 * U, 1 * U), QPointF(10 * U, 5 * U), QPointF(14 * U, 5 * U)}));
    P.setPen(QPen(QColor(200, 30, 30), U));
    for (int Row = 0; Row < 3; ++Row)
        P.drawLine(QPointF(4 * U, (8 + 2.5 * Row) * U), QPointF(12 * U, (8 + 2.5 * Row) * U));
    P.end();
    return Pix;
}
