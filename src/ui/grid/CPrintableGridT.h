#pragma once

#include "ui/grid/GridPrinting.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace ywx {

// A grid view that prints: it holds its printer and the print dialog's choices, and prints or
// previews the pages that the grid above it prepares. Plain and tree grids share it.
template <class TBase>
class CPrintableGridT : public TBase, public XPrintableGrid {
public:
    using TBase::TBase;

    // The printer the grid prints on; false when the machine has none. Serves page set-up too.
    bool OnQueryPrinterSetup(CPrinterSettings& out) { return QueryPrinterSetup(m_printState, out); }
    // Replaces the held printer (page set-up).
    void SetPrinterSettings(const CPrinterSettings& settings) { m_printState.settings = settings; }

    // Prints straight away; false when nothing was printed.
    bool DoPrint() { return PrintGridPages(*this); }
    // Opens the print preview; null when there is nothing to show.
    QPrintPreviewDialog* DoPrintPreview() { return PreviewGridPages(*this); }
    // Sends the prepared pages to the printer, asking the print dialog first when told to.
    bool SendPagesToPrinter(QPrinter& printer, bool withDialog)
    {
        return RunGridPrintJob(*this, printer, withDialog);
    }

    QWidget* PrintWindow() override { return this; }
    CGridPrintState& PrintState() override { return m_printState; }
    const CGridPrintState& PrintState() const { return m_printState; }

private:
    CGridPrintState m_printState;
};

}  // namespace ywx
