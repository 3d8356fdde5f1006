/*
 * Bridges the program's printer settings and Qt's print classes in both directions. A printer name
 * is first resolved to a QPrinterInfo; the queries then read its paper sizes and defaults, while
 * EditSettings and GetDeviceMetrics build a QPrinter from it and load the settings through
 * ApplyToDevice. The free functions translate between paper codes, page sizes, settings and device
 * dots, and hold no state. Queries that fail for lack of a printer leave their output untouched,
 * except GetDefaultPrinter, which empties the name. StartPrinting has to run before the rest of
 * the program can find these objects through their registers.
 */
#include "print/QtPrinterSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "print/CPrintDialogService.h"
#include "text/page/PaperSizes.h"

namespace ywx {

namespace {

// Paper names are at most 64 characters with their terminator.
constexpr qsizetype kLongestPaperName = 63;
// Qt and the paper table agree on a paper within this many millimetres.
constexpr double kSameSizeMillimetres = 1.0;
constexpr double kTenthsPerMillimetre = 10.0;

// Rounds to the nearest dot instead of cutting off, so 8.27 inches at 600 dots per inch gives
// 4962.
int32_t Dots(double inches, int dotsPerInch)
{
    return static_cast<int32_t>(std::lround(inches * dotsPerInch));
}

// Qt reaches the print system through the platform's plugin, which only a GUI application
// loads; without one the machine reads as having no printers.
bool CanReachPrinters()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Gives a null info for an empty name or without a GUI application, so callers need only the one
// isNull test before they use the printer.
QPrinterInfo InfoOf(const QString& printerName)
{
    if (printerName.isEmpty() || !CanReachPrinters()) {
        return {};
    }
    return QPrinterInfo::printerInfo(printerName);
}

}  // namespace

// The table gives inches. Qt's own page size is preferred because it carries the paper's identity,
// but only when both sides agree with the table after conversion: 8.5 x 11 inches become 215.9 x
// 279.4 mm, and each side may differ by 1 mm.
QPageSize PageSizeOfPaperCode(int32_t paperCode)
{
    const CDSize table = GetPaperSize(paperCode);
    const QSizeF tableSize(table.cx, table.cy);
    const QPageSize::PageSizeId id = QPageSize::id(paperCode);
    // Qt answers Custom for a code it does not know, which leaves only the table's measurements to
    // go by.
    if (id != QPageSize::Custom) {
        const QPageSize qtSize(id);
        const QSizeF mm = qtSize.size(QPageSize::Millimeter);
        const QSizeF tableMm = tableSize * 25.4;
        if (std::abs(mm.width() - tableMm.width()) <= kSameSizeMillimetres &&
            std::abs(mm.height() - tableMm.height()) <= kSameSizeMillimetres) {
            return qtSize;
        }
    }
    return QPageSize(tableSize, QPageSize::Inch);
}

// A Windows code counts only in 1..255. Everything else is numbered by list position, so the size
// at index 3 becomes 259.
int16_t PaperCodeOfPageSize(const QPageSize& size, int index)
{
    const int code = size.windowsId();
    if (code > 0 && code < CQtPrinterSystem::kFirstUnnamedPaper) {
        return static_cast<int16_t>(code);
    }
    // The clamp keeps the sum at 32256 or less, which fits the 16-bit code.
    return static_cast<int16_t>(CQtPrinterSystem::kFirstUnnamedPaper + std::clamp(index, 0, 32000));
}

// A named paper code wins over measurements. The measurements need both sides above zero and are
// tenths of a millimetre, so 2100 by 2970 gives 210 x 297 mm. With neither, the result is an
// invalid page size, which ApplyToDevice takes as no request.
QPageSize PageSizeOfSettings(const CPrinterSettings& settings)
{
    if ((settings.fields & CPrinterSettings::kFieldPaperCode) &&
        settings.paperCode != kPaperCustom) {
        return PageSizeOfPaperCode(settings.paperCode);
    }
    if (settings.paperWidth > 0 && settings.paperLength > 0) {
        return QPageSize(QSizeF(settings.paperWidth / kTenthsPerMillimetre,
                                settings.paperLength / kTenthsPerMillimetre),
                         QPageSize::Millimeter);
    }
    return {};
}

CPrinterSettings SettingsOfPrinter(const QPrinter& printer, const CPrinterSettings& base)
{
    // Starting from the base carries over the printer name and whatever else is not read back from
    // the printer below.
    CPrinterSettings settings = base;
    const QPageLayout layout = printer.pageLayout();
    settings.fields |= CPrinterSettings::kFieldOrientation | CPrinterSettings::kFieldCopies |
                       CPrinterSettings::kFieldCollate;
    settings.orientation = layout.orientation() == QPageLayout::Landscape
                               ? CPrinterSettings::kLandscape
                               : CPrinterSettings::kPortrait;
    // The count is stored in 16 bits, so it is held within 1..32767 before the cast.
    settings.copies = static_cast<int16_t>(std::clamp(printer.copyCount(), 1, 32767));
    settings.collate = printer.collateCopies();
    // There is no list index here to build a code from 256 upwards, so a size without a Windows
    // code is kept by its measurements.
    const int code = layout.pageSize().windowsId();
    if (code > 0) {
        settings.fields |= CPrinterSettings::kFieldPaperCode;
        // Code and measurements exclude each other: each branch clears the flags of the other, or
        // a reader could find a stale paper left from the base.
        settings.fields &=
            ~(CPrinterSettings::kFieldPaperLength | CPrinterSettings::kFieldPaperWidth);
        settings.paperCode = static_cast<int16_t>(code);
    } else {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        settings.fields &= ~CPrinterSettings::kFieldPaperCode;
        settings.fields |= CPrinterSettings::kFieldPaperLength | CPrinterSettings::kFieldPaperWidth;
        settings.paperCode = kPaperCustom;
        // The conversion takes inches, hence the division by 25.4 first.
        settings.paperLength = InchesToTenthsOfMillimetre(mm.height() / 25.4);
        settings.paperWidth = InchesToTenthsOfMillimetre(mm.width() / 25.4);
    }
    return settings;
}

// With 8.5 inches of width, 0.25 inch minimum margins and 600 dots per inch, the sheet is 5100
// dots wide, the offset 150 and the printable width 5100 - 150 - 150 = 4800.
SPrinterDeviceMetrics MetricsOfLayout(const QPageLayout& layout, int dotsPerInch)
{
    QPageLayout inches = layout;
    // minimumMargins answers in the layout's own units, so the copy is switched to inches before
    // the margins are read.
    inches.setUnits(QPageLayout::Inch);
    const QRectF sheet = inches.fullRect(QPageLayout::Inch);
    const QMarginsF minimum = inches.minimumMargins();
    SPrinterDeviceMetrics metrics;
    metrics.dotsPerInchX = dotsPerInch;
    metrics.dotsPerInchY = dotsPerInch;
    metrics.physicalWidth = Dots(sheet.width(), dotsPerInch);
    metrics.physicalHeight = Dots(sheet.height(), dotsPerInch);
    metrics.offsetX = Dots(minimum.left(), dotsPerInch);
    metrics.offsetY = Dots(minimum.top(), dotsPerInch);
    // Subtracting rounded dots, rather than rounding the printable size by itself, makes offset,
    // printable part and far margin add up to the sheet exactly.
    metrics.printableWidth =
        metrics.physicalWidth - metrics.offsetX - Dots(minimum.right(), dotsPerInch);
    metrics.printableHeight =
        metrics.physicalHeight - metrics.offsetY - Dots(minimum.bottom(), dotsPerInch);
    return metrics;
}

QStringList CQtPrinterSystem::ListPrinters()
{
    QStringList names;
    if (!CanReachPrinters()) {
        return names;
    }
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        names.push_back(info.printerName());
    }
    return names;
}

