// The print module: the printer on Qt PrintSupport, loaded by TModulePrinter at the first print.
#include "platform/ModulePrinter.h"
#include "platform/QtPrinter.h"

#include <type_traits>

extern "C" Platform::TPrinter* ZivevideNewPrinter(const QString& PdfFile) {
    return new Platform::TQtPrinter(PdfFile);
}

static_assert(std::is_same_v<decltype(&ZivevideNewPrinter), Platform::TNewPrinter>,
              "the entry point must be what TModulePrinter looks up");
