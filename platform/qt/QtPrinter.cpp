#include "platform/qt/QtPrinter.h"

#include "base/Exception.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// A font's size in points; a font given in pixels is measured at the screen's resolution.
double PointsOf(const QFont& Font) {
    if (Font.pointSizeF() > 0) return Font.pointSizeF();
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const double ScreenDpi = Screen ? Screen->logicalDotsPerInchY() : 96.0;
    return Font.pixelSize() * 72.0 / ScreenDpi;
}

} // namespace

TQtPrinter::TQtPrinter(QString PdfFile) : m_pdfFile(std::move(PdfFile)) {}

TQtPrinter::~TQtPrinter() {
    Abort();
}

void TQtPrinter::SetFont(const QFont& Font, const QColor& Colour) {
    m_font = Font;
    m_colour = Colour;
    if (m_printer) ApplyFont();
}

void TQtPrinter::ApplyFont() {
    // Qt would size a font given in points at the printer's resolution too, but not rounded to a whole
    // dot: the line height is a whole number of dots, so the font is given in dots.
    m_fontHeight = static_cast<int>(std::lround(PointsOf(m_font) * m_printer->logicalDpiY() / 72.0));
    QFont Font(m_font);
    Font.setPixelSize(std::max(1, m_fontHeight));
    m_painter.setFont(Font);
    m_painter.setPen(m_colour);
}

void TQtPrinter::BeginDoc(const QString& Title) {
    Abort();
    if (m_pdfFile.isEmpty()) {
        const QPrinterInfo Default = QPrinterInfo::defaultPrinter();
        if (Default.isNull()) throw Exception("There is no default printer currently selected");
        m_printer = std::make_unique<QPrinter>(Default, QPrinter::HighResolution);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfFile);
    }
    m_printer->setDocName(Title);
    if (!m_painter.begin(m_printer.get())) {
        m_printer.reset();
        throw Exception("The printer could not start the job");
    }
    m_page = 1;
    ApplyFont();
}

void TQtPrinter::NewPage() {
    if (!m_printer || !m_printer->newPage()) throw Exception("The printer could not start a new page");
    ++m_page;
}

void TQtPrinter::EndDoc() {
    if (!m_printer) return;
    const bool Done = m_painter.end();
    m_printer.reset();
    m_page = 0;
    if (!Done) throw Exception("The printer could not finish the job");
}

void TQtPrinter::Abort() noexcept {
    if (!m_printer) return;
    m_printer->abort();
    if (m_painter.isActive()) m_painter.end();
    m_printer.reset();
    m_page = 0;
}

int TQtPrinter::PageWidth() const {
    return m_printer ? m_printer->width() : 0;
}

int TQtPrinter::PageHeight() const {
    return m_printer ? m_printer->height() : 0;
}

int TQtPrinter::TextWidth(const QString& Text) const {
    return m_painter.fontMetrics().horizontalAdvance(Text);
}

void TQtPrinter::TextOut(int X, int Y, const QString& Text) {
    // Qt draws text on its base line; the caller gives the top of the line.
    m_painter.drawText(QPoint(X, Y + m_painter.fontMetrics().ascent()), Text);
}

} // namespace Platform
