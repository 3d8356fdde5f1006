/*
 * Prints charts, shows their preview and starts searches for a view. Printing and preview share
 * one path: print charts are built from sub-chart entries, evened out to a common page size, and
 * numbered as one run of pages across the print element list, which OnPrint draws page by page. A
 * normal print builds its elements in a separate job view, while the preview parks the view's own
 * elements and puts them back at its end. The print ranges are shared by all views. The page set
 * by SetCurrentPage counts from 0, while page orders and OnPrint count from 1.
 */
#include "app/CQVExtView.h"

#include "find/FindHolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/CQVPrintPreview.h"
#include "app/CSelection.h"
#include "core/CProject.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "definitions/ProjectSetUp.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "layout/CLayoutInfo.h"
#include "layout/LayoutOptions.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "print/CCalloutDlg.h"
#include "print/CPrintDlgEx.h"
#include "print/LinkedDocuments.h"
#include "scene/CPrintPage.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPrintJob.h"
#include "scene/ElementKind.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/PageSettings.h"
#include "ui/grid/CQVPrintingDialog.h"
#include "ui/grid/GridPrinting.h"
#include "ui/grid/XPrintDialog.h"
#include "util/StringTable.h"
#include "util/ui/FileDialogRunner.h"

namespace ywx {

namespace {

// Texts of the string table.
constexpr int kStrPageNumber = 61507;
constexpr int kStrPrintToFileExtension = 61509;
constexpr int kStrPrintToFileName = 61510;
constexpr int kStrPrintToFileFilter = 61511;
constexpr int kStrPrintToFileTitle = 61512;
constexpr int kStrCouldNotStartJob = 61702;
constexpr int kStrCommandFailed = 61705;
constexpr int kStrPreviewSuffix = 12819;
// Layouts a chart gets at most to reach the common page size.
constexpr int kMatchPasses = 8;

// The handler and the file name runner live in function statics, so one setting serves all views.
// Being built on first use, they do not depend on the order in which static objects are
// initialized.
CQVExtView::MessageHandler& Handler()
{
    static CQVExtView::MessageHandler handler;
    return handler;
}

CQVExtView::FileNameRunner& FileRunner()
{
    static CQVExtView::FileNameRunner runner;
    return runner;
}

// The job whose page a chart draws: its page numbers come from the printing view.
class CViewPrintJob final : public ChartPrintJob {
public:
    explicit CViewPrintJob(CQVExtView& view) : m_view(view) {}

