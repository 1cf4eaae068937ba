// The printer and the save dialog on Qt: printing into a PDF file that pdftotext reads back, the font
// at the printer's resolution, the missing default printer; the file dialog driven offscreen.
#include "base/Exception.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtSaveDialog.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/PdfWords.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Qt prints to PDF at 1200 dots per inch in high resolution; PDF positions are in points (1/72 inch).
constexpr double DotsPerPoint = 1200.0 / 72.0;

} // namespace

class TestOutputServices : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: run scripts/deps.sh");
    }

    // The font's height in dots is its size in points at the printer's resolution, rounded; a font
    // given in pixels is measured at the screen's resolution first.
    void fontHeightInDots_data() {
        QTest::addColumn<QFont>("Font");
        QTest::addColumn<double>("Points");
        QFont Nine(QStringLiteral("Arial"));
        Nine.setPointSize(9);
        QTest::newRow("9 points") << Nine << 9.0;
        QFont Half(QStringLiteral("Arial"));
        Half.setPointSizeF(10.5);
        QTest::newRow("10.5 points") << Half << 10.5;
        QFont Pixels(QStringLiteral("Arial"));
        Pixels.setPixelSize(12);
        QTest::newRow("12 pixels") << Pixels
                                   << 12 * 72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    }
    void fontHeightInDots() {
        QFETCH(QFont, Font);
        QFETCH(double, Points);
        QTemporaryDir Dir;
        Platform::TQtPrinter Printer(Dir.filePath(QStringLiteral("out.pdf")));
        Printer.SetFont(Font, Qt::black);
        Printer.BeginDoc(QStringLiteral("test"));
        QCOMPARE(Printer.FontHeight(), static_cast<int>(std::lround(Points * DotsPerPoint)));
        Printer.Abort();
    }

    // What is drawn lands where it was asked to, measured in the PDF: positions are the top-left
    // corners of lines in dots, widths are what TextWidth said, pages are counted.
    void printsWhereAsked() {
        QTemporaryDir Dir;
        const QString Pdf = Dir.filePath(QStringLiteral("out.pdf"));
        Platform::TQtPrinter Printer(Pdf);
        QFont Font(QStringLiteral("Liberation Sans"));
        Font.setPointSize(12);
        Printer.SetFont(Font, Qt::darkRed);
        Printer.BeginDoc(QStringLiteral("test"));
        QCOMPARE(Printer.PageNumber(), 1);
        const int Width = Printer.TextWidth(QStringLiteral("Alpha"));
        const int PageWidth = Printer.PageWidth();
        QVERIFY(PageWidth > 0 && Printer.PageHeight() > 0);
        Printer.TextOut(0, 0, QStringLiteral("Alpha"));
        Printer.TextOut(600, 300, QStringLiteral("Beta"));
        Printer.TextOut(PageWidth - Printer.TextWidth(QStringLiteral("Right")), 600, QStringLiteral("Right"));
        Printer.NewPage();
        QCOMPARE(Printer.PageNumber(), 2);
        Printer.TextOut(0, 0, QStringLiteral("Gamma"));
        Printer.EndDoc();
        QCOMPARE(Printer.PageNumber(), 0);

        const auto Pages = PdfWords(Pdf);
        QCOMPARE(Pages.size(), 2);
        QCOMPARE(Pages[0].size(), 3);
        const TPdfWord &Alpha = Pages[0][0], &Beta = Pages[0][1], &Right = Pages[0][2];
        QCOMPARE(Alpha.Text, QStringLiteral("Alpha"));
        QCOMPARE(Beta.Text, QStringLiteral("Beta"));
        QCOMPARE(Pages[1].size(), 1);
        QCOMPARE(Pages[1][0].Text, QStringLiteral("Gamma"));
        const double Tolerance = 1.0; // points: glyph side bearings and rounding
        // The top of the line, not its base line, at the printable area's top-left corner.
        QPrinter Default(QPrinter::HighResolution);
        Default.setOutputFormat(QPrinter::PdfFormat);
        const QPointF Origin = Default.pageLayout().paintRectPoints().topLeft();
        QVERIFY(std::abs(Alpha.XMin - Origin.x()) < Tolerance);
        QVERIFY(std::abs(Alpha.YMin - Origin.y()) < Tolerance);
        QVERIFY(std::abs((Beta.XMin - Alpha.XMin) * DotsPerPoint - 600) < Tolerance * DotsPerPoint);
        QVERIFY(std::abs((Beta.YMin - Alpha.YMin) * DotsPerPoint - 300) < Tolerance * DotsPerPoint);
        QVERIFY(std::abs((Alpha.XMax - Alpha.XMin) * DotsPerPoint - Width) < Tolerance * DotsPerPoint);
        // The right end of the printable area, from the first word's left edge at x = 0.
        QVERIFY(std::abs((Right.XMax - Alpha.XMin) * DotsPerPoint - PageWidth) < Tolerance * DotsPerPoint);
        // Drawn at the same height as the first word of its page, the first word of the next page.
        QVERIFY(std::abs(Pages[1][0].YMin - Alpha.YMin) < Tolerance);
    }

    void noDefaultPrinter() {
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
        Platform::TQtPrinter Printer;
        try {
            Printer.BeginDoc(QStringLiteral("test"));
            QFAIL("printing started without a printer");
        } catch (const Exception& E) {
            QCOMPARE(QString::fromStdString(E.Message()),
                     QStringLiteral("There is no default printer currently selected"));
        }
        QCOMPARE(Printer.PageNumber(), 0);
    }

    void nameFilters_data() {
        QTest::addColumn<QString>("Filter");
        QTest::addColumn<QStringList>("Expected");
        QTest::newRow("patterns in the description")
            << "Text Files(*.txt)|*.txt" << QStringList{"Text Files(*.txt)"};
        QTest::newRow("patterns added")
            << "Text|*.txt;*.log|All|*" << QStringList{"Text (*.txt *.log)", "All (*)"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void nameFilters() {
        QFETCH(QString, Filter);
        QFETCH(QStringList, Expected);
        QCOMPARE(Platform::TQtSaveDialog::NameFilters(Filter), Expected);
    }

    // A name typed without an extension gets the default one; an existing file is taken without a
    // question; the dialog offers the last chosen name again; Cancel keeps it.
    void saveDialog() {
        QTemporaryDir Dir;
        QFile Existing(Dir.filePath(QStringLiteral("old.txt")));
        QVERIFY(Existing.open(QIODevice::WriteOnly));
        Existing.close();
        Platform::TQtSaveDialog SD;
        SD.DefaultExt = QStringLiteral("txt");
        SD.Filter = QStringLiteral("Text Files(*.txt)|*.txt");
        SD.FileName = Dir.filePath(QStringLiteral("start.txt")).toStdString();

        QString Offered;
        auto Type = [&Offered](const QString& Name) {
            WhenModal([&Offered, Name](QWidget* Modal) {
                auto* Dialog = qobject_cast<QFileDialog*>(Modal);
                if (!Dialog) return;
                auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                Offered = Edit->text();
                Edit->setText(Name);
                static_cast<QDialog*>(Dialog)->accept();
            });
        };
        Type(QStringLiteral("notes"));
        QVERIFY(SD.Execute());
        QCOMPARE(Offered, QStringLiteral("start.txt"));
        QCOMPARE(QString::fromStdString(SD.FileName), Dir.filePath(QStringLiteral("notes.txt")));

        Type(QStringLiteral("old.txt"));
        QVERIFY(SD.Execute());
        QCOMPARE(Offered, QStringLiteral("notes.txt"));
        QCOMPARE(QString::fromStdString(SD.FileName), Dir.filePath(QStringLiteral("old.txt")));

        WhenModal([](QWidget* Modal) { static_cast<QDialog*>(Modal)->reject(); });
        QVERIFY(!SD.Execute());
        QCOMPARE(QString::fromStdString(SD.FileName), Dir.filePath(QStringLiteral("old.txt")));
    }
};

QTEST_MAIN(TestOutputServices)
#include "tst_output_services.moc"
