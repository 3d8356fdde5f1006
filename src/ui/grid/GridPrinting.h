#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "layout/PrintRange.h"
#include "text/page/PrinterSettings.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace ywx {

// What a printable grid keeps between jobs: the printer it prints on (fetched on the first
// set-up query, then kept until a print dialog replaces it), the last choices of the print
// dialog and its options.
struct CGridPrintState {
    enum EOption : uint32_t {
        kDialogWhenPrinting = 0x10,  // printing directly asks the print dialog first
        kDialogFromPreview = 0x20,   // so does printing from the preview
        kBusy = 0x40,                // a job is running
    };

    std::optional<CPrinterSettings> settings;
    PrintRange range;
    uint32_t options = 0;
};

// What printing needs of a grid: its window, its page preparation and drawing, and its state.
class XPrintableGrid {
public:
    virtual ~XPrintableGrid() = default;

    virtual QWidget* PrintWindow() = 0;
    // True when the grid has something to print.
    virtual bool IsPrintable() const = 0;
    // Cuts the grid into pages for the device; false when it cannot be printed on it.
    virtual bool PreparePrintPages(const QPaintDevice& device, bool preview) = 0;
    virtual int PreparedPageCount() const = 0;
    // Draws a prepared page (from 0) at the top left of the painter's device.
    virtual void DrawPreparedPage(QPainter& painter, int page) = 0;
    virtual CGridPrintState& PrintState() = 0;
};

// The printer a grid prints on: the held one, else the default printer, which is then held.
// False when there is no printer at all.
bool QueryPrinterSetup(CGridPrintState& state, CPrinterSettings& out);
// Sets a printer up for a job with the settings, through the machine's printers.
void SetUpPrinterForJob(const CPrinterSettings& settings, QPrinter& printer);
// Prints the grid straight away on the held printer (asking the print dialog first when the
// grid's options say so). False when nothing was printed.
bool PrintGridPages(XPrintableGrid& grid);
// Shows the grid's pages in a print preview window, which deletes itself when closed; null
// when the grid cannot be previewed.
QPrintPreviewDialog* PreviewGridPages(XPrintableGrid& grid);
// The job: the pages the range selects, its copies, with the progress dialog and Cancel. The
// pages must be prepared; with the dialog they are prepared again for the printer it chose.
// True when every page went to the printer.
bool RunGridPrintJob(XPrintableGrid& grid, QPrinter& printer, bool withDialog);

// Messages of print jobs go to the handler instead of a message box when one is set (tests).
void SetPrintJobMessageHandler(std::function<void(const QString&)> handler);

}  // namespace ywx
