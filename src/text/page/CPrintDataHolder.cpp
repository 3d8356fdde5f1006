/*
 * Keeps the application's current printer and finds one on first demand. The lookup tries the
 * default printer, then the listed printers in order, and stops at the first that yields settings.
 * Settings given by the application replace the current ones at any time.
 */
#include "text/page/CPrintDataHolder.h"

#include "text/page/XPrinterSystem.h"

namespace ywx {

const CPrinterSettings* CPrintDataHolder::GetPrintData()
{
    EnsurePrinter();
    // Points into the holder's own record, so a later SetPrintData changes what the caller sees.
    return m_current ? &*m_current : nullptr;
}

void CPrintDataHolder::SetPrintData(const CPrinterSettings& settings)
{
    m_current = settings;
}

bool CPrintDataHolder::EnsurePrinter()
{
    if (!m_lookupDone && !m_current) {
        QString name;
        XPrinterSystem* printers = GetPrinterSystem();
        if (!printers || !printers->GetDefaultPrinter(name) || !MakePrinterData(name)) {
            FindFirstUsablePrinter();
        }
        // Set after a failed lookup too; from then on only SetPrintData can supply a printer.
        m_lookupDone = true;
    }
    return m_current.has_value();
}

bool CPrintDataHolder::MakePrinterData(const QString& printerName)
{
    XPrinterSystem* printers = GetPrinterSystem();
    CPrinterSettings settings;
    if (!printers || !printers->GetPrinterDefaults(printerName, settings)) {
        return false;
    }
    settings.printerName = printerName;
    m_current = settings;
    return true;
}

bool CPrintDataHolder::FindFirstUsablePrinter()
{
    XPrinterSystem* printers = GetPrinterSystem();
    if (!printers) {
        return false;
    }
    for (const QString& name : printers->ListPrinters()) {
        if (MakePrinterData(name)) {
            return true;
        }
    }
    return false;
}

}  // namespace ywx
