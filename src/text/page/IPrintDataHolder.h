#pragma once

#include "text/page/PrinterSettings.h"

namespace ywx {

// The application's current printer, lent to page set-up and printing.
class IPrintDataHolder {
public:
    virtual ~IPrintDataHolder() = default;

    // The current printer after a first lookup (EnsurePrinter); null when there is none. The
    // record stays the holder's.
    virtual const CPrinterSettings* GetPrintData() = 0;
    // Makes the settings the current printer.
    virtual void SetPrintData(const CPrinterSettings& settings) = 0;
    // Looks a printer up once when there is none yet: the default printer, else the first
    // installed printer that gives settings. Whether there is a current printer.
    virtual bool EnsurePrinter() = 0;
};

// Registered at start-up by the application (null unregisters).
void RegisterPrintDataHolder(IPrintDataHolder* holder);
IPrintDataHolder* GetPrintDataHolder();

}  // namespace ywx
