// The printer service: the system's default printer as the window prints on it, one job at a time,
// positions and sizes in printer dots from the top-left corner of the printable area. TQtPrinter
// (platform/qt/QtPrinter.h) is the real one; tests print to a PDF file or to a recorder.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace Platform {

class TPrinter {
  public:
    virtual ~TPrinter() = default;
    /// Takes a screen font for the text of the next job (or of the running one): its family, style and
    /// size in points are kept, its height in dots becomes the size in points times the printer's
    /// vertical dots per inch divided by 72, rounded. Colour is the colour of the text. Never throws.
    virtual void SetFont(const QFont& Font, const QColor& Colour) = 0;
    /// Begins a job named Title on the default printer, on page 1. Throws Exception "There is no default
    /// printer currently selected" when none is configured, and Exception when the job cannot start.
    virtual void BeginDoc(const QString& Title) = 0;
    /// Ends the page and starts the next one, whose number is one more. Throws Exception when the
    /// printer refuses.
    virtual void NewPage() = 0;
    /// Ends the job and hands it to the printer. Throws Exception when the printer refuses.
    virtual void EndDoc() = 0;
    /// Abandons the running job (nothing more of it is printed), if there is one. Never throws.
    virtual void Abort() noexcept = 0;
    /// The number of the current page, from 1; 0 outside a job.
    virtual int PageNumber() const = 0;
    /// The printable area's width and height in dots; valid during a job.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    /// The font's height in dots (positive); valid during a job.
    virtual int FontHeight() const = 0;
    /// The width of Text in dots in the job's font; valid during a job.
    virtual int TextWidth(const QString& Text) const = 0;
    /// Draws Text in the job's font with the top-left corner of its line at (X, Y), neither wrapped nor
    /// clipped; valid during a job.
    virtual void TextOut(int X, int Y, const QString& Text) = 0;
};

} // namespace Platform
