/*
 * Prints a grid on paper or to a file, or shows its pages in a preview. Both ways take the held
 * printer settings, apply them to a QPrinter and have the grid cut its pages for that device
 * before any page is drawn. A direct print then goes to RunGridPrintJob(), which may ask the print
 * dialog and cuts the pages again if it does. The grid's CGridPrintState carries the settings, the
 * range and the busy bit between these steps.
 */
#include "ui/grid/GridPrinting.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "print/PrintMessages.h"
#include "text/page/XPrinterSystem.h"
#include "ui/grid/CQVPrintingDialog.h"
#include "ui/grid/XPrintDialog.h"

namespace ywx {

namespace {

const char* const kCouldNotStart = "Could not start print job.";
const char* const kPortText = "on %1";
const char* const kPageText = "Page %1";

std::function<void(const QString&)>& MessageHandler()
{
    // Built on first use, so a handler can be set even while other globals are still being
    // constructed.
    static std::function<void(const QString&)> handler;
    return handler;
}

void ReportJobError(QWidget* parent, const QString& text)
{
    if (MessageHandler()) {
        MessageHandler()(text);
        return;
    }
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), text);
}

QString DocumentName(QWidget& window)
{
    const QString own = window.windowTitle();
    return own.isEmpty() ? window.window()->windowTitle() : own;
}

// CUPS printers have no port: a job to a file shows the file, else where the printer stands.
QString PortName(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty()) {
        return printer.outputFileName();
    }
    // Without a name there is nothing to look up, and the port line reads just "on ".
    if (printer.printerName().isEmpty()) {
        return {};
    }
    return QPrinterInfo::printerInfo(printer.printerName()).location();
}

// Holds the busy option and the disabled main window for the length of a job. The grid may go
// while the job lets the user interface run: then nothing of it is touched.
class CJobScope {
public:
    CJobScope(CGridPrintState& state, QWidget* grid, QWidget* main)
        : m_state(state), m_grid(grid), m_main(main)
    {
        m_state.options |= CGridPrintState::kBusy;
        // Remembered so that a main window which was already disabled stays so after the job.
        m_wasEnabled = m_main && m_main->isEnabled();
        if (m_main) {
            m_main->setEnabled(false);
        }
    }
    ~CJobScope()
    {
        if (m_main && m_wasEnabled) {
            m_main->setEnabled(true);
        }
        // The state is reached through the grid, so m_state may be touched only while the grid's
        // window lives.
        if (m_grid) {
            m_state.options &= ~static_cast<uint32_t>(CGridPrintState::kBusy);
        }
    }
    CJobScope(const CJobScope&) = delete;
    CJobScope& operator=(const CJobScope&) = delete;

private:
    CGridPrintState& m_state;
    QPointer<QWidget> m_grid;
    QPointer<QWidget> m_main;
    bool m_wasEnabled = false;
};

}  // namespace

void SetPrintJobMessageHandler(std::function<void(const QString&)> handler)
{
    MessageHandler() = std::move(handler);
}

bool QueryPrinterSetup(CGridPrintState& state, CPrinterSettings& out)
{
    if (!state.settings) {
        XPrinterSystem* printers = GetPrinterSystem();
        QString name;
        CPrinterSettings defaults;
        // On failure nothing is stored, so the next call asks for the default printer again.
        if (!printers || !printers->GetDefaultPrinter(name) ||
            !printers->GetPrinterDefaults(name, defaults)) {
            return false;
        }
        // RunGridPrintJob() falls back on this name when the QPrinter has none.
        if (defaults.printerName.isEmpty()) {
            defaults.printerName = name;
        }
        state.settings = defaults;
    }
    out = *state.settings;
    return true;
}

void SetUpPrinterForJob(const CPrinterSettings& settings, QPrinter& printer)
{
    if (XPrinterSystem* printers = GetPrinterSystem()) {
        printers->ApplyToDevice(settings, printer);
    }
    // The job makes the copies itself.
    printer.setCopyCount(1);
}

bool PrintGridPages(XPrintableGrid& grid)
{
    CGridPrintState& state = grid.PrintState();
    CPrinterSettings settings;
    // The order matters: a busy or empty grid is refused before the query, which may store a
    // default printer in the state.
    if ((state.options & CGridPrintState::kBusy) || !grid.IsPrintable() ||
        !QueryPrinterSetup(state, settings)) {
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinterForJob(settings, printer);
    // Without the dialog RunGridPrintJob() draws these pages as they are, so they must be cut for
    // this printer here.
    if (!grid.PreparePrintPages(printer, false)) {
        return false;
    }
    return RunGridPrintJob(grid, printer,
                           (state.options & CGridPrintState::kDialogWhenPrinting) != 0);
}

QPrintPreviewDialog* PreviewGridPages(XPrintableGrid& grid)
{
    CGridPrintState& state = grid.PrintState();
    CPrinterSettings settings;
    QWidget* window = grid.PrintWindow();
    if (!window || !grid.IsPrintable() || !QueryPrinterSetup(state, settings)) {
        return nullptr;
    }
    auto* preview = new QPrintPreviewDialog(window->window());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    SetUpPrinterForJob(settings, *preview->printer());
    // Tried once before showing, so that a grid which cannot be cut opens no window;
    // paintRequested cuts the pages again.
    if (!grid.PreparePrintPages(*preview->printer(), true)) {
        delete preview;
        return nullptr;
    }
    // The preview outlives this call and the grid may go first. The lambda tests this pointer
    // before it uses the bare source pointer.
    QPointer<QWidget> alive(window);
    XPrintableGrid* source = &grid;
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [alive, source](QPrinter* printer) {
                         // The pages follow the paper the preview shows at the time.
                         if (!alive || !source->PreparePrintPages(*printer, true)) {
                             return;
                         }
                         QPainter painter(printer);
                         const int pages = source->PreparedPageCount();
                         for (int page = 0; page < pages; ++page) {
                             // The painter starts on a fresh page, so three pages need two calls
                             // of newPage().
                             if (page > 0 && !printer->newPage()) {
                                 return;
                             }
                             source->DrawPreparedPage(painter, page);
                         }
                     });
    // Returns at once; the pages are drawn later, when the preview asks for them.
    preview->open();
    return preview;
}