    int GetCurrentPageIndex() const override { return m_view.GetCurrentPage(); }
    int GetTotalPageCount() const override { return m_view.GetTotalPageCount(); }
    int GetElementCount() const override
    {
        return static_cast<int>(m_view.GetPrintElements().GetCount());
    }
    int GetPageInElement() const override { return m_view.GetPageInElement(); }
    int GetChartStartPage(int64_t chartKey, bool flag) const override
    {
        // Adds up the pages of the elements in front of the first one that shows the chart. With
        // elements of 2 and 3 pages ahead of it, the chart starts on page 6. If no element shows
        // the chart, the result is one past the last page.
        int page = 1;
        for (CQVPrintElem* element : m_view.GetPrintElements()) {
            if (element->GetKind() == ekChart) {
                XChart* model = static_cast<CQVChart*>(element)->GetModelChart();
                if (model != nullptr && model->GetStorageKey() == chartKey) {
                    break;
                }
            }
            page += element->GetPageCount(flag);
        }
        return page;
    }
    int GetFirstPageOfKind(int kind, bool flag) const override
    {
        return m_view.GetFirstPageOfKind(kind, flag);
    }

private:
    CQVExtView& m_view;
};

// The chart and root position a sub-chart entry is shown with: the whole chart for the chart's
// first shown entry, else the entry's branch.
XChart* ChartOfEntry(XChSubChart* entry, XPtr<XChart>& holder, XChPosition*& root)
{
    // The root stays null for the whole chart. The holder keeps the returned chart referenced, so
    // the caller must let it live as long as it uses the pointer.
    root = nullptr;
    if (entry == nullptr || !entry->GetChart(&holder) || !holder) {
        return nullptr;
    }
    XPtr<XChSubChart> first;
    if (!holder->GetFirstShownSubChart(first) || first.Get() != entry) {
        root = entry->GetRootPosition();
    }
    return holder.Get();
}

std::vector<XChSubChart*> EntriesOf(XChart* chart, std::vector<XPtr<XObj>>& keep)
{
    std::vector<XChSubChart*> entries;
    XPtr<XIterator> items;
    if (chart == nullptr || !chart->GetSubCharts(items)) {
        return entries;
    }
    // The entries are returned as plain pointers. The references in keep hold them alive, so keep
    // must outlive the returned list.
    keep = ItemsOf(items.Get());
    for (const XPtr<XObj>& item : keep) {
        if (auto* entry = dynamic_cast<XChSubChart*>(item.Get())) {
            entries.push_back(entry);
        }
    }
    return entries;
}

CQVChart* AsChart(CQVPrintElem* element)
{
    // The kind is tested before the static_cast, because the print list can hold elements other
    // than charts.
    return element != nullptr && element->GetKind() == ekChart ? static_cast<CQVChart*>(element)
                                                               : nullptr;
}

CQVChart* MakePrintChart(XChart* chart, XChPosition* root, int scope)
{
    if (chart == nullptr) {
        return nullptr;
    }
    CQVChartAttr attr;
    // The print scope and its negation travel with the chart; the page pass shows no guides.
    attr.option1 = scope != 0;
    attr.option2 = scope == 0;
    // The caller takes over the new chart, in practice by adding it to a print element list.
    // Rebuild follows at once, because the scene must have its elements before pages can be
    // counted or measured.
    auto* printChart = new CQVChart(chart, &attr, nullptr);
    printChart->Rebuild(root);
    return printChart;
}

// The folder of the project's file, which relative links are taken from; empty without one.
QString ChartFolder(CProject* project)
{
    QString path;
    if (project == nullptr || !project->GetFilePath(path) || path.isEmpty()) {
        return QString();
    }
    return QFileInfo(path).absolutePath();
}

// Disables the main window for the length of a job and enables it again, also on failure.
class CFrameDisabledScope {
public:
    explicit CFrameDisabledScope(QWidget* frame) : m_frame(frame)
    {
        // Only a frame that was enabled is disabled and later enabled again. A job started while
        // another one has the frame disabled therefore does not enable it too early.
        if (m_frame && m_frame->isEnabled()) {
            m_frame->setEnabled(false);
            m_disabled = true;
        }
    }
    ~CFrameDisabledScope()
    {
        if (m_frame && m_disabled) {
            m_frame->setEnabled(true);
        }
    }
    CFrameDisabledScope(const CFrameDisabledScope&) = delete;
    CFrameDisabledScope& operator=(const CFrameDisabledScope&) = delete;

private:
    // A QPointer, because the frame can be destroyed while the job runs; the destructor then has
    // nothing to enable.
    QPointer<QWidget> m_frame;
    bool m_disabled = false;
};

}  // namespace

// Turns a range into the 1-based pages to print, in output order and with copies written out. For
// three pages and two copies, collating gives 1, 2, 3, 1, 2, 3, and otherwise 1, 1, 2, 2, 3, 3. An
// empty result means there is nothing to print.
std::vector<int> PrintPageOrder(const PrintRange& range, int pageCount)
{
    std::vector<int> pages;
    if (pageCount < 1) {
        return pages;
    }
    const int last = range.allPages ? pageCount : range.CountPages(pageCount);
    // A copy count of zero or less still prints one copy.
    const int copies = std::max(range.copies, 1);
    const auto pageAt = [&](int position) {
        return range.allPages ? position : range.GetPageAt(pageCount, position);
    };
    // A range may name pages the job does not have. They are dropped here, so callers can use each
    // page to look up an element without checking it again.
    const auto usable = [&](int page) { return page >= 1 && page <= pageCount; };
    if (range.collate != 0) {
        for (int copy = 0; copy < copies; ++copy) {
            for (int position = 1; position <= last; ++position) {
                if (const int page = pageAt(position); usable(page)) {
                    pages.push_back(page);
                }
            }
        }
        return pages;
    }
    for (int position = 1; position <= last; ++position) {
        const int page = pageAt(position);
        if (!usable(page)) {
            continue;
        }
        pages.insert(pages.end(), static_cast<size_t>(copies), page);
    }
    return pages;
}

CQVExtView::CQVExtView(QWidget* parent) : CQVView(parent) {}

CQVExtView::~CQVExtView()
{
    // The shown scene goes back to the view before the base lets go of it.
    EndPreviewState();
}

void CQVExtView::SetMessageHandler(MessageHandler handler)
{
    Handler() = std::move(handler);
}

void CQVExtView::SetFileNameRunner(FileNameRunner runner)
{
    FileRunner() = std::move(runner);
}

void CQVExtView::ShowMessage(const QString& text)
{
    // The text is kept before it is shown, so GetLastPrintError has it whichever way the message
    // goes out: to the handler, to stderr in a quiet view, or to a message box.
    m_lastError = text;
    if (Handler()) {
        Handler()(text);
        return;
    }
    if (m_quiet) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    QMessageBox::warning(GetMainFrame(), QApplication::applicationDisplayName(), text);
}

QWidget* CQVExtView::GetMainFrame()
{
    if (XChartApp* app = GetChartApp()) {
        if (QWidget* main = app->GetMainAppWindow()) {
            return main;
        }
    }
    return window();
}

void CQVExtView::ReleaseElements()
{
    // The preview's charts go and the shown scene comes back before the view lets go of it.
    EndPreviewState();
    CQVView::ReleaseElements();
}

int CQVExtView::GetPersonIndexAt(CQVBox* box)
{
    return CCalloutDlg::ChooseAlsoReportsTo(this, box);
}

// ---- Print ranges ----

uint8_t CQVExtView::PageHints()
{
    // The hints tell the print dialog which choices make little difference: a project with fewer
    // than two charts, a chart with fewer than two sub-charts, and a chart already fitted to one
    // page. The charts are counted in the project's first scenario only.
    uint8_t hints = 0;
    XChart* chart = GetChartObject();
    if (CProject* project = GetChartProject()) {
        XPtr<XIterator> scenarios;
        project->GetScenarios(&scenarios);
        XPtr<XObj> first;
        XPtr<XChScenario> scenario;
        XPtr<XIterator> charts;
        if (scenarios && scenarios->Reset() && scenarios->Next(first) && first) {
            scenario = XPtr<XChScenario>::Cast(first.Get());
        }
        if (scenario) {
            scenario->GetCharts(charts);
        }
        if (charts && charts->GetCount() < 2) {
            hints |= CPrintDlgEx::kHintFewCharts;
        }
    }
    std::vector<XPtr<XObj>> keep;
    if (EntriesOf(chart, keep).size() < 2) {
        hints |= CPrintDlgEx::kHintFewSubCharts;
    }
    PageSettings page;
    const CQVChart* shown = GetChart();
    if (shown != nullptr && shown->GetPageSettings(page) && page.fitToPages &&
        page.pagesWide == 1 && page.pagesTall == 1) {
        hints |= CPrintDlgEx::kHintOnePage;
    }
    return hints;
}

PrintRange& CQVExtView::GetPrintRange(int kind)
{
    // The ranges are static, so a choice made in the print dialog is still there for the next
    // print from any view. A kind other than kRangeChartList gets the chart range.
    static std::array<PrintRange, 2> ranges;
    return ranges[kind == kRangeChartList ? 1 : 0];
}

// ---- Printing ----

bool CQVExtView::PrintChart(bool direct, QPrinter* given)
{
    // Picks the printer and then leaves the work to PrintScope. A given printer is used as it
    // comes, without a dialog; a direct print takes the stored settings; otherwise the dialog
    // asks. False covers a cancelled dialog as well as a failed job.
    m_lastError.clear();
    if (GetChart() == nullptr) {
        return false;
    }
    PrintRange& range = GetPrintRange(kRangeChart);
    // Worked out anew for each print, because the range is shared and the previous print may have
    // been for another project.
    range.linkedDocumentsAvailable = HasPrintableLinks(GetChartProject());
    IPrintDataHolder* holder = GetPrintDataHolder();
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = given;
    if (printer == nullptr) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
        const CPrinterSettings* stored = holder != nullptr ? holder->GetPrintData() : nullptr;
        if (direct) {
            // A direct print has no dialog to ask for settings, so without stored ones it cannot
            // go on.
            if (stored == nullptr) {
                return false;
            }
            SetUpPrinterForJob(*stored, *printer);
        } else {
            CPrinterSettings settings = stored != nullptr ? *stored : CPrinterSettings{};
            SPrintDialogRequest request;
            request.simple = false;
            request.selectionAllowed = GetSelection() != nullptr && !GetSelection()->IsEmpty();
            request.pageHints = PageHints();
            const XPrintDialog::EAnswer answer =
                GetPrintDialog().AskFor(GetMainFrame(), range, settings, *printer, request);
            if (answer == XPrintDialog::kCancelled) {
                return false;
            }
            if (holder != nullptr) {
                holder->SetPrintData(settings);
            }
            // The user changed the settings without asking to print. They are stored by now, and
            // the job ends without output.
            if (answer == XPrintDialog::kSettingsChanged) {
                return false;
            }
            GetMainFrame()->update();
        }
    }
    // Kept in the view as well, so that a later preview builds its charts with the scope of the
    // last print.
    m_printScope = range.printWhat;
    CPrintInfo info;
    info.printer = printer;
    info.direct = direct || given != nullptr;
    info.printLinkedDocuments =
        !info.direct && range.printLinkedDocuments && range.linkedDocumentsAvailable;
    return PrintScope(info);
}

