// The printer service loaded at the first print: the Qt printing library and its dependencies are a
// module of their own (zivevide-print.so, PrintModule.cpp), so a start that prints nothing never loads
// them. Until then, and when the module cannot be loaded, the service keeps the font and reports no job.
#pragma once

#include "platform/Printer.h"

#include <memory>
#include <string>

namespace Platform {

class TModulePrinter final : public TPrinter {
  public:
    /// ModulePath: the module's file. PdfFile, when given, makes the loaded printer print into that PDF
    /// file instead of on the default printer (tests).
    explicit TModulePrinter(std::string ModulePath, QString PdfFile = {});
    ~TModulePrinter() override;

    /// Keeps the font; the loaded printer gets it.
    void SetFont(const QFont& Font, const QColor& Colour) override;
    /// Loads the module first; throws Exception "Printing is not available: <reason>" when it cannot.
    void BeginDoc(const QString& Title) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() noexcept override;
    int PageNumber() const override;
    int PageWidth() const override;
    int PageHeight() const override;
    int FontHeight() const override;
    int TextWidth(const QString& Text) const override;
    void TextOut(int X, int Y, const QString& Text) override;

  private:
    TPrinter& Loaded();

    std::string m_modulePath;
    QString m_pdfFile;
    QFont m_font;
    QColor m_colour = Qt::black;
    bool m_fontSet = false;
    std::unique_ptr<TPrinter> m_printer;
};

/// The print module's path for the executable at ExeName: "../lib/zivevide/zivevide-print.so" from its
/// folder, both in the build tree and where it is installed.
std::string PrintModuleBeside(const std::string& ExeName);

/// The module's entry point: a new printer, on the default printer or into PdfFile when not empty.
using TNewPrinter = TPrinter* (*)(const QString& PdfFile);
inline constexpr const char* NewPrinterSymbol = "ZivevideNewPrinter";

} // namespace Platform
