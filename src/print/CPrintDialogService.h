#pragma once

#include "ui/grid/XPrintDialog.h"

namespace ywx {

// The print commands' dialog: the program's own print dialog answering for the print layer.
class CPrintDialogService final : public XPrintDialog {
public:
    EAnswer Ask(QWidget* parent, PrintRange& range, CPrinterSettings& settings,
                QPrinter& printer) override;
    EAnswer AskFor(QWidget* parent, PrintRange& range, CPrinterSettings& settings,
                   QPrinter& printer, const SPrintDialogRequest& request) override;
};

}  // namespace ywx
