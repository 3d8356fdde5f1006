#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "core/XPtr.h"
#include "layout/PrintRange.h"
#include "scene/ElementLists.h"
#include "view/CQVView.h"

class QPainter;
class QPrinter;

namespace ywx {

class CQVChart;
class CQVPrintPreview;
class XChSubChart;

// What one printout or preview knows of its job: the printer, how it was started and the pages
// it may print (1-based).
struct CPrintInfo {
    QPrinter* printer = nullptr;
    bool preview = false;
    // Printing without the print dialog: the stored printer data (or the given printer) serve.
    bool direct = false;
    // Cleared to end the job before its next page.
    bool continuePrinting = true;
    // The documents the printed charts link to print after them.
    bool printLinkedDocuments = false;
    int minPage = 1;
    int maxPage = 1;
    int currentPage = 1;
    int fromPage = 1;
    int toPage = 1;
    // The page description of the job's dialog.
    QString pageDescription;
};

// The pages a job prints, in order: every copy of the range's pages, the copies one after the
// other when the range collates, else each page as often as there are copies. Positions whose
// page the range does not hold are left out.
std::vector<int> PrintPageOrder(const PrintRange& range, int pageCount);

// The chart view that prints: the print and print-preview commands with their own print loop,
// and the switching of the view's printable elements between what is shown and what is printed
// (one chart, a chart with its sub-charts, all charts of the project, or a selection), with the
// page sizes of charts printed together made equal.
class CQVExtView : public CQVView {
public:
    // The commands the view routes.
    enum ECommand : int {
        kCmdPrint = 57607,
        kCmdPrintDirect = 57608,
        kCmdPrintPreview = 57609,
        kCmdFind = 32787,
        kCmdFindByPhoto = 32891,
        kCmdFindNext = 32889,
    };
    // The kinds of the process-wide print ranges.
    enum ERangeKind : int {
        kRangeChart = 0,
        kRangeChartList = 1,
    };
    // Page sizes closer than this count as equal.
    static constexpr double kPageSizeTolerance = 1e-6;

    using MessageHandler = std::function<void(const QString& text)>;
    // Shows the file dialog for a print-to-file name; tests answer in its place.
    using FileNameRunner =
        std::function<bool(QWidget* parent, const QString& title, const QString& fileName,
                           const QString& extension, const QString& filter, QString& chosen)>;

    explicit CQVExtView(QWidget* parent = nullptr);
    ~CQVExtView() override;

    // ---- Printing ----
    // The Print command: with direct the stored printer data (or the given printer) and no
    // dialog, else the print dialog first. True when the pages went to the printer.
    virtual bool PrintChart(bool direct, QPrinter* printer = nullptr);
    // Prints by the range's scope through a second view made for the job.
    bool PrintScope(CPrintInfo& info);
    // Prints the charts of the list (sub-chart entries) after the print dialog. True when the
    // pages went to the printer; false when the list is empty, the dialog was cancelled or
    // only changed the settings, or the job failed.
    virtual bool PrintCharts(const std::vector<XChSubChart*>& charts);
    // The print loop over the view's print elements with the range of the kind.
    bool PrintPages(CPrintInfo& info, int rangeKind);
    // Every print element prepares itself; the page bounds of the job are set.
    bool OnPreparePrinting(CPrintInfo& info);
    // The printer of the job without a dialog; false without one.
    virtual bool PreparePrinter(CPrintInfo& info);
    // Draws the page (1-based) of the print elements onto the printer's painter.
    void OnPrint(QPainter& painter, QPrinter& printer, int page);
    // Asks where a print to file goes; false when cancelled.
    virtual bool AskPrintToFileName(QString& path);
    // The process-wide print range of a kind, made on first use.
    static PrintRange& GetPrintRange(int kind);
    // When the print dialog's page list makes sense: the hint bits of the print dialog.
    uint8_t PageHints();

