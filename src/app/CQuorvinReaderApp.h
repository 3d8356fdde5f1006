#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/CParamParser.h"
#include "app/CReaderOptions.h"
#include "app/ChartAppImpl.h"
#include "app/ChartPrinting.h"
#include "app/IDocumentPrompts.h"
#include "core/XPtr.h"
#include "text/page/CPrintDataHolder.h"
#include "ui/welcome/IAppMiscCallback.h"

class QTranslator;

namespace Report {
class PredefinedReportCache;
}

namespace ywx {

class CProject;
class CQVDocManager;
class CQVRMainFrame;
class CQuorvinReaderDoc;
class CReadProgress;
class CLinkOpener;
class CSplash;
class XChart;

// The reader application: starts the services, reads its command line and options, prepares
// the user's samples and opens its main window; at the end it saves its options.
class CQuorvinReaderApp : public CChartAppImpl,
                          public CReaderOptions,
                          public IDocumentPrompts,
                          public IAppMiscCallback {
public:
    // Where start-up texts go; the program shows them on stderr and, on a display, in a box.
    using MessageFunction = void (*)(const QString& text);

    explicit CQuorvinReaderApp(const QLocale& userLocale = QLocale(),
                               const QString& programFolder = QString());
    ~CQuorvinReaderApp() override;

    // The start-up sequence with the arguments as received (the program path first). False
    // ends the program with a failure; GetStartError then tells why (empty when nothing was
    // said). A wrong command line, a file that cannot be opened and a start the reader cannot
    // serve fail before settings or windows are touched.
    bool InitInstance(const QStringList& arguments);
    // The command-line part of the start-up, which needs no Qt application: parses and checks
    // the arguments once; InitInstance then goes on from what it found.
    bool CheckCommandLine(const QStringList& arguments);
    // Saves the options and the recent files unless the command line went to a running copy,
    // then stops the services. Answers the exit code.
    int ExitInstance();
    const QString& GetStartError() const { return m_startError; }

    // Without windows the start-up opens no main frame (tests, batch runs).
    void SetCreatesWindows(bool on) { m_createsWindows = on; }
    // What the start-up shows its texts with; null shows nothing.
    void SetMessageFunction(MessageFunction function) { m_messageFunction = function; }

    // The document hooks. A new chart answers false until documents can be made.
    virtual bool OnFileNew();
    // Opens the chart file as a document in a window of its own (a file already open comes
    // forward). A file that cannot be opened leaves what was open as it was and answers false,
    // with the reason in GetStartError (and, outside the start-up, in a message).
    virtual bool OpenDocumentFile(const QString& path);
    // The document the user works in: the active window's, else the one opened last; its
    // project, current chart and path. Empty when nothing is open.
    CQuorvinReaderDoc* GetActiveDocument() const;
    CProject* GetOpenProject() const;
    XChart* GetOpenChart() const;
    QString GetOpenPath() const;
    CQVDocManager* GetDocManager() const { return m_docManager.get(); }
    // Hands the command line to a copy of the program that already runs; false when none took
    // it.
    virtual bool HandOverToRunningInstance(const CParamParser& parsed);

    // Writes the document path the program reopens at its next start; true when written.
    bool SaveLastOpened(const QString& path);
    // The time to wait for a running copy's answer: the settings' "NewInstanceTimeout" when it
    // is a positive number or "0" (no limit), else 500 milliseconds.
    static int GetHandOverTimeout();
    // Opens the Options sheet; on OK saves the options and re-applies the colour scheme.
    void OnOptions();
    // The Open command: the open dialog with the chart preview, then OpenDocumentFile. False
    // when nothing was opened.
    bool OnFileOpen();
    void ShowAboutBox();
    void AddToRecentFileList(const QString& path);
    // What the Welcome page asks: kind 1 opens the document of the path; kinds 3 and 7 post the
    // frame's Open and Help commands (the Help one after giving the frame the focus); other
    // kinds do nothing.
    void OnMiscEvent(int kind, const QString& argument) override;
    // Builds the Welcome page again when the frame has the panel.
    void RefreshWelcomePage();
    CSplash* GetSplash() const { return m_splash.get(); }

    const CParamParser& GetCommandLine() const { return m_commandLine; }
    // Whether the command line prints or converts a chart, with no window.
    bool IsPrintRun() const { return m_commandLineChecked && IsCommandLinePrint(m_commandLine); }
    bool IsHandedOver() const { return m_handedOver; }
    bool IsNoReopen() const { return m_noReopen; }
    const QString& GetLanguage() const { return m_language; }
    const QString& GetProgramFolder() const { return m_programFolder; }

    // XBacking, for the read that OpenDocumentFile runs: the progress dialog's Cancel stops
    // it, and its messages are kept and shown together once it has ended (on stderr, with the
    // file's name and the line, for the file of the command line or a run without windows; in
    // one dialog in the window).
    bool StopRequested() override;
    void ShowReadMessage(int32_t result, int32_t line, const QString& text) override;
    // How long a read runs before its progress dialog shows.
    void SetReadProgressDelay(int milliseconds) { m_readProgressDelay = milliseconds; }

    // IDocumentPrompts
    void ShowOpenError(const QString& text, int loadResult) override;
    void ShowFormatWarning(const QString& path) override;
    void ShowLostFormat(const QString& path, const QString& versionText) override;

    // XChartApp
    QWidget* GetMainAppWindow() override;
    CQVView* GetActiveChartView() override;
    Report::IPredefinedReportCache* GetPredefinedReports() override;
    IPrintDataHolder* GetPrintDataHolder() override { return &m_printData; }
    void ShowFindByPhotoPanel(bool show) override;
    CQVRMainFrame* GetMainFrame() const { return m_mainFrame.get(); }

private:
    bool Fail(const QString& text);
    void ReleaseLinkOpener();
    // The application's own commands on the main window: Open, About and Options.
    void AddApplicationCommands();
    void LoadTranslation();
    void StartSession();
    bool ProcessShellCommand();
    bool FailOpen(const QString& text);
    // Ends the run's windows, then closes the open project: no scene outlives its model.
    void CloseWindowsAndDocument();
    // The messages of a read that opened its file.
    void ReportReadMessages(const CReadProgress& read, const QString& title);

    QString m_programFolder;
    QString m_language = QStringLiteral("en");
    CParamParser m_commandLine;
    // The arguments as received, for a copy that already runs.
    QStringList m_arguments;
    CPrintDataHolder m_printData;
    std::unique_ptr<Report::PredefinedReportCache> m_reports;
    std::unique_ptr<CQVRMainFrame> m_mainFrame;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<CQVDocManager> m_docManager;
    std::unique_ptr<CSplash> m_splash;
    // Opens the links the user clicks, chart files in this reader; registered while it runs.
    std::unique_ptr<CLinkOpener> m_linkOpener;
    // The path of the open running now, for its messages.
    QString m_openingPath;
    // While the command line's file opens, its failure is told by the start-up itself.
    bool m_quietOpenErrors = false;
    MessageFunction m_messageFunction = nullptr;
    // The read that OpenDocumentFile runs; null between reads.
    CReadProgress* m_read = nullptr;
    int m_readProgressDelay;
    QString m_startError;
    bool m_createsWindows = true;
    bool m_noReopen = false;
    bool m_handedOver = false;
    bool m_servicesStarted = false;
    bool m_optionsLoaded = false;
    bool m_commandLineChecked = false;
    int m_previewPages = 0;
};

}  // namespace ywx