bool CQVExtView::PrintScope(CPrintInfo& info)
{
    const PrintRange& range = GetPrintRange(kRangeChart);
    // A book built from the selection lives until the job is done.
    XPtr<CProject> book;
    // The charts to print go into a view of their own. The shown scene, its selection and its
    // current page are not touched by the job.
    CQVExtView job(nullptr);
    job.SetQuiet(m_quiet);
    job.SetDocumentName(m_documentName.isEmpty() ? GetMainFrame()->windowTitle() : m_documentName);
    job.SetPrintScope(range.printWhat);
    job.setGeometry(0, 0, 1, 1);

    std::vector<XChart*> collected;
    // Gathers the charts whose pages are to be matched, each once, so that the layouts in
    // MatchPageSizes are not repeated for a chart that was met twice.
    const auto collect = [&collected](XChart* chart) {
        if (PrintsWithSubCharts(chart) &&
            std::find(collected.begin(), collected.end(), chart) == collected.end()) {
            collected.push_back(chart);
        }
    };
    const auto addProjectCharts = [&](CProject* project) {
        if (project == nullptr) {
            return;
        }
        std::vector<XChart*> charts;
        project->ForEachChart(
            [](XChart* chart, void* context) {
                static_cast<std::vector<XChart*>*>(context)->push_back(chart);
            },
            &charts);
        for (XChart* chart : charts) {
            job.AddChartWithSubCharts(chart);
            collect(chart);
        }
    };

    CQVChart* shown = GetChart();
    XChart* chart = GetChartObject();
    switch (range.printWhat) {
        case PrintRange::kEntireProject:
            addProjectCharts(GetChartProject());
            break;
        case PrintRange::kCurrentChart:
            job.AddChartWithSubCharts(chart);
            collect(chart);
            break;
        case PrintRange::kSelection: {
            XPtr<CSelection> selection(new CSelection(this, nullptr, true));
            if (CopySelection(&book, static_cast<XSelection*>(selection.Get())) < 0 || !book) {
                // Nothing to print: the selection made no book.
                m_lastError = LoadResString(kStrCommandFailed);
                return false;
            }
            // The book's charts print as a project's do; its pages need no matching.
            addProjectCharts(book.Get());
            // An empty list makes the matching loop below skip the book's charts.
            collected.clear();
            break;
        }
        default:
            // The chart as it is shown: its branch when the view shows one.
            if (shown != nullptr) {
                job.GetPrintElements().AddTail(
                    MakePrintChart(chart, shown->GetRootModelObject(), range.printWhat));
                collect(chart);
            }
            break;
    }
    for (XChart* printed : collected) {
        // Entries that are not printed are built as extra charts, only to be measured. When one
        // branch prints alone, its page still takes the size it has among all the chart's
        // sub-charts. When the whole chart prints, its entries are in the list already and nothing
        // extra is made.
        job.AddSubChartCharts(printed);
        job.MatchPageSizes(printed);
    }
    const bool printed = job.PrintPages(info, kRangeChart);
    // An error already noted here, such as a selection that made no book, is not overwritten by
    // the job's text.
    if (!printed && m_lastError.isEmpty()) {
        m_lastError = job.GetLastPrintError();
    }
    if (printed && info.printLinkedDocuments) {
        // The documents the printed charts link to follow them, while a selection's book lives.
        std::vector<SPrintedChart> charts;
        for (CQVPrintElem* element : job.GetPrintElements()) {
            if (const CQVChart* printChart = AsChart(element)) {
                charts.push_back({printChart->GetModelChart(), printChart->GetRootModelObject()});
            }
        }
        PrintLinkedDocuments(charts, ChartFolder(GetChartProject()),
                             info.printer != nullptr ? info.printer->printerName() : QString(),
                             GetMainFrame());
    }
    // The extra charts were needed only for measuring and are dropped before the job view itself
    // goes.
    job.GetExtraPrintCharts().Clear();
    return printed;
}

