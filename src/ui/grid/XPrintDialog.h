#pragma once

class QPrinter;
class QWidget;

namespace ywx {

struct CPrinterSettings;
struct PrintRange;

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
};

// Null brings the plain form back.
void RegisterPrintDialog(XPrintDialog* dialog);
XPrintDialog& GetPrintDialog();

}  // namespace ywx
