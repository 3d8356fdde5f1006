/*
 * Asks for a job's printer, copies and pages and turns the answer into a PrintRange and
 * CPrinterSettings. Callers go through GetPrintDialog(), which gives the registered dialog or else
 * the plain one kept here. The number of copies moves from the printer into the range, and the
 * printer is left at one.
 */
#include "ui/grid/CQtPrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "layout/PrintRange.h"
#include "print/QtPrinterSystem.h"
#include "text/page/PrinterSettings.h"

namespace ywx {

namespace {

// Not owned: a registered dialog must live until another one or null is registered.
XPrintDialog* g_printDialog = nullptr;

}  // namespace

void RegisterPrintDialog(XPrintDialog* dialog)
{
    g_printDialog = dialog;
}

XPrintDialog& GetPrintDialog()
{
    static CQtPrintDialog plain;
    return g_printDialog ? *g_printDialog : plain;
}

void TakePrintRangeFromPrinter(QPrinter& printer, PrintRange& range)
{
    range.copies = std::max(printer.copyCount(), 1);
    // Collation counts from two copies up; a single copy always gives 0.
    range.collate = printer.collateCopies() && range.copies > 1 ? 1 : 0;
    range.printToFile = !printer.outputFileName().isEmpty();
    range.pageList.clear();
    const QList<QPageRanges::Range> pages = printer.pageRanges().toRangeList();
    // A page range with no pages in it counts as all pages.
    range.allPages = printer.printRange() != QPrinter::PageRange || pages.isEmpty();
    if (!range.allPages) {
        // Pages 2-4 and 7 become 2, kRangeMarker, 4, 7; a single page takes no marker.
        for (const QPageRanges::Range& stretch : pages) {
            range.pageList.push_back(stretch.from);
            if (stretch.to != stretch.from) {
                range.pageList.push_back(PrintRange::kRangeMarker);
                range.pageList.push_back(stretch.to);
            }
        }
    }
    // Must follow the reading of copyCount() above, or the user's number would be lost.
    printer.setCopyCount(1);
}

XPrintDialog::EAnswer CQtPrintDialog::Ask(QWidget* parent, PrintRange& range,
                                          CPrinterSettings& settings, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // Offers the copies of the range passed in, at least one; a cancel leaves that range and the
    // settings as they were.
    printer.setCopyCount(std::max(range.copies, 1));
    if (dialog.exec() != QDialog::Accepted) {
        return kCancelled;
    }
    settings = SettingsOfPrinter(printer, settings);
    if (!printer.printerName().isEmpty()) {
        settings.printerName = printer.printerName();
    }
    TakePrintRangeFromPrinter(printer, range);
    // The copies are now held by the range alone.
    settings.copies = 1;
    return kPrint;
}

}  // namespace ywx