// Prints the chosen sub-charts through this view's own print list, so elements already in that
// list count as pages of the job too. The charts are added before the dialog opens, and the range
// used is the chart list's own.
bool CQVExtView::PrintCharts(const std::vector<XChSubChart*>& charts)
{
    if (charts.empty()) {
        return false;
    }
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (XChSubChart* entry : charts) {
            AddPrintChart(entry, 0);
        }
        QApplication::restoreOverrideCursor();
    }
    PrintRange& range = GetPrintRange(kRangeChartList);
    IPrintDataHolder* holder = GetPrintDataHolder();
    const CPrinterSettings* stored = holder != nullptr ? holder->GetPrintData() : nullptr;
    CPrinterSettings settings = stored != nullptr ? *stored : CPrinterSettings{};
    QPrinter printer(QPrinter::HighResolution);
    const XPrintDialog::EAnswer answer =
        GetPrintDialog().Ask(GetMainFrame(), range, settings, printer);
    if (answer == XPrintDialog::kCancelled) {
        return false;
    }
    if (holder != nullptr) {
        holder->SetPrintData(settings);
    }
    if (answer == XPrintDialog::kSettingsChanged) {
        return false;
    }
    GetMainFrame()->update();
    XPtr<XChart> holderChart;
    XChPosition* root = nullptr;
    XChart* first = ChartOfEntry(charts.front(), holderChart, root);
    std::vector<XPtr<XObj>> keep;
    // Only the first entry's chart is matched. With a single sub-chart there is nothing to even
    // out. The extra charts are cleared right after they have been measured, so they do not print.
    if (first != nullptr && EntriesOf(first, keep).size() > 1 && PrintsWithSubCharts(first)) {
        AddSubChartCharts(first);
        MatchPageSizes(first);
        m_extraPrintCharts.Clear();
    }
    CPrintInfo info;
    info.printer = &printer;
    return PrintPages(info, kRangeChartList);
}

bool CQVExtView::OnPreparePrinting(CPrintInfo& info)
{
    for (CQVPrintElem* element : GetPrintElements()) {
        // The pages are counted again for the page settings in force now.
        element->GetLayoutOptions(true);
    }
    const int pages = GetTotalPageCount();
    info.minPage = 1;
    info.maxPage = pages;
    info.currentPage = 1;
    info.toPage = pages;
    return PreparePrinter(info);
}

bool CQVExtView::PreparePrinter(CPrintInfo& info)
{
    // A job without pages has a maximum of 0, which is raised to 1 here so that the range is not
    // reversed. Callers test the real page count themselves.
    if (info.maxPage < info.minPage) {
        info.maxPage = info.minPage;
    }
    if (info.printer == nullptr || !info.printer->isValid()) {
        return false;
    }
    // A preview or direct job has no dialog to narrow it, so it covers the full run of pages.
    if (info.preview || info.direct) {
        info.fromPage = info.minPage;
        info.toPage = info.maxPage;
    }
    info.pageDescription = LoadResString(kStrPageNumber);
    return true;
}

void CQVExtView::ApplyElementPaper(QPrinter& printer, CQVPrintElem* element)
{
    const LayoutOptions* options = element != nullptr ? element->GetLayoutOptions(false) : nullptr;
    if (options == nullptr) {
        return;
    }
    const double width = options->paperSize.cx;
    const double height = options->paperSize.cy;
    // A missing, zero, negative or non-finite size leaves the printer's present paper. The negated
    // comparisons also catch NaN, which fails every ordering test.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        return;
    }
    // QPageSize is given the upright sheet, and the orientation turns it. Paper 11 wide and 8.5
    // high becomes an 8.5 by 11 sheet in landscape.
    const bool landscape = width > height;
    const QPageSize size(landscape ? QSizeF(height, width) : QSizeF(width, height), QPageSize::Inch,
                         QString(), QPageSize::ExactMatch);
    const CDRect& m = options->minimumMargins;
    const QMarginsF margins(std::max(0.0, m.left), std::max(0.0, m.top), std::max(0.0, m.right),
                            std::max(0.0, m.bottom));
    const QPageLayout::Orientation orientation =
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(size, orientation, margins, QPageLayout::Inch);
    // A refused layout leaves the printer unchanged, so the same paper is tried again with zero
    // margins.
    if (!printer.setPageLayout(layout)) {
        // Margins the device does not allow: the device's own.
        layout.setMargins(QMarginsF());
        printer.setPageLayout(layout);
    }
}

