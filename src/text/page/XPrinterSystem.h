#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "text/page/PrinterSettings.h"

class QObject;
class QPagedPaintDevice;

namespace ywx {

// A printer's page as its device reports it, in device dots.
struct SPrinterDeviceMetrics {
    int32_t dotsPerInchX = 0;
    int32_t dotsPerInchY = 0;
    int32_t physicalWidth = 0;  // the whole sheet
    int32_t physicalHeight = 0;
    int32_t offsetX = 0;  // where the printable area starts
    int32_t offsetY = 0;
    int32_t printableWidth = 0;
    int32_t printableHeight = 0;
};

// The machine's printers. The print layer implements it over the platform's print system and
// registers it at start-up; tests register a fake. Every operation answers false when the
// printer cannot be reached.
class XPrinterSystem {
public:
    virtual ~XPrinterSystem() = default;

    // The installed printers, in the system's order.
    virtual QStringList ListPrinters() = 0;
    // The default printer; false when there is none.
    virtual bool GetDefaultPrinter(QString& name) = 0;
    // The printer's own settings for a new job; false when it cannot be opened.
    virtual bool GetPrinterDefaults(const QString& printerName, CPrinterSettings& out) = 0;
    // The papers the printer offers: their names, and their Windows paper codes in the same order.
    virtual bool GetPaperNames(const QString& printerName, QStringList& names) = 0;
    virtual bool GetPaperCodes(const QString& printerName, std::vector<int16_t>& codes) = 0;
    // Shows the printer's settings dialog over the settings; true with the confirmed ones.
    virtual bool EditSettings(QObject* parent, const CPrinterSettings& settings,
                              CPrinterSettings& out) = 0;
    // The page of the printer set up with the settings.
    virtual bool GetDeviceMetrics(const CPrinterSettings& settings, SPrinterDeviceMetrics& out) = 0;
    // Sets a paint device (a printer) up for a job with the settings.
    virtual bool ApplyToDevice(const CPrinterSettings& settings, QPagedPaintDevice& device) = 0;
};

// Registered once at start-up (null unregisters); null until then, which reads as a machine
// without printers.
void RegisterPrinterSystem(XPrinterSystem* printers);
XPrinterSystem* GetPrinterSystem();

}  // namespace ywx
