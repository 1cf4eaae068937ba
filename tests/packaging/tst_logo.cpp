// The logo and icon the build rendered and the program carries are the drawn ones, pixel for pixel: the
// raw pixels are read back in the format they were written in.
#include "app/Artwork.h"
#include "tools/Drawing.h"

#include <QIcon>
#include <QImage>
#include <QResource>
#include <QTest>

class TestLogo : public QObject {
    Q_OBJECT

  private slots:
    void carriedLogoIsTheDrawing() {
        const QResource Rendered(QStringLiteral(":/zivevide/logo.argb32"));
        QVERIFY(Rendered.isValid());
        QCOMPARE(Rendered.uncompressedData().size(), LogoSize.width() * LogoSize.height() * 4);
        const QImage Shown = LogoPixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage Drawn = DrawLogo().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(Shown.size(), LogoSize);
        QCOMPARE(Shown, Drawn);
    }

    // On a screen of two device pixels to the pixel the logo is the drawing at that resolution, shown at
    // the same size: sharp, not the small one scaled up.
    void carriedLogoForTwiceTheResolution() {
        const QPixmap Sharp = LogoPixmap(2);
        QCOMPARE(Sharp.devicePixelRatio(), 2.0);
        QCOMPARE(Sharp.deviceIndependentSize().toSize(), LogoSize);
        const QImage Shown = Sharp.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(Shown.size(), LogoSize * 2);
        QCOMPARE(Shown, DrawLogo(2).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        const QImage ScaledUp = DrawLogo().toImage().scaled(LogoSize * 2).convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        QVERIFY(Shown != ScaledUp);
    }

    void carriedIconIsTheDrawing() {
        const QIcon Icon = ProgramIcon();
        for (int Size : CarriedIconSizes) {
            QVERIFY(QResource(QStringLiteral(":/zivevide/icon-%1.argb32").arg(Size)).isValid());
            const QImage Shown =
                Icon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage Drawn =
                DrawnIconPixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(Shown.size(), QSize(Size, Size));
            QCOMPARE(Shown, Drawn);
        }
    }

    // Every picture of the icon theme is the drawing at its size, not a smaller one scaled up.
    void themeIconsAreDrawnAtTheirSize() {
        for (int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage Installed(QStringLiteral(ZV_ICON_THEME "/%1x%1/apps/zivevide.png").arg(Size));
            QCOMPARE(Installed.size(), QSize(Size, Size));
            QCOMPARE(Installed.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     DrawnIconPixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
};

QTEST_MAIN(TestLogo)
#include "tst_logo.moc"
