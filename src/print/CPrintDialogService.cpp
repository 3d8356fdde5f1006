/*
 * Runs the print dialog modally on copies of the caller's range and printer settings and turns its
 * outcome into one of three answers: cancelled, settings changed or print. The caller's range is
 * written only for print, the settings also after a mere change of printer.
 */
#include "print/CPrintDialogService.h"

#include <QPrinter>

#include "layout/PrintRange.h"
#include "print/CPrintDlgEx.h"
#include "text/page/PrinterSettings.h"
#include "ui/grid/GridPrinting.h"

namespace ywx {

XPrintDialog::EAnswer CPrintDialogService::Ask(QWidget* parent, PrintRange& range,
                                               CPrinterSettings& settings, QPrinter& printer)
{
    return AskFor(parent, range, settings, printer, SPrintDialogRequest{});
}

XPrintDialog::EAnswer CPrintDialogService::AskFor(QWidget* parent, PrintRange& range,
                                                  CPrinterSettings& settings, QPrinter& printer,
                                                  const SPrintDialogRequest& request)
{
    CPrintDlgEx dialog(range, request.simple, request.selectionAllowed, false, parent);
    dialog.SetPrinterSettings(settings);
    dialog.SetPageHints(request.pageHints);
    if (dialog.exec() != QDialog::Accepted) {
        return kCancelled;
    }
    if (dialog.IsClosedAfterChange()) {
        // Only the printer changed: its settings are kept, the range is not touched.
        settings = dialog.GetPrinterSettings();
        return kSettingsChanged;
    }
    // The range must be fetched before the settings: GetPrintRange also sets the copy count in the
    // dialog's settings to 1, and the next line copies them.
    range = dialog.GetPrintRange();
    settings = dialog.GetPrinterSettings();
    SetUpPrinterForJob(settings, printer);
    printer.setCopyCount(1);
    return kPrint;
}

}  // namespace ywx
