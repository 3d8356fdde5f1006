#pragma once

#include "ui/grid/XPrintDialog.h"

namespace ywx {

// The print dialog in its plain form: Qt's own dialog for the printer, the copies, collation
// and the pages.
class CQtPrintDialog final : public XPrintDialog {
public:
    EAnswer Ask(QWidget* parent, PrintRange& range, CPrinterSettings& settings,
                QPrinter& printer) override;
};

// The range's copies, collation, pages and output as the printer was left by a print dialog;
// the printer is then told one copy.
void TakePrintRangeFromPrinter(QPrinter& printer, PrintRange& range);

}  // namespace ywx