bool CQVExtView::PrintPages(CPrintInfo& info, int rangeKind)
{
    // Runs one job: output file, preparation, page order, then the pages. The print elements must
    // be in place before the call, and a false result leaves the reason in the last error only
    // where a message was shown. Cancelling the file name ends the job before the printer is
    // changed.
    m_lastError.clear();
    if (info.printer == nullptr) {
        return false;
    }
    QPrinter& printer = *info.printer;
    const PrintRange& range = GetPrintRange(rangeKind);
    if (range.printToFile) {
        QString path;
        if (!AskPrintToFileName(path)) {
            return false;
        }
        // What a printer would receive: its PDF.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
    if (!OnPreparePrinting(info)) {
        return false;
    }
    const int pageCount = GetTotalPageCount();
    const std::vector<int> pages = PrintPageOrder(range, pageCount);
    if (pages.empty()) {
        return false;
    }
    const QString document =
        m_documentName.isEmpty() ? GetMainFrame()->windowTitle() : m_documentName;
    printer.setDocName(document);

    SetPrintAborted(false);
    CFrameDisabledScope disabled(m_quiet ? nullptr : GetMainFrame());
    // The dialog belongs to the main frame and may be deleted with it during the job, so the
    // pointer is tested before each use in the loop and when closing.
    QPointer<CQVPrintingDialog> progress;
    if (!m_quiet) {
        progress = new CQVPrintingDialog(GetMainFrame());
        progress->SetItemText(CQVPrintingDialog::kItemDocument, document);
        progress->SetItemText(CQVPrintingDialog::kItemPrinter, printer.printerName());
        progress->SetItemText(CQVPrintingDialog::kItemPort, printer.outputFileName());
        progress->show();
        // Its owner was disabled just above, and the dialog must still take input.
        progress->setEnabled(true);
    }
    const auto closeProgress = [&progress] {
        if (progress) {
            delete progress;
        }
    };

    // The paper of the first page has to be set before the painter begins, since Qt starts the
    // first page there. The first page to print need not be page 1, so its element comes from the
    // page order.
    m_currentPrintElement = GetPrintElement(pages.front() - 1);
    ApplyElementPaper(printer, m_currentPrintElement);
    QPainter painter;
    if (!painter.begin(&printer)) {
        closeProgress();
        m_currentPrintElement = nullptr;
        ShowMessage(LoadResString(kStrCouldNotStartJob));
        return false;
    }
    bool failed = false;
    bool first = true;
    for (const int page : pages) {
        // Tested before each page, so a job stopped in the meantime does not start another sheet.
        if (IsPrintAborted() || !info.continuePrinting) {
            failed = true;
            break;
        }
        SetCurrentPage(page - 1);
        info.currentPage = page;
        CQVPrintElem* element = GetPrintElement(page - 1);
        if (!first) {
            // The paper changes only when the page belongs to another element, and it does so
            // before newPage, because Qt applies a new layout to the page that follows.
            if (element != m_currentPrintElement) {
                ApplyElementPaper(printer, element);
            }
            if (!printer.newPage()) {
                failed = true;
                break;
            }
        }
        first = false;
        m_currentPrintElement = element;
        if (progress) {
            progress->SetItemText(
                CQVPrintingDialog::kItemPage,
                LoadResString(kStrPageNumber).replace(QLatin1String("%u"), QString::number(page)));
        }
        OnPrint(painter, printer, page);
        // Asked after each page, also after the last one: a false answer there still counts the
        // whole job as failed. A quiet job has no dialog and does not ask.
        if (!m_quiet && !PrintAbortProc()) {
            failed = true;
            break;
        }
    }
    if (failed) {
        // The abort must come while the painter is still active; once end has run, the job has
        // already been handed over.
        printer.abort();
    }
    painter.end();
    closeProgress();
    SetCurrentPage(0);
    m_currentPrintElement = nullptr;
    return !failed;
}

void CQVExtView::OnPrint(QPainter& painter, QPrinter& printer, int page)
{
    // The current page has to be set first: the element's page number, the page texts and the
    // print job all read it from the view. Each way out of the method sets it back to 0.
    SetCurrentPage(page - 1);
    CQVPrintElem* element = GetPrintElement(page - 1);
    if (element == nullptr) {
        SetCurrentPage(0);
        return;
    }
    painter.save();
    // Drawing starts from device coordinates whatever transform the painter had; PrepareGraphics
    // then sets up the element's own. The save and restore around it return the caller's state.
    painter.resetTransform();
    {
        // The graphics object wraps the painter, so this block ends its life before the painter is
        // restored.
        qvplatform::CGraphics g(painter, printer.logicalDpiX(), printer.logicalDpiY());
        CViewPrintJob job(*this);
        CPrintPage printPage;
        // The page within the element counts from 0, and the printed number from 1.
        printPage.currentPage = GetPageInElement() + 1;
        // Qt's preview shows the printer's page itself: the page is drawn as printed.
        printPage.preview = false;
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        context.offScreen = true;
        context.hideSelection = true;
        context.page = &printPage;
        context.printJob = &job;
        element->PrepareGraphics(g, &printer, &context);
        // The page draws what its sheet holds: the scene's index finds it.
        const QRectF sheet = g.GetClipBounds();
        const CDRect sheetArea(sheet.left(), sheet.top(), sheet.right(), sheet.bottom());
        // An invalid sheet leaves no clip area, and the element then draws without one. The
        // context only points to the area, which must therefore live until both drawing calls are
        // done.
        if (sheet.isValid()) {
            context.clipRect = &sheetArea;
        }
        {
            // The background and the chart each get a state scope, so clips or transforms left by
            // the first do not reach the second.
            qvplatform::CGraphicsStateScope keep(g);
            element->DrawBackground(g, &context);
        }
        {
            qvplatform::CGraphicsStateScope keep(g);
            element->Draw(g, &context);
        }
    }
    painter.restore();
    SetCurrentPage(0);
}

bool CQVExtView::AskPrintToFileName(QString& path)
{
    const QString title = LoadResString(kStrPrintToFileTitle);
    const QString name = LoadResString(kStrPrintToFileName);
    const QString extension = LoadResString(kStrPrintToFileExtension);
    const QString filter = LoadResString(kStrPrintToFileFilter);
    QString chosen;
    if (FileRunner()) {
        // The runner stands in for the dialog and fills in the chosen name; false means the user
        // cancelled. An empty name counts as cancelled too, and path is written only on success.
        if (!FileRunner()(GetMainFrame(), title, name, extension, filter, chosen)) {
            return false;
        }
    } else {
        FileDialogRequest request;
        request.owner = GetMainFrame();
        request.title = title;
        request.filter = filter;
        request.fileBuffer = name;
        request.defaultExtension = extension;
        request.dialogFlags = kOfnOverwritePrompt | kOfnHideReadOnly;
        if (!RunFileDialog(request)) {
            return false;
        }
        chosen = request.fileBuffer;
    }
    if (chosen.isEmpty()) {
        return false;
    }
    path = chosen;
    return true;
}

// ---- Print preview ----

void CQVExtView::SaveSelectionForPreview()
{
    // The model objects are kept, not the scene's elements. An element may be gone if the scene is
    // rebuilt during the preview, while its object can be looked up again afterwards.
    m_savedSelection.clear();
    CQVSelection* selection = GetSelection();
    if (selection == nullptr) {
        return;
    }
    for (CQVElement* element : selection->GetElementList()) {
        if (XObj* data = element != nullptr ? element->GetData() : nullptr) {
            m_savedSelection.emplace_back(data);
        }
    }
    ClearSelection(true, true, false);
}

void CQVExtView::RestoreSelectionAfterPreview()
{
    std::vector<XPtr<XObj>> saved;
    // The swap empties the saved list at once, so a second call finds nothing and cannot add the
    // elements twice.
    saved.swap(m_savedSelection);
    CQVSelection* selection = GetSelection();
    CQVChart* scene = GetChart();
    if (selection == nullptr || scene == nullptr || saved.empty()) {
        return;
    }
    // The newest element is the focus: the oldest goes in first.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        // An object that no longer has an element in the scene is left out of the selection.
        if (CQVElement* element = scene->FindElement(it->Get(), true)) {
            selection->Add(element);
        }
    }
    InvalidateSelection(true);
    OnRedrawResumed();
}