bool CQtPrinterSystem::GetDefaultPrinter(QString& name)
{
    const QPrinterInfo info = CanReachPrinters() ? QPrinterInfo::defaultPrinter() : QPrinterInfo();
    // The name is overwritten in either case, so a false answer comes with an empty name and not
    // with the caller's old one.
    name = info.isNull() ? QString() : info.printerName();
    return !name.isEmpty();
}

bool CQtPrinterSystem::HasDefaultPrinter()
{
    QString name;
    return GetDefaultPrinter(name);
}

// Paper is described by code if Qt knows one, else by measurements, else not at all when the
// printer reports no valid default size. The result is built aside and copied out only at the end.
bool CQtPrinterSystem::GetPrinterDefaults(const QString& printerName, CPrinterSettings& out)
{
    const QPrinterInfo info = InfoOf(printerName);
    if (info.isNull()) {
        return false;
    }
    CPrinterSettings settings;
    settings.printerName = printerName;
    settings.fields = CPrinterSettings::kFieldOrientation | CPrinterSettings::kFieldCopies;
    const QPageSize size = info.defaultPageSize();
    const int code = size.isValid() ? size.windowsId() : 0;
    if (code > 0) {
        settings.fields |= CPrinterSettings::kFieldPaperCode;
        settings.paperCode = static_cast<int16_t>(code);
    } else if (size.isValid()) {
        const QSizeF inches = size.size(QPageSize::Inch);
        settings.fields |= CPrinterSettings::kFieldPaperLength | CPrinterSettings::kFieldPaperWidth;
        settings.paperLength = InchesToTenthsOfMillimetre(inches.height());
        settings.paperWidth = InchesToTenthsOfMillimetre(inches.width());
    }
    out = settings;
    return true;
}