    // ---- Print preview ----
    // Shows the printed pages in a preview window; false when it could not start.
    virtual bool PrintPreview();
    // The preview ended: the view's own elements, selection and caption come back.
    void OnEndPrintPreview();
    // The page setup changed while previewing: the printed charts follow it.
    void RefreshPreview();
    bool IsInPreview() const { return m_inPreview; }
    bool IsSubChartPreview() const { return m_subChartPreview; }
    CQVPrintPreview* GetPreviewWindow() const;
    // Draws every page of the print elements for the preview's printer.
    void RenderPreviewPages(QPrinter& printer);

    // ---- Print elements ----
    // A scene chart of the entry, rebuilt for printing.
    virtual CQVChart* CreatePrintChart(XChSubChart* entry, int level);
    void AddPrintChart(XChSubChart* entry, int level);
    void AddChartWithSubCharts(XChart* chart);
    // Scene charts of the entries that have no print chart yet, kept only to match page sizes.
    void AddSubChartCharts(XChart* chart);
    // Lays out again, at the largest page width and height of the chart's print charts, each
    // print chart of the chart whose page differs.
    void MatchPageSizes(XChart* chart);
    // Moves the view's elements aside; RestorePrintElements brings them back.
    void ParkPrintElements();
    void RestorePrintElements();
    CQVPrintElementList& GetExtraPrintCharts() { return m_extraPrintCharts; }
    CQVPrintElementList& GetParkedPrintElements() { return m_parkedPrintElements; }
    int GetPrintScope() const { return m_printScope; }
    void SetPrintScope(int scope) { m_printScope = scope; }

    // ---- Find ----
    void OpenFind();
    void FindByPhoto();
    void FindNext(bool forward);
    bool CanFindNext();

    // ---- Other ----
    // Whether the user's measurement system is the US one; read once per process.
    static bool IsUSMeasure();
    // The main window printing disables and the preview retitles; the view's own window
    // without one.
    QWidget* GetMainFrame();
    // Runs without windows of its own: no progress dialog, messages to the handler only.
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    bool IsQuiet() const { return m_quiet; }
    // The caption of printed documents; the main window's when empty.
    void SetDocumentName(const QString& name) { m_documentName = name; }
    const QString& GetLastPrintError() const { return m_lastError; }

    static void SetMessageHandler(MessageHandler handler);
    static void SetFileNameRunner(FileNameRunner runner);

    // A preview that runs ends first, so the shown scene is back before the view leaves it.
    void ReleaseElements() override;
    // The "Also reports to:" callout at the box's marker chooses the manager; -1 for none.
    int GetPersonIndexAt(CQVBox* box) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Opens the preview window over the print elements; false when it cannot.
    virtual bool StartPreview();

private:
    void ShowMessage(const QString& text);
    // Takes the selection's model objects and clears it, so no marks are previewed.
    void SaveSelectionForPreview();
    void RestoreSelectionAfterPreview();
    // The preview's restore, also for a preview that could not start.
    void EndPreviewState();
    // Whether a print chart of the chart with that root is in the list.
    static bool HasPrintChartFor(const CQVPrintElementList& list, XChart* chart,
                                 XChSubChart* entry);
    // Sets the printer's page up for the element's paper.
    static void ApplyElementPaper(QPrinter& printer, CQVPrintElem* element);

    std::vector<XPtr<XObj>> m_savedSelection;
    CQVPrintElem* m_currentPrintElement = nullptr;
    CQVPrintElementList m_extraPrintCharts{true};
    CQVPrintElementList m_parkedPrintElements{true};
    bool m_inPreview = false;
    bool m_subChartPreview = false;
    int m_printScope = PrintRange::kActiveSubChart;
    QString m_savedFrameTitle;
    QPointer<QWidget> m_titledFrame;
    QPointer<CQVPrintPreview> m_preview;
    bool m_quiet = false;
    QString m_documentName;
    QString m_lastError;
};

}  // namespace ywx