void CQVExtView::ParkPrintElements()
{
    CQVPrintElementList& list = GetPrintElements();
    // A scene that the document shares stays the document's.
    m_parkedPrintElements.SetOwning(list.IsOwning() && OwnsScene());
    for (CQVPrintElem* element : list) {
        m_parkedPrintElements.AddTail(element);
    }
    // RemoveAll only lets go of the pointers, which now belong to the parked list. Clear would
    // delete the elements of an owning list.
    list.RemoveAll();
}

void CQVExtView::RestorePrintElements()
{
    CQVPrintElementList& list = GetPrintElements();
    const bool owning = list.IsOwning();
    // What the list holds now was made for printing.
    list.SetOwning(true);
    list.Clear();
    list.SetOwning(owning);
    for (CQVPrintElem* element : m_parkedPrintElements) {
        list.AddTail(element);
    }
    // The pointers are back in the view's list, so they are only dropped here. With the list
    // empty, it can be set to owning again for its next use.
    m_parkedPrintElements.RemoveAll();
    m_parkedPrintElements.SetOwning(true);
    SetCurrentPage(0);
}

bool CQVExtView::PrintPreview()
{
    // A second call during a preview only brings the window forward. Parking again would put the
    // preview's own charts in the place of the shown scene.
    if (m_inPreview) {
        if (m_preview) {
            m_preview->raise();
        }
        return true;
    }
    CQVChart* shown = GetChart();
    if (shown == nullptr) {
        return false;
    }
    // What the scene shows is read before it is parked, and the selection is saved while the scene
    // is still the view's chart.
    XChart* chart = shown->GetModelChart();
    XChSubChart* entry = FindShownSubChart(shown);
    XChPosition* root = shown->GetRootModelObject();
    SaveSelectionForPreview();
    ParkPrintElements();
    // A chart with one sub-chart, or one that does not print with its sub-charts, needs no common
    // page size. Otherwise the remaining sub-charts are built as extra charts, so that the page
    // has the size it gets in print.
    if (HasSingleSubChart(chart) || !PrintsWithSubCharts(chart)) {
        GetPrintElements().AddTail(MakePrintChart(chart, root, m_printScope));
    } else {
        m_subChartPreview = true;
        if (entry != nullptr) {
            AddPrintChart(entry, 0);
        } else {
            GetPrintElements().AddTail(MakePrintChart(chart, root, m_printScope));
        }
        if (m_extraPrintCharts.IsEmpty()) {
            AddSubChartCharts(chart);
        }
        MatchPageSizes(chart);
    }
    if (!StartPreview()) {
        ShowMessage(LoadResString(kStrCommandFailed));
        // The scene is parked by now, so a failed start must go through the same clean-up as a
        // normal end, or the view would stay without its chart.
        EndPreviewState();
        return false;
    }
    m_inPreview = true;
    return true;
}

bool CQVExtView::StartPreview()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    IPrintDataHolder* holder = GetPrintDataHolder();
    if (const CPrinterSettings* stored = holder != nullptr ? holder->GetPrintData() : nullptr) {
        SetUpPrinterForJob(*stored, *printer);
    }
    CPrintInfo info;
    info.printer = printer.get();
    info.preview = true;
    if (!OnPreparePrinting(info) || GetTotalPageCount() < 1) {
        return false;
    }
    // The window takes over the printer, so the first page's paper is set before it is created.
    ApplyElementPaper(*printer, GetPrintElement(0));
    QWidget* frame = GetMainFrame();
    // The titled frame is remembered, because the main frame may be another widget, or gone, when
    // the title is put back.
    m_titledFrame = frame;
    m_savedFrameTitle = frame->windowTitle();
    frame->setWindowTitle(m_savedFrameTitle + LoadResString(kStrPreviewSuffix));
    m_preview = new CQVPrintPreview(this, std::move(printer), frame);
    m_preview->setWindowTitle(frame->windowTitle());
    if (!m_quiet) {
        m_preview->show();
    }
    return true;
}