// Names come in the order of supportedPageSizes, the same list GetPaperCodes walks, so entry i of
// one belongs to entry i of the other. Skipping an entry in either would break that pairing.
bool CQtPrinterSystem::GetPaperNames(const QString& printerName, QStringList& names)
{
    const QPrinterInfo info = InfoOf(printerName);
    if (info.isNull()) {
        return false;
    }
    names.clear();
    for (const QPageSize& size : info.supportedPageSizes()) {
        names.push_back(size.name().left(kLongestPaperName));
    }
    return true;
}

bool CQtPrinterSystem::GetPaperCodes(const QString& printerName, std::vector<int16_t>& codes)
{
    const QPrinterInfo info = InfoOf(printerName);
    if (info.isNull()) {
        return false;
    }
    codes.clear();
    const QList<QPageSize> sizes = info.supportedPageSizes();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // The position is passed on because a size without a usable Windows code is numbered by
        // it: at i = 2 it gets 258.
        codes.push_back(PaperCodeOfPageSize(sizes[i], static_cast<int>(i)));
    }
    return true;
}

// Writes out only when the user confirms. A missing printer, a missing widget application and a
// cancel all answer false.
bool CQtPrinterSystem::EditSettings(QObject* parent, const CPrinterSettings& settings,
                                    CPrinterSettings& out)
{
    // The dialog needs a widget application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const QPrinterInfo info = InfoOf(settings.printerName);
    if (info.isNull()) {
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // The result is not needed: a page the printer refuses does not keep the dialog from opening,
    // where the user can choose another.
    ApplyToDevice(settings, printer);
    // A parent that is not a widget casts to null, and the dialog then opens without one.
    QPageSetupDialog dialog(&printer, qobject_cast<QWidget*>(parent));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    out = SettingsOfPrinter(printer, settings);
    return true;
}

// Unlike EditSettings, this fails when the device refuses the page or orientation, because the
// metrics would then describe a different page from the one asked for.
bool CQtPrinterSystem::GetDeviceMetrics(const CPrinterSettings& settings,
                                        SPrinterDeviceMetrics& out)
{
    const QPrinterInfo info = InfoOf(settings.printerName);
    if (info.isNull()) {
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid() || !ApplyToDevice(settings, printer)) {
        return false;
    }
    const int dotsPerInch = printer.resolution();
    if (dotsPerInch <= 0) {
        return false;
    }
    out = MetricsOfLayout(printer.pageLayout(), dotsPerInch);
    return true;
}

// Page size and orientation go to every paged device; printer name, copies and collation exist
// only on a QPrinter. Fields whose flag is not set keep the device's own value.
bool CQtPrinterSystem::ApplyToDevice(const CPrinterSettings& settings, QPagedPaintDevice& device)
{
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        if (!settings.printerName.isEmpty()) {
            // The name goes first, so that the page size and orientation below are applied to the
            // printer that will do the job.
            printer->setPrinterName(settings.printerName);
        }
        if (settings.fields & CPrinterSettings::kFieldCopies) {
            printer->setCopyCount(std::max<int>(settings.copies, 1));
        }
        if (settings.fields & CPrinterSettings::kFieldCollate) {
            printer->setCollateCopies(settings.collate);
        }
    }
    const QPageSize size = PageSizeOfSettings(settings);
    // An invalid size means that no paper was asked for and counts as success.
    bool ok = !size.isValid() || device.setPageSize(size);
    if (settings.fields & CPrinterSettings::kFieldOrientation) {
        // The call stands before the test of ok so that the orientation is still set when the page
        // size was refused.
        ok = device.setPageOrientation(settings.IsLandscape() ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait) &&
             ok;
    }
    return ok;
}

void StartPrinting()
{
    // Static, because the registers receive bare addresses and the objects must outlive this call.
    // One object serves both as printer system and as system information probe.
    static CQtPrinterSystem printers;
    RegisterPrinterSystem(&printers);
    SetSysInfoProbe(&printers);
    static CPrintDialogService dialog;
    RegisterPrintDialog(&dialog);
}

}  // namespace ywx