bool RunGridPrintJob(XPrintableGrid& grid, QPrinter& printer, bool withDialog)
{
    CGridPrintState& state = grid.PrintState();
    // The dialog and the progress window let events run, which may destroy the grid's window, so
    // this is tested again after each of them.
    QPointer<QWidget> window(grid.PrintWindow());
    if (!window || (state.options & CGridPrintState::kBusy)) {
        return false;
    }
    QWidget* main = window->window();
    const QString document = DocumentName(*window);
    if (withDialog) {
        // The dialog works on copies of the settings and the range, so a cancel leaves the grid's
        // state unchanged.
        CPrinterSettings settings = state.settings.value_or(CPrinterSettings{});
        PrintRange range = state.range;
        const XPrintDialog::EAnswer answer = GetPrintDialog().Ask(main, range, settings, printer);
        // The window is tested before the state is written, because the state may have gone with
        // the grid.
        if (answer == XPrintDialog::kCancelled || !window) {
            return false;
        }
        state.range = range;
        state.settings = settings;
        // The new settings are already stored above, so the next job uses them.
        if (answer == XPrintDialog::kSettingsChanged) {
            return false;
        }
        // A print to file the dialog did not set up yet: the PDF a printer would receive.
        if (range.printToFile && printer.outputFileName().isEmpty()) {
            QString path;
            if (!AskPrintFileName(main, path)) {
                return false;
            }
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
        }
        // Pages cut for another paper would print cut wrongly.
        if (!grid.PreparePrintPages(printer, false)) {
            return false;
        }
    }
    const int pageCount = grid.PreparedPageCount();
    if (pageCount < 1) {
        return false;
    }

    // A copy, so that a change to state.range while events run cannot alter the job under way.
    const PrintRange range = state.range;
    const int copies = std::max(range.copies, 1);
    // Positions count the selected pages from 1: a range of pages 2 to 4 has three, and position 1
    // is page 2.
    const int positions = range.CountPages(pageCount);
    if (positions < 1) {
        return false;
    }

    // From here each return gives back the main window and the busy bit through the destructor.
    CJobScope scope(state, window, main);
    // Owned by the main window too: a pointer that notices when that goes first.
    QPointer<CQVPrintingDialog> progress = new CQVPrintingDialog(main);
    QString printerName = printer.printerName();
    if (printerName.isEmpty() && state.settings) {
        printerName = state.settings->printerName;
    }
    progress->SetItemText(CQVPrintingDialog::kItemDocument, document);
    progress->SetItemText(CQVPrintingDialog::kItemPrinter, printerName);
    progress->SetItemText(CQVPrintingDialog::kItemPort,
                          QString::fromLatin1(kPortText).arg(PortName(printer)));
    progress->show();
    // The main window is disabled; its progress dialog stays usable.
    progress->setEnabled(true);

    QPainter painter;
    if (!painter.begin(&printer)) {
        // Removed first, so the progress window does not stand beside the error message.
        delete progress;
        ReportJobError(main, QString::fromLatin1(kCouldNotStart));
        return false;
    }

    bool failed = false;
    bool first = true;
    // Runs the whole selection once per copy: two copies of three pages send six. A failure ends
    // both loops, the inner by break and this one by its condition.
    for (int copy = 0; copy < copies && !failed; ++copy) {
        for (int position = 1; position <= positions; ++position) {
            const int page = range.GetPageAt(pageCount, position);
            if (page < 1 || page > pageCount) {
                // A skipped position leaves first alone and so ejects no blank sheet.
                continue;
            }
            if (IsPrintAborted() || !window) {
                failed = true;
                break;
            }
            if (progress) {
                progress->SetItemText(CQVPrintingDialog::kItemPage,
                                      QString::fromLatin1(kPageText).arg(page));
            }
            // Called between pages and also between copies, but not before the very first page:
            // six pages take five calls.
            if (!first && !printer.newPage()) {
                failed = true;
                break;
            }
            first = false;
            // Ranges count pages from 1 and the grid from 0, so page 4 is drawn as 3.
            grid.DrawPreparedPage(painter, page - 1);
            // Lets a waiting Cancel click run. The grid may be gone afterwards, so the window is
            // tested before anything more is drawn. A cancel after the last page still fails the
            // job.
            if (!PrintAbortProc() || !window) {
                failed = true;
                break;
            }
        }
    }
    if (failed) {
        // Must come before painter.end(), which would finish the job and hand its pages over as
        // complete.
        printer.abort();
    }
    painter.end();
    // Null if the main window has already taken the dialog with it, and then nothing is deleted.
    delete progress;
    return !failed;
}

}  // namespace ywx
