// The printer service on Qt PrintSupport: the system's default printer, or a PDF file when one is named
// (tests read the pages back from it).
#pragma once

#include "platform/Printer.h"

#include <QPainter>

#include <memory>

class QPrinter;

namespace Platform {

class TQtPrinter final : public TPrinter {
  public:
    /// Prints on the default printer; with PdfFile, into that PDF file instead.
    explicit TQtPrinter(QString PdfFile = {});
    ~TQtPrinter() override;

    void SetFont(const QFont& Font, const QColor& Colour) override;
    void BeginDoc(const QString& Title) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() noexcept override;
    int PageNumber() const override { return m_page; }
    int PageWidth() const override;
    int PageHeight() const override;
    int FontHeight() const override { return m_fontHeight; }
    int TextWidth(const QString& Text) const override;
    void TextOut(int X, int Y, const QString& Text) override;

  private:
    void ApplyFont();

    QString m_pdfFile;
    QFont m_font;
    QColor m_colour = Qt::black;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    int m_page = 0;
    int m_fontHeight = 0;
};

} // namespace Platform
