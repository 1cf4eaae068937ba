// The print module: the printer on Qt PrintSupport, loaded by TModulePrinter at the first print.
#include "platform/ModulePrinter.h"
#include "platform/QtPrinter.h"

extern "C" Platform::TPrinter* ZivevideNewPrinter(const QString& PdfFile) {
    return new Platform::TQtPrinter(PdfFile);
}
