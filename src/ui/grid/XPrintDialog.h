#pragma once

#include <cstdint>

class QPrinter;
class QWidget;

namespace ywx {

struct CPrinterSettings;
struct PrintRange;

// What a print command tells the print dialog beyond the range: whether it offers the choice of
// what to print (a selection among it) and the hints on when a page list makes sense.
struct SPrintDialogRequest {
    bool simple = true;
    bool selectionAllowed = true;
    uint8_t pageHints = 0;
};

// The print dialog as the print commands ask it: the printer, the copies and the pages of a job.
// The program's own dialog registers itself; until then a plain form over Qt's dialog answers.
class XPrintDialog {
public:
    enum EAnswer {
        kCancelled,
        kPrint,
        // The user only changed the printer's settings: nothing is printed.
        kSettingsChanged,
    };

    virtual ~XPrintDialog() = default;

    // Asks over the range and the printer's settings. On any answer but kCancelled the range
    // and the settings hold the user's choices and the printer is set up for the job, told one
    // copy: the job makes the copies itself.
    virtual EAnswer Ask(QWidget* parent, PrintRange& range, CPrinterSettings& settings,
                        QPrinter& printer) = 0;
    // The same with the command's request; a dialog without a print-what choice asks as Ask.
    virtual EAnswer AskFor(QWidget* parent, PrintRange& range, CPrinterSettings& settings,
                           QPrinter& printer, const SPrintDialogRequest& /*request*/)
    {
        return Ask(parent, range, settings, printer);
    }
};

// Null brings the plain form back.
void RegisterPrintDialog(XPrintDialog* dialog);
XPrintDialog& GetPrintDialog();

}  // namespace ywx