void CQVExtView::EndPreviewState()
{
    // Can be called at any time, also twice or without a preview: each step tests what there is to
    // undo. The destructor, ReleaseElements, a failed start and the window's own close all come
    // through here.
    if (m_preview) {
        CQVPrintPreview* preview = m_preview;
        // The member is cleared first, so a call that comes back from Detach or hide finds no
        // window to close. deleteLater keeps the window alive if this runs inside one of its own
        // event handlers.
        m_preview = nullptr;
        preview->Detach();
        preview->hide();
        preview->deleteLater();
    }
    // Noted before the lists are emptied. Only if scenes were exchanged do the scroll sizes and
    // the viewport need refreshing.
    const bool switched = !m_parkedPrintElements.IsEmpty() || !m_extraPrintCharts.IsEmpty();
    if (!m_parkedPrintElements.IsEmpty()) {
        RestorePrintElements();
    }
    m_extraPrintCharts.Clear();
    if (switched) {
        RefreshScrollSizes(true);
    }
    // The selection needs the shown scene back in the list, since its elements are looked up
    // there.
    RestoreSelectionAfterPreview();
    m_inPreview = false;
    m_subChartPreview = false;
    if (m_titledFrame) {
        m_titledFrame->setWindowTitle(m_savedFrameTitle);
    }
    m_titledFrame = nullptr;
    m_savedFrameTitle.clear();
    if (switched) {
        viewport()->update();
    }
}

CQVPrintPreview* CQVExtView::GetPreviewWindow() const
{
    return m_preview;
}

void CQVExtView::OnEndPrintPreview()
{
    EndPreviewState();
}

void CQVExtView::RenderPreviewPages(QPrinter& printer)
{
    // Draws all pages without regard to the print range. As in PrintPages, paper is set before the
    // painter begins and again before the new page of another element.
    const int pageCount = GetTotalPageCount();
    if (pageCount < 1) {
        return;
    }
    m_currentPrintElement = GetPrintElement(0);
    ApplyElementPaper(printer, m_currentPrintElement);
    QPainter painter(&printer);
    for (int page = 1; page <= pageCount; ++page) {
        CQVPrintElem* element = GetPrintElement(page - 1);
        if (page > 1) {
            if (element != m_currentPrintElement) {
                ApplyElementPaper(printer, element);
            }
            if (!printer.newPage()) {
                break;
            }
        }
        m_currentPrintElement = element;
        OnPrint(painter, printer, page);
    }
    m_currentPrintElement = nullptr;
}

void CQVExtView::RefreshPreview()
{
    if (!m_inPreview) {
        return;
    }
    std::vector<XChart*> charts;
    for (CQVPrintElem* element : GetPrintElements()) {
        if (CQVChart* printChart = AsChart(element)) {
            // The page settings are read again and each print chart is laid out without a minimum
            // size, which undoes the earlier matching. Each model is noted once and then matched
            // again below.
            printChart->GetPageSettings(true, nullptr);
            printChart->Layout(CLayoutInfo());
            if (std::find(charts.begin(), charts.end(), printChart->GetModelChart()) ==
                charts.end()) {
                charts.push_back(printChart->GetModelChart());
            }
        }
    }
    for (XChart* chart : charts) {
        if (m_subChartPreview && PrintsWithSubCharts(chart)) {
            MatchPageSizes(chart);
        } else if (m_subChartPreview) {
            // The chart no longer prints with its sub-charts, so there is no common size to reach.
            // The mark stays off for the rest of this preview, and the extra charts go.
            m_subChartPreview = false;
            m_extraPrintCharts.Clear();
        }
    }
}

// ---- Print elements ----

CQVChart* CQVExtView::CreatePrintChart(XChSubChart* entry, int /*level*/)
{
    XPtr<XChart> holder;
    XChPosition* root = nullptr;
    XChart* chart = ChartOfEntry(entry, holder, root);
    return MakePrintChart(chart, root, m_printScope);
}

void CQVExtView::AddPrintChart(XChSubChart* entry, int level)
{
    if (CQVChart* printChart = CreatePrintChart(entry, level)) {
        GetPrintElements().AddTail(printChart);
    }
}

void CQVExtView::AddChartWithSubCharts(XChart* chart)
{
    std::vector<XPtr<XObj>> keep;
    for (XChSubChart* entry : EntriesOf(chart, keep)) {
        AddPrintChart(entry, 0);
    }
}

bool CQVExtView::HasPrintChartFor(const CQVPrintElementList& list, XChart* chart,
                                  XChSubChart* entry)
{
    XPtr<XChart> holder;
    XChPosition* root = nullptr;
    if (ChartOfEntry(entry, holder, root) == nullptr) {
        return false;
    }
    for (CQVPrintElem* element : list) {
        const CQVChart* printChart = AsChart(element);
        // A print chart stands for an entry when both the model and the root position agree. A
        // null root means the whole chart, so a branch is not taken for it.
        if (printChart != nullptr && printChart->GetModelChart() == chart &&
            printChart->GetRootModelObject() == root) {
            return true;
        }
    }
    return false;
}

