/*
 * Holds one set of printer settings, queries and edits them through the printer system, and turns
 * device metrics into page measures in inches. Settings loaded from the application go back to its
 * holder after each successful change, while a copy built from given settings stays private.
 * Metrics are read afresh from the current settings, so changes to orientation or paper must be
 * made before the page measures are asked for.
 */
#include "text/page/CPrintDataCopy.h"

#include <utility>

#include "text/page/IPrintDataHolder.h"
#include "text/page/PageSettings.h"
#include "text/page/PaperSizes.h"
#include "text/page/XPrinterSystem.h"

namespace ywx {

namespace {

XPrinterSystem* PrintersFor(const std::optional<CPrinterSettings>& settings)
{
    // Null without settings, so callers that test this pointer may dereference the settings after
    // it.
    return settings ? GetPrinterSystem() : nullptr;
}

// The device's metrics, refused when they could not give inches (a resolution of 0 would).
bool ReadMetrics(const CPrinterSettings& settings, SPrinterDeviceMetrics& metrics)
{
    XPrinterSystem* printers = GetPrinterSystem();
    return printers && printers->GetDeviceMetrics(settings, metrics) && metrics.dotsPerInchX > 0 &&
           metrics.dotsPerInchY > 0;
}

}  // namespace

void CPrintDataCopy::LoadFromApp()
{
    IPrintDataHolder* holder = GetPrintDataHolder();
    const CPrinterSettings* current = holder ? holder->GetPrintData() : nullptr;
    // The old settings are dropped first, so without an application printer this object ends up
    // with none instead of keeping an earlier one.
    m_settings.reset();
    if (current) {
        m_settings = *current;
    }
    m_fromApp = true;
}

void CPrintDataCopy::HandBack()
{
    IPrintDataHolder* holder = GetPrintDataHolder();
    // The flag alone is not enough: it is set even when the application had no printer to give.
    if (m_fromApp && holder && m_settings) {
        holder->SetPrintData(*m_settings);
    }
}

bool CPrintDataCopy::GetPaperNames(QStringList& names) const
{
    XPrinterSystem* printers = PrintersFor(m_settings);
    return printers && printers->GetPaperNames(m_settings->printerName, names);
}

bool CPrintDataCopy::GetPaperCodes(std::vector<int16_t>& codes) const
{
    XPrinterSystem* printers = PrintersFor(m_settings);
    return printers && printers->GetPaperCodes(m_settings->printerName, codes);
}

bool CPrintDataCopy::EditPrinterProperties(QObject* parent)
{
    XPrinterSystem* printers = PrintersFor(m_settings);
    // The dialog fills a separate record, so a cancelled or failed dialog leaves the current
    // settings as they were.
    CPrinterSettings edited;
    if (!printers || !printers->EditSettings(parent, *m_settings, edited)) {
        return false;
    }
    // The dialog changes the settings, never which printer they are for.
    edited.printerName = m_settings->printerName;
    m_settings = std::move(edited);
    HandBack();
    return true;
}

bool CPrintDataCopy::ApplyPageSetupToDevMode(const PageSettings& page)
{
    if (!m_settings) {
        return false;
    }
    CPrinterSettings& settings = *m_settings;
    // A field bit marks each value written here as set; bits already present stay, so the other
    // settings keep their meaning.
    settings.fields |= CPrinterSettings::kFieldOrientation;
    settings.orientation =
        page.landscape ? CPrinterSettings::kLandscape : CPrinterSettings::kPortrait;
    // A coded paper leaves the stored length and width alone. A custom paper needs both, with the
    // height as length and the width as width, converted from inches.
    if (page.paperCode != kPaperCustom) {
        settings.fields |= CPrinterSettings::kFieldPaperCode;
        settings.paperCode = page.paperCode;
    } else {
        settings.fields |= CPrinterSettings::kFieldPaperLength | CPrinterSettings::kFieldPaperWidth;
        settings.paperCode = kPaperCustom;
        settings.paperLength = InchesToTenthsOfMillimetre(page.paperSize.cy);
        settings.paperWidth = InchesToTenthsOfMillimetre(page.paperSize.cx);
    }
    HandBack();
    return true;
}

bool CPrintDataCopy::ApplyToDC(QPagedPaintDevice& device) const
{
    XPrinterSystem* printers = PrintersFor(m_settings);
    return printers && printers->ApplyToDevice(*m_settings, device);
}

// Takes the unprintable edges off the physical sheet. At 600 dots per inch, a width of 5100 with
// an offset of 150 and 4800 printable dots leaves 150 dots on the right: 8.5 - 0.25 - 0.25 = 8
// inches. The size is written only on success.
bool CPrintDataCopy::GetPrintableSize(CDSize& size) const
{
    SPrinterDeviceMetrics metrics;
    if (!m_settings || !ReadMetrics(*m_settings, metrics)) {
        return false;
    }
    const double dpiX = metrics.dotsPerInchX;
    const double dpiY = metrics.dotsPerInchY;
    const double left = metrics.offsetX / dpiX;
    const double top = metrics.offsetY / dpiY;
    const double right = (metrics.physicalWidth - metrics.offsetX - metrics.printableWidth) / dpiX;
    const double bottom =
        (metrics.physicalHeight - metrics.offsetY - metrics.printableHeight) / dpiY;
    size = {metrics.physicalWidth / dpiX - left - right,
            metrics.physicalHeight / dpiY - top - bottom};
    return true;
}

bool GetPrinterPageMetrics(const CPrintDataCopy& printer, PageSettings& page,
                           const PageSettings* description)
{
    // A description wins over the printer, which is then not asked at all. The page's own margins
    // are kept, but clamped to the new paper and minimum margins.
    if (description) {
        page.resolutionX = description->resolutionX;
        page.resolutionY = description->resolutionY;
        page.minimumMargins = description->minimumMargins;
        page.paperSize = description->paperSize;
        page.landscape = description->landscape;
        page.paperCode = description->paperCode;
        page.ClampMargins();
        return true;
    }
    if (printer.HasPrinter()) {
        const CPrinterSettings& settings = *printer.Settings();
        SPrinterDeviceMetrics metrics;
        if (!ReadMetrics(settings, metrics)) {
            // A printer that does not answer leaves the page untouched; the paper-code fallback
            // below is for having no printer.
            return false;
        }
        const double dpiX = metrics.dotsPerInchX;
        const double dpiY = metrics.dotsPerInchY;
        page.resolutionX = metrics.dotsPerInchX;
        page.resolutionY = metrics.dotsPerInchY;
        page.minimumMargins.left = metrics.offsetX / dpiX;
        page.minimumMargins.top = metrics.offsetY / dpiY;
        page.minimumMargins.right =
            (metrics.physicalWidth - metrics.offsetX - metrics.printableWidth) / dpiX;
        page.minimumMargins.bottom =
            (metrics.physicalHeight - metrics.offsetY - metrics.printableHeight) / dpiY;
        // The device's width and height are taken as reported, without a swap for landscape.
        page.paperSize = {metrics.physicalWidth / dpiX, metrics.physicalHeight / dpiY};
        page.landscape = settings.IsLandscape();
        page.paperCode = settings.paperCode;
        // Clamping comes last because it needs both the new minimum margins and the new paper
        // size.
        page.ClampMargins();
        return true;
    }
    // Only the paper size changes here, swapped for landscape; resolution, minimum margins and
    // margins stay as they were.
    const CDSize size = GetPaperSize(page.paperCode);
    page.paperSize = page.landscape ? CDSize{size.cy, size.cx} : size;
    return false;
}

bool CopyAppPrintData(std::optional<CPrinterSettings>& out)
{
    IPrintDataHolder* holder = GetPrintDataHolder();
    const CPrinterSettings* current = holder ? holder->GetPrintData() : nullptr;
    if (!current) {
        return false;
    }
    // Copies the record, so later changes to it do not reach the holder. On failure the caller's
    // value is left alone.
    out = *current;
    return true;
}

}  // namespace ywx
