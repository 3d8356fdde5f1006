#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/page/PrinterSettings.h"
#include "util/CDSize.h"

class QObject;
class QPagedPaintDevice;

namespace ywx {

struct PageSettings;

// The printer settings that a page set-up or a layout works on: either the application's own
// (LoadFromApp), whose changes go back to the application, or a private copy.
class CPrintDataCopy {
public:
    CPrintDataCopy() = default;
    explicit CPrintDataCopy(std::optional<CPrinterSettings> settings)
        : m_settings(std::move(settings))
    {
    }

    // Takes the application's printer, looking one up first when there is none yet.
    void LoadFromApp();

    bool HasPrinter() const { return m_settings.has_value(); }
    bool IsFromApp() const { return m_fromApp; }
    const std::optional<CPrinterSettings>& Settings() const { return m_settings; }

    // The printer's papers; false without a printer or when it does not answer.
    bool GetPaperNames(QStringList& names) const;
    bool GetPaperCodes(std::vector<int16_t>& codes) const;
    // Shows the printer's settings dialog; true when the user confirmed.
    bool EditPrinterProperties(QObject* parent);
    // Writes the page's orientation and paper into the settings; false without a printer.
    bool ApplyPageSetupToDevMode(const PageSettings& page);
    // Sets a printer device up with the settings.
    bool ApplyToDC(QPagedPaintDevice& device) const;
    // The printable width and height in inches.
    bool GetPrintableSize(CDSize& size) const;

private:
    void HandBack();

    std::optional<CPrinterSettings> m_settings;
    bool m_fromApp = false;
};

// Fills the page's resolution, paper, orientation and unprintable margins: from an explicit page
// description when one is given (true), else from the printer (true when it answered), else,
// without a printer, the paper size of the page's paper code (false).
bool GetPrinterPageMetrics(const CPrintDataCopy& printer, PageSettings& page,
                           const PageSettings* description);

// A copy of the application's printer settings that the caller keeps; false without a printer.
bool CopyAppPrintData(std::optional<CPrinterSettings>& out);

}  // namespace ywx