void CQVExtView::AddSubChartCharts(XChart* chart)
{
    std::vector<XPtr<XObj>> keep;
    for (XChSubChart* entry : EntriesOf(chart, keep)) {
        // Both lists are searched, so an entry that prints or has already been built for measuring
        // gets no second scene, and the method can be called repeatedly.
        if (HasPrintChartFor(GetPrintElements(), chart, entry) ||
            HasPrintChartFor(m_extraPrintCharts, chart, entry)) {
            continue;
        }
        if (CQVChart* printChart = CreatePrintChart(entry, 0)) {
            m_extraPrintCharts.AddTail(printChart);
        }
    }
}

// Brings the pages of one chart's print scenes to a common size: the largest width and the largest
// height found, which may come from different scenes. Extra charts count towards that size, but
// only the charts in the print list are laid out again.
void CQVExtView::MatchPageSizes(XChart* chart)
{
    if (chart == nullptr) {
        return;
    }
    CDSize common;
    const auto widen = [&](const CQVPrintElementList& list) {
        for (CQVPrintElem* element : list) {
            const CQVChart* printChart = AsChart(element);
            if (printChart != nullptr && printChart->GetModelChart() == chart) {
                const CDSize extent = printChart->GetPageExtent();
                common.cx = std::max(common.cx, extent.cx);
                common.cy = std::max(common.cy, extent.cy);
            }
        }
    };
    widen(GetPrintElements());
    widen(m_extraPrintCharts);
    for (CQVPrintElem* element : GetPrintElements()) {
        CQVChart* printChart = AsChart(element);
        if (printChart == nullptr || printChart->GetModelChart() != chart) {
            continue;
        }
        // Charts already within the tolerance keep their layout, and the page that set the size in
        // both directions is one of them.
        const CDSize extent = printChart->GetPageExtent();
        if (std::abs(extent.cx - common.cx) <= kPageSizeTolerance &&
            std::abs(extent.cy - common.cy) <= kPageSizeTolerance) {
            continue;
        }
        // The layout takes the minimum before it adds the page texts, rounds up to whole sheets
        // and scales a page setup's sheets to the chart, so a page can come out larger or
        // smaller: the minimum is moved by what it missed, either way.
        CDSize minimum = common;
        for (int pass = 0; pass < kMatchPasses; ++pass) {
            CLayoutInfo info;
            info.SetPurpose(CLayoutInfo::kReasonViewPageSize);
            info.SetMinimumSize(minimum);
            printChart->Layout(info);
            const CDSize laid = printChart->GetPageExtent();
            const double overX = laid.cx - common.cx;
            const double overY = laid.cy - common.cy;
            if (std::abs(overX) <= kPageSizeTolerance && std::abs(overY) <= kPageSizeTolerance) {
                break;
            }
            // With a common width of 20, a first layout that comes out at 21 is 1 over, so the
            // next pass asks for 19; one that comes out at 18 makes it ask for 22. The minimum
            // does not fall below zero, and after kMatchPasses layouts the last result stands.
            minimum.cx = std::max(0.0, minimum.cx - overX);
            minimum.cy = std::max(0.0, minimum.cy - overY);
        }
        // The new layout can change the number of pages, so the options are worked out again
        // before pages are counted.
        printChart->GetLayoutOptions(true);
    }
}

// ---- Find ----

namespace {
// What the find holder is asked: run Find Next, whether it can run, run it backwards.
constexpr int kFindNextRun = 0;
constexpr int kFindNextStateQuery = 1;
constexpr int kFindNextBackRun = 2;
}  // namespace

void CQVExtView::OpenFind()
{
    // Without an application or chart data there is nothing to search, and the request is dropped
    // silently.
    XChartApp* app = GetChartApp();
    if (app == nullptr || GetChartDataObject() == nullptr) {
        return;
    }
    if (nsFind::FindHolder* holder = app->GetFindHolder()) {
        holder->ShowFindUI(false);
    }
}

void CQVExtView::FindByPhoto()
{
    XChartApp* app = GetChartApp();
    if (app == nullptr || GetChartDataObject() == nullptr) {
        return;
    }
    app->ShowFindByPhotoPanel(true);
}

void CQVExtView::FindNext(bool forward)
{
    XChartApp* app = GetChartApp();
    nsFind::FindHolder* holder =
        app != nullptr && GetChartDataObject() != nullptr ? app->GetFindHolder() : nullptr;
    if (holder != nullptr) {
        // Find Next runs the search on; Ctrl+Shift+G runs it the other way.
        holder->Execute(forward ? kFindNextRun : kFindNextBackRun);
    }
}

bool CQVExtView::CanFindNext()
{
    XChartApp* app = GetChartApp();
    // Asks HasFindHolder first, so that a mere state query goes no further when there is no
    // holder. Execute with the query code then reports whether a search can go on.
    nsFind::FindHolder* holder =
        app != nullptr && app->HasFindHolder() && GetChartDataObject() != nullptr
            ? app->GetFindHolder()
            : nullptr;
    return holder != nullptr && holder->Execute(kFindNextStateQuery);
}

void CQVExtView::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key first, and the shortcuts here come on top of that. Without
    // Ctrl nothing more happens.
    CQVView::keyPressEvent(event);
    if (!(event->modifiers() & Qt::ControlModifier)) {
        return;
    }
    switch (event->key()) {
        case Qt::Key_F:
            OpenFind();
            break;
        case Qt::Key_E:
            FindByPhoto();
            break;
        case Qt::Key_G:
            FindNext(!(event->modifiers() & Qt::ShiftModifier));
            break;
        default:
            break;
    }
}

// ---- Other ----

bool CQVExtView::IsUSMeasure()
{
    // The locale is read once, at the first call; a later change of the default locale has no
    // effect. Only the US system counts, so a UK imperial locale gives false.
    static const bool us = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return us;
}

}  // namespace ywx
