#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <cstdint>

#include "text/page/XPrinterSystem.h"
#include "util/CSysInfo.h"

class QPrinter;

namespace ywx {

// The machine's printers through Qt's print support (CUPS on Linux). Paper codes are Windows
// paper codes, which stored charts keep: Qt maps the ones it knows, and a paper without one gets
// 256 + its place in the printer's list.
class CQtPrinterSystem final : public XPrinterSystem, public XSysInfoProbe {
public:
    static constexpr int16_t kFirstUnnamedPaper = 256;

    QStringList ListPrinters() override;
    bool GetDefaultPrinter(QString& name) override;
    bool GetPrinterDefaults(const QString& printerName, CPrinterSettings& out) override;
    bool GetPaperNames(const QString& printerName, QStringList& names) override;
    bool GetPaperCodes(const QString& printerName, std::vector<int16_t>& codes) override;
    bool EditSettings(QObject* parent, const CPrinterSettings& settings,
                      CPrinterSettings& out) override;
    bool GetDeviceMetrics(const CPrinterSettings& settings, SPrinterDeviceMetrics& out) override;
    bool ApplyToDevice(const CPrinterSettings& settings, QPagedPaintDevice& device) override;

    // XSysInfoProbe: window metrics are the shell's to read; this probe answers the defaults.
    SWindowMetrics ReadWindowMetrics() override { return {}; }
    bool HasDefaultPrinter() override;
};

// The Qt page size of a paper code: Qt's own when it has the code at the size the paper table
// gives, else the table's size, so that a job prints on the page that was laid out without a
// printer.
QPageSize PageSizeOfPaperCode(int32_t paperCode);
// The paper code of a Qt page size; index is its place in a printer's list.
int16_t PaperCodeOfPageSize(const QPageSize& size, int index);
// The page size the settings ask for.
QPageSize PageSizeOfSettings(const CPrinterSettings& settings);
// The settings a printer was left with, for the printer the settings name.
CPrinterSettings SettingsOfPrinter(const QPrinter& printer, const CPrinterSettings& base);
// A page in device dots at a resolution: the sheet, and its printable area inside the page
// layout's minimum margins.
SPrinterDeviceMetrics MetricsOfLayout(const QPageLayout& layout, int dotsPerInch);

// Registers the Qt printers with the page set-up and with the system information, and the print
// dialog with the print commands; once at start-up.
void StartPrinting();

}  // namespace ywx
