/*
 * Forwards printing to a printer created from a shared module, which is opened when a job begins.
 * BeginDoc and NewPage go through Loaded, which loads the module if needed; the other calls reach
 * the printer only if it exists and otherwise do nothing or return 0. A font set earlier is kept
 * and passed on once the printer is made.
 */
#include "platform/ModulePrinter.h"

#include "base/Exception.h"

#include <dlfcn.h>

namespace Platform {

TModulePrinter::TModulePrinter(std::string ModulePath, QString PdfFile)
    : m_modulePath(std::move(ModulePath)), m_pdfFile(std::move(PdfFile)) {}

// The module stays loaded: Qt's libraries it brought in are not made to be unloaded.
TModulePrinter::~TModulePrinter() = default;

// m_printer is set only after both lookups succeed, so a failed load is tried again at the next
// call.
TPrinter& TModulePrinter::Loaded() {
    if (m_printer) return *m_printer;
    // RTLD_NOW resolves the module's functions here, so a missing one is reported as an exception
    // before the job starts.
    void* Module = ::dlopen(m_modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) throw Exception(std::string("Printing is not available: ") + ::dlerror());
    auto NewPrinter = reinterpret_cast<TNewPrinter>(::dlsym(Module, NewPrinterSymbol));
    if (!NewPrinter)
        throw Exception("Printing is not available: " + m_modulePath + " has no " + NewPrinterSymbol);
    m_printer.reset(NewPrinter(m_pdfFile));
    if (m_fontSet) m_printer->SetFont(m_font, m_colour);
    return *m_printer;
}

void TModulePrinter::SetFont(const QFont& Font, const QColor& Colour) {
    m_font = Font;
    m_colour = Colour;
    m_fontSet = true;
    if (m_printer) m_printer->SetFont(Font, Colour);
}

void TModulePrinter::BeginDoc(const QString& Title) {
    Loaded().BeginDoc(Title);
}

void TModulePrinter::NewPage() {
    Loaded().NewPage();
}

// Without a printer no job can be running, so ending or aborting one must not load the module.
void TModulePrinter::EndDoc() {
    if (m_printer) m_printer->EndDoc();
}

void TModulePrinter::Abort() noexcept {
    if (m_printer) m_printer->Abort();
}

int TModulePrinter::PageNumber() const {
    return m_printer ? m_printer->PageNumber() : 0;
}

int TModulePrinter::PageWidth() const {
    return m_printer ? m_printer->PageWidth() : 0;
}

int TModulePrinter::PageHeight() const {
    return m_printer ? m_printer->PageHeight() : 0;
}

int TModulePrinter::FontHeight() const {
    return m_printer ? m_printer->FontHeight() : 0;
}

int TModulePrinter::TextWidth(const QString& Text) const {
    return m_printer ? m_printer->TextWidth(Text) : 0;
}

void TModulePrinter::TextOut(int X, int Y, const QString& Text) {
    if (m_printer) m_printer->TextOut(X, Y, Text);
}

// "/usr/bin/app" gives "/usr/bin/../lib/zivevide/zivevide-print.so"; a name without a slash starts
// from the current folder.
std::string PrintModuleBeside(const std::string& ExeName) {
    const std::size_t Slash = ExeName.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "." : ExeName.substr(0, Slash);
    return Folder + "/../lib/zivevide/zivevide-print.so";
}

} // namespace Platform
