/*
 * Takes the reader from its command line through start-up, opening charts and shutdown.
 * InitInstance checks the arguments, may hand them to a running copy, and otherwise loads options,
 * starts services and builds the window before the session and the command's own file are opened.
 * Opens go through OpenDocumentFile, which publishes the read in progress in m_read and
 * m_openingPath so that the callbacks for messages, stop requests and errors can find it. Failures
 * leave their text in m_startError, and m_quietOpenErrors holds back the message when the caller
 * will report it. ExitInstance undoes only what the start reached.
 */
#include "app/CQuorvinReaderApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "app/AppProfile.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CReadProgress.h"
#include "app/ChartPrinting.h"
#include "app/SampleCharts.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "platform/Version.h"
#include "print/filedlg/FileDialogIds.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "ui/CAboutDlg.h"
#include "ui/COptionsSheet.h"
#include "ui/CQVRChildFrame.h"
#include "ui/CQVRMainFrame.h"
#include "ui/HandOver.h"
#include "ui/PaletteCreators.h"
#include "ui/UiStrings.h"
#include "ui/UiStyles.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/ribbon/RibbonItems.h"
#include "ui/welcome/CSplash.h"
#include "ui/welcome/CWelcomePanel.h"
#include "util/AppDataSettings.h"
#include "util/PathUtils.h"
#include "util/PredefinedReportCache.h"
#include "util/StringTable.h"
#include "util/UserFolders.h"
#include "util/ui/CChartPreview.h"
#include "util/ui/FileDialogRunner.h"
#include "view/CLinkOpener.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kLastOpened = QStringLiteral("LastOpened");
constexpr int kDefaultHandOverTimeout = 500;
// What the chart reader answers for a well-formed document that is not a chart.
constexpr int32_t kResultNotChart = 154;
constexpr int32_t kAnyTemplateKind = -1;
// The application's own commands and the texts of its open dialog.
constexpr int kCmdFileOpen = 57601;
constexpr int kCmdAbout = 57664;
constexpr int kCmdOptions = 32913;
constexpr int kStrOpenReadOnly = 109;
constexpr int kStrOpenDialogTitle = 110;
constexpr int kStrOpenDialogFilter = 111;

// Modes the reader cannot serve: shell registration and DDE.
bool IsRefusedMode(int mode)
{
    return mode >= 10 && mode <= 12;
}

// The first switch of the arguments that, on its own, sets what the test looks for.
QString FindSwitch(const QStringList& arguments, const std::function<bool(CParamParser&)>& test)
{
    // Index 0 is the program's own name. Each switch is parsed alone in a fresh parser, so a match
    // can only come from that one argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        CParamParser probe;
        if (probe.ParseSwitch(argument) == CParamParser::kParseOk && test(probe)) {
            return argument;
        }
    }
    return {};
}

bool IsReadableRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isReadable();
}

// The user's words for a failed read of the file.
QString OpenFailureText(const QString& path, int32_t code)
{
    // The translation context must be the same string here as in the translation files, or the
    // source text is shown.
    const char* const context = "CQuorvinReaderApp";
    switch (code) {
        case kFileEmptyPath:
        case kFileNoData:
            return QCoreApplication::translate(context, "\"%1\": the file cannot be read.")
                .arg(path);
        case kFileNoReaderOrWriter:
        case kResultNotChart:
            // A chart cut short no longer parses, so it cannot be told from a file of another
            // kind.
            return QCoreApplication::translate(
                       context, "\"%1\" is not a chart the reader can open, or it is damaged.")
                .arg(path);
        case kFileStopped:
            return QCoreApplication::translate(context, "Opening \"%1\" was stopped.").arg(path);
        case kFileProtected:
            return QCoreApplication::translate(context, "\"%1\" is protected and cannot be opened.")
                .arg(path);
        // Codes without words of their own end here, and the number is shown so that the failure
        // can still be told apart.
        default:
            return QCoreApplication::translate(
                       context, "\"%1\" is damaged or incomplete and cannot be opened (error %2).")
                .arg(path)
                .arg(code);
    }
}

}  // namespace

CQuorvinReaderApp::CQuorvinReaderApp(const QLocale& userLocale, const QString& programFolder)
    : CChartAppImpl(userLocale, programFolder),
      m_programFolder(programFolder.isEmpty() ? GetModuleFolder() : programFolder),
      m_docManager(std::make_unique<CQVDocManager>(this)),
      m_readProgressDelay(CReadProgress::kDefaultDelayMs)
{
    m_docManager->SetPrompts(this);
    // The sink holds a bare pointer to this application. That works because the application owns
    // the manager and closes its documents before it goes.
    m_docManager->SetRecentFileSink([this](const QString& path) { AddToRecentFileList(path); });
}

CQuorvinReaderApp::~CQuorvinReaderApp()
{
    // The opener's callback calls back into this object, so it is withdrawn before the windows and
    // documents are taken down.
    ReleaseLinkOpener();
    // The frame locks the broadcasts as it goes, before the sinks of its documents leave.
    CloseWindowsAndDocument();
    // Qt keeps only a pointer to an installed translator, so it is removed before the member
    // deletes it.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

void CQuorvinReaderApp::ReleaseLinkOpener()
{
    // The registered opener is cleared only while it is still this one; an opener set by somebody
    // else stays. A second call finds no opener and does nothing.
    if (m_linkOpener && GetLinkOpener() == m_linkOpener.get()) {
        SetLinkOpener(nullptr);
    }
    m_linkOpener.reset();
}

// Ends a start that failed: keeps the text, shows it when there is one and answers false, so
// callers can return it directly. An empty text clears the stored error and shows nothing.
bool CQuorvinReaderApp::Fail(const QString& text)
{
    m_startError = text;
    if (m_messageFunction && !text.isEmpty()) {
        m_messageFunction(text);
    }
    return false;
}

bool CQuorvinReaderApp::CheckCommandLine(const QStringList& arguments)
{
    // The check may run before InitInstance, which calls it again. Once passed, it is not
    // repeated, and the first arguments stay in force; a failed check is made anew.
    if (m_commandLineChecked) {
        return true;
    }
    m_arguments = arguments;
    QString offending;
    if (m_commandLine.Parse(arguments, true, &offending) != CParamParser::kParseOk) {
        // When the parser names no culprit, the whole command line after the program name is
        // quoted.
        const QString named =
            offending.isEmpty() ? arguments.mid(1).join(QLatin1Char(' ')) : offending;
        QString text = UiString(kStrWrongCommandLine);
        text.replace(QLatin1String("%s"), QLatin1Char('"') + named + QLatin1Char('"'));
        return Fail(text);
    }
    // The parser accepts these switches, so they have to be refused here. FindSwitch goes back to
    // the raw arguments to quote the switch as the user typed it.
    if (m_commandLine.runEmbedded || m_commandLine.runAutomated) {
        const QString named =
            FindSwitch(arguments, [](CParamParser& p) { return p.runEmbedded || p.runAutomated; });
        return Fail(QCoreApplication::translate("CQuorvinReaderApp",
                                                "\"%1\": the reader does not run as an embedded "
                                                "or automated server.")
                        .arg(named));
    }
    if (IsRefusedMode(m_commandLine.m_mode)) {
        const int mode = m_commandLine.m_mode;
        const QString named =
            FindSwitch(arguments, [mode](CParamParser& p) { return p.m_mode == mode; });
        return Fail(QCoreApplication::translate("CQuorvinReaderApp",
                                                "\"%1\": the reader cannot do this from the "
                                                "command line.")
                        .arg(named));
    }
    // An empty answer means that the print switches are consistent, or that there is nothing to
    // object to.
    if (const QString wrong = CheckCommandLinePrint(m_commandLine); !wrong.isEmpty()) {
        return Fail(wrong);
    }
    const QString& file = m_commandLine.fileName;
    const bool opens =
        m_commandLine.shellCommand == EShellCommand::FileOpen || IsCommandLinePrint(m_commandLine);
    // A missing file is caught here, before options, services or windows exist. A command without
    // a file name passes this test.
    if (!file.isEmpty() && opens && !IsReadableRegularFile(file)) {
        return Fail(QCoreApplication::translate("CQuorvinReaderApp",
                                                "\"%1\": no readable file of that name.")
                        .arg(file));
    }
    m_commandLineChecked = true;
    return true;
}

// Picks the language for the texts. English needs no translator because the source texts are
// English, and a translation file that does not load leaves them in place too.
void CQuorvinReaderApp::LoadTranslation()
{
    m_language = GetUiLanguage();
    if (m_language.isEmpty()) {
        m_language = QStringLiteral("en");
    }
    if (!QCoreApplication::instance() || m_language == QLatin1String("en")) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = CombinePath(m_programFolder, QStringLiteral("translations"));
    if (translator->load(QStringLiteral("quorvin-reader_") + m_language, folder)) {
        // Installing passes on the object's address, which stays the same when ownership moves to
        // the member on the next line.
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
}

// Answers true also when a running copy took the command line; m_handedOver tells that case apart.
// The order matters: the hand-over comes before anything is loaded, and the window is built before
// StartSession and ProcessShellCommand open files into it.
bool CQuorvinReaderApp::InitInstance(const QStringList& arguments)
{
    m_startError.clear();
    if (!CheckCommandLine(arguments)) {
        return false;
    }
    LoadTranslation();
    // A print or conversion runs here: a running copy would not report how it went.
    if (m_commandLine.m_handOver && !IsPrintRun() && HandOverToRunningInstance(m_commandLine)) {
        m_handedOver = true;
        return true;
    }
    Load();
    // From here on ExitInstance may write the settings back; before this point it would save
    // values that were never loaded.
    m_optionsLoaded = true;
    // Needs the loaded options, so it cannot move above Load.
    m_noReopen = !m_restoreLastDoc;
    RegisterPrintDataHolder(&m_printData);
    if (!InitServices()) {
        // The empty text means that no message is shown from here.
        return Fail(QString());
    }
    // Set only after success, so that ExitInstance does not end services that never started.
    m_servicesStarted = true;
    LoadRecentFileList();
    // A negative stored count is raised to 0.
    m_previewPages = std::max(
        0, AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0));
    if (m_createsWindows) {
        ApplyUiStyle(m_uiStyle, false);
    }
    QString userName;
    QString chartFolder;
    // The folder is prepared only when the user's name is known and the chart folder could be
    // ensured; otherwise the start goes on without it.
    if (!(userName = GetLoggedOnUserName()).isEmpty() && EnsureChartFolder(chartFolder)) {
        PrepareUserChartFolder(userName, m_programFolder, chartFolder,
                               AppProfile::GetInstallTimeStamp());
    }
    m_reports = std::make_unique<Report::PredefinedReportCache>();
    if (m_createsWindows) {
        m_linkOpener = std::make_unique<CLinkOpener>(
            QStringLiteral("Drovannic Quorvin"),
            [this](const QString& path) { return OpenDocumentFile(path); });
        SetLinkOpener(m_linkOpener.get());
    }
    // Widgets need a QApplication; a plain QCoreApplication passes the first test but gets no
    // window.
    if (m_createsWindows && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_mainFrame = std::make_unique<CQVRMainFrame>(this);
        m_mainFrame->SetDocManager(m_docManager.get());
        // The manager needs its frame host before the first open, because the document template
        // asks it for each document's child frame.
        m_docManager->SetFrameHost(m_mainFrame.get());
        m_mainFrame->CreateRibbon();
        RegisterWelcomePanel();
        RegisterSidePanelCreators();
        AddApplicationCommands();
        m_mainFrame->CreatePanels();
        // The recent files were loaded before the panel existed, so the page is refreshed once it
        // does.
        RefreshWelcomePage();
        if (m_commandLine.showSplash) {
            m_splash = std::make_unique<CSplash>();
            m_splash->LoadPicture(GetSplashPicturePath());
            m_splash->Show();
            m_splash->StartTimer(CSplash::kStartUpMilliseconds);
        }
        // Later copies hand their command lines to this one.
        m_mainFrame->StartHandOverServer(HandOver::ServerName());
        // The path stored at closing is the one StartSession reads at the next start.
        m_mainFrame->SetCloseHook([this] { SaveLastOpened(m_mainFrame->GetActiveDocumentPath()); });
    }
    StartSession();
    return ProcessShellCommand();
}

// Restores the window placement and, if the options ask for it, the last chart. A chart that fails
// to reopen does not fail the start, since the result is not used.
void CQuorvinReaderApp::StartSession()
{
    const bool wasNoReopen = m_noReopen;
    const int mode = m_commandLine.m_mode;
    // Modes 1 to 9 suppress the reopening for this call only. The former value is put back at the
    // end, so the user's option is not changed by a command line.
    if (mode >= 1 && mode <= 9) {
        m_noReopen = true;
    }
    if (m_mainFrame) {
        m_mainFrame->ApplyWindowPlacement();
    }
    if (!m_noReopen) {
        // The stored path is only a hint: it opens when it still names a readable file.
        const QString last = AppProfile::GetString(kOptions, kLastOpened);
        if (!last.isEmpty() && IsReadableRegularFile(last)) {
            OpenDocumentFile(last);
        }
    }
    m_noReopen = wasNoReopen;
}

// Carries out the command itself and answers whether the start succeeded. A print run returns from
// its own branch and does not show the window.
bool CQuorvinReaderApp::ProcessShellCommand()
{
    if (IsPrintRun()) {
        // While quiet, an open only records its error. The text then comes back through Fail, so
        // the user is told once and not twice.
        m_quietOpenErrors = true;
        QString error;
        const bool printed = RunCommandLinePrint(*this, m_commandLine, error);
        m_quietOpenErrors = false;
        return printed || Fail(error);
    }
    bool ok = true;
    switch (m_commandLine.shellCommand) {
        case EShellCommand::FileNew:
            ok = OnFileNew();
            break;
        case EShellCommand::FileOpen:
            m_quietOpenErrors = true;
            ok = OpenDocumentFile(m_commandLine.fileName);
            m_quietOpenErrors = false;
            break;
        default:
            break;
    }
    // OnFileNew and the quiet open have left their text in m_startError without showing it; Fail
    // shows it now.
    if (!ok) {
        return Fail(m_startError);
    }
    // The window appears after the file is open, which ReportReadMessages has to allow for.
    if (m_mainFrame) {
        m_mainFrame->show();
    }
    return true;
}

// Shuts down in the reverse sense of the start: settings first, then services, then windows. The
// flags make it usable after a start that stopped halfway, and the destructor may repeat the
// window part.
int CQuorvinReaderApp::ExitInstance()
{
    // A start that went no further than its command line leaves the settings as they were.
    // A print run leaves them too: it changed none, and its file is no recent file.
    if (!m_handedOver && m_optionsLoaded && !IsPrintRun()) {
        Save();
        SaveRecentFileList();
    }
    if (m_servicesStarted) {
        EndServices();
        m_servicesStarted = false;
    }
    RegisterPrintDataHolder(nullptr);
    ReleaseLinkOpener();
    // The window goes with the run, before the widget application does.
    m_splash.reset();
    CloseWindowsAndDocument();
    return 0;
}

bool CQuorvinReaderApp::OnFileNew()
{
    // Only records the text; the message is left to ProcessShellCommand.
    m_startError =
        QCoreApplication::translate("CQuorvinReaderApp", "New charts cannot be made yet.");
    return false;
}

// The counterpart of Fail for opening files: it always records the text but stays silent while
// m_quietOpenErrors is set.
bool CQuorvinReaderApp::FailOpen(const QString& text)
{
    m_startError = text;
    if (!m_quietOpenErrors && m_messageFunction) {
        m_messageFunction(text);
    }
    return false;
}

// Opens one file and reports how it went. The document template does the work through the manager,
// while callbacks made during the read reach this open through m_read. False leaves the reason in
// m_startError.
bool CQuorvinReaderApp::OpenDocumentFile(const QString& path)
{
    m_startError.clear();
    if (!IsReadableRegularFile(path)) {
        return FailOpen(QCoreApplication::translate("CQuorvinReaderApp",
                                                    "\"%1\": no readable file of that name.")
                            .arg(path));
    }
    if (!m_docManager) {
        return FailOpen(OpenFailureText(path, kFileNoReaderOrWriter));
    }
    CReadProgress read(path, m_mainFrame.get(), m_readProgressDelay);
    // An open can start while another is still reading, so the outer read and path are kept and
    // put back afterwards. The pointer refers to a local object and must not outlive this call.
    CReadProgress* const outer = std::exchange(m_read, &read);
    const QString outerPath = std::exchange(m_openingPath, path);
    CQuorvinReaderDoc* document = m_docManager->OpenDocumentFile(path);
    m_read = outer;
    m_openingPath = outerPath;
    read.Finish();
    if (document == nullptr) {
        if (read.Cancelled()) {
            // The user stopped the read and knows it: nothing more to tell.
            m_startError = OpenFailureText(path, kFileStopped);
            return false;
        }
        // A refused file has left its text through ShowOpenError or ShowLostFormat. No text at all
        // means that the read worked but the template closed the document for want of a chart
        // page.
        if (m_startError.isEmpty()) {
            // The file opened but holds nothing to show.
            return FailOpen(
                QCoreApplication::translate("CQuorvinReaderApp", "\"%1\" holds no chart to show.")
                    .arg(path));
        }
        return false;
    }
    if (m_mainFrame) {
        m_mainFrame->SetActiveDocumentPath(document->GetPathName());
    }
    // Messages gathered during a successful read are told only now, when the document has its
    // title.
    ReportReadMessages(read, document->GetTitle());
    return true;
}

// Builds one message from the caller's text, the file, the reader's reason and the lines collected
// so far. It relies on m_read and m_openingPath, which OpenDocumentFile sets; outside an open,
// both are empty and the text goes out as it came.
void CQuorvinReaderApp::ShowOpenError(const QString& text, int loadResult)
{
    QString full = text;
    if (!m_openingPath.isEmpty() && !text.contains(m_openingPath)) {
        // The user is told which file it was.
        full += QStringLiteral(": \"%1\"").arg(m_openingPath);
    }
    if (m_read != nullptr && loadResult != 0 && !m_read->Cancelled()) {
        // Why the reader refused the file belongs with the failure, in the one message.
        full += QLatin1Char('\n') + OpenFailureText(m_openingPath, loadResult);
        for (const QString& line : m_read->MessageLines()) {
            full += QLatin1Char('\n') + line;
        }
    }
    // After the user stopped the read, the text is recorded without a message.
    if (m_read != nullptr && m_read->Cancelled()) {
        m_startError = full;
        return;
    }
    FailOpen(full);
}

// Only a warning: the open goes on, so m_startError must stay untouched, or OpenDocumentFile would
// take the text for a failure.
void CQuorvinReaderApp::ShowFormatWarning(const QString& path)
{
    const QString text =
        QCoreApplication::translate("CQuorvinReaderApp",
                                    "\"%1\" was made by a newer version; what this version "
                                    "does not know of it is not shown.")
            .arg(path);
    if (!m_quietOpenErrors && m_messageFunction) {
        m_messageFunction(text);
    }
}

void CQuorvinReaderApp::ShowLostFormat(const QString& path, const QString& versionText)
{
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the path is not replaced.
    FailOpen(QCoreApplication::translate("CQuorvinReaderApp",
                                         "\"%1\" was saved by %2, which this version cannot read.")
                 .arg(path, versionText));
}

// Prefers the document of the active child frame. Without a window, or when that frame has no
// document, the last one in the manager's list stands in; null when none is open.
CQuorvinReaderDoc* CQuorvinReaderApp::GetActiveDocument() const
{
    if (!m_docManager) {
        return nullptr;
    }
    if (auto* host = dynamic_cast<CQVRMainFrame*>(m_docManager->GetFrameHost())) {
        if (CQVRChildFrame* frame = host->GetActiveChildFrame()) {
            if (CQuorvinReaderDoc* document = m_docManager->FindDocumentOfFrame(frame)) {
                return document;
            }
        }
    }
    const std::vector<CQuorvinReaderDoc*> documents = m_docManager->GetDocuments();
    return documents.empty() ? nullptr : documents.back();
}

CProject* CQuorvinReaderApp::GetOpenProject() const
{
    CQuorvinReaderDoc* document = GetActiveDocument();
    return document != nullptr ? document->GetProject() : nullptr;
}

XChart* CQuorvinReaderApp::GetOpenChart() const
{
    // A null project must be ruled out before it is dereferenced for its current chart.
    CProject* project = GetOpenProject();
    XPtr<XChart> chart;
    if (project == nullptr || !GetCurrentChart(*project, &chart)) {
        return nullptr;
    }
    // The project holds its charts: the pointer stays good while the document is open.
    return chart.Get();
}

QString CQuorvinReaderApp::GetOpenPath() const
{
    CQuorvinReaderDoc* document = GetActiveDocument();
    return document != nullptr ? document->GetPathName() : QString();
}

// False when no open is running, so a read started in some other way cannot be stopped through
// here.
bool CQuorvinReaderApp::StopRequested()
{
    return m_read && m_read->StopRequested();
}

void CQuorvinReaderApp::ShowReadMessage(int32_t /*result*/, int32_t line, const QString& text)
{
    if (m_read) {
        m_read->AddMessage(line, text);
        return;
    }
    // A read that no open of this program runs has nobody else to tell.
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Tells what was left out of a chart that did open. A quiet open or a run without a window writes
// the lines to stderr; with a window there is a dialog as well.
void CQuorvinReaderApp::ReportReadMessages(const CReadProgress& read, const QString& title)
{
    if (!read.HasMessages()) {
        return;
    }
    const QStringList lines = read.MessageLines();
    if (m_quietOpenErrors || !m_mainFrame) {
        for (const QString& line : lines) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
    if (!m_mainFrame) {
        return;
    }
    // One dialog for all of them, which does not hold up the program: the chart is open.
    auto* box = new QMessageBox(
        QMessageBox::Information, qvplatform::ProgramName(),
        QCoreApplication::translate("CQuorvinReaderApp",
                                    "\"%1\" was opened, but not all of it could be read:")
            .arg(title),
        QMessageBox::Ok, m_mainFrame.get());
    box->setObjectName(QStringLiteral("readMessages"));
    // Nobody waits for the box, so it deletes itself when closed; its parent would delete it
    // otherwise.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    constexpr qsizetype kListedLines = 20;
    QString listed = lines.mid(0, kListedLines).join(QLatin1Char('\n'));
    // With 25 lines, the first 20 are listed, followed by "… and 5 more.", and the details hold
    // all 25.
    if (lines.size() > kListedLines) {
        listed +=
            QLatin1Char('\n') + QCoreApplication::translate("CQuorvinReaderApp", "… and %1 more.")
                                    .arg(lines.size() - kListedLines);
        box->setDetailedText(lines.join(QLatin1Char('\n')));
    }
    box->setInformativeText(listed);
    if (m_mainFrame->isVisible()) {
        box->open();
    } else {
        // The file of the command line opens before the window shows: the dialog comes once it
        // does, on top of it.
        QTimer::singleShot(0, box, [box] { box->open(); });
    }
}

// Called from ExitInstance and again from the destructor; the second call finds no documents and
// no frame left.
void CQuorvinReaderApp::CloseWindowsAndDocument()
{
    // Documents close with their windows; a frame that goes first takes its windows along.
    if (m_docManager) {
        m_docManager->CloseAllDocuments();
        // The manager keeps a plain pointer to the frame, so it is cleared before the frame is
        // deleted.
        m_docManager->SetFrameHost(nullptr);
    }
    m_mainFrame.reset();
}

// Tries to pass the raw arguments to a running copy. Only modes 4, 5 and 6 qualify. False means
// that nobody took them, and this copy carries on with its own start.
bool CQuorvinReaderApp::HandOverToRunningInstance(const CParamParser& parsed)
{
    const int mode = parsed.m_mode;
    if (!parsed.m_handOver || parsed.runEmbedded || (mode != 4 && mode != 5 && mode != 6)) {
        return false;
    }
    return HandOver::Send(HandOver::ServerName(), m_arguments, GetHandOverTimeout());
}

// An empty path is stored as well; StartSession then reopens nothing.
bool CQuorvinReaderApp::SaveLastOpened(const QString& path)
{
    return AppProfile::WriteString(kOptions, kLastOpened, path);
}

// The text "0" is kept as a real 0. Otherwise only a positive number counts: "250" gives 250,
// while "-5", "abc" and an absent value give 500.
int CQuorvinReaderApp::GetHandOverTimeout()
{
    const QString text = GetAppDataValue(kAppDataNewInstanceTimeout).trimmed();
    if (text == QLatin1String("0")) {
        return 0;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : kDefaultHandOverTimeout;
}

void CQuorvinReaderApp::OnOptions()
{
    COptionsSheet sheet(this, nullptr);
    if (sheet.exec() != QDialog::Accepted) {
        return;
    }
    // Accepted options are written at once and do not wait for the end of the run. The open window
    // then takes the new style.
    Save();
    if (m_mainFrame) {
        m_mainFrame->ReapplyUiStyle(m_uiStyle);
    }
    RefreshWelcomePage();
}

void CQuorvinReaderApp::AddApplicationCommands()
{
    struct SAppCommand {
        int id;
        const char* text;
        QKeySequence keys;
        std::function<void()> run;
    };
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; the translation itself
    // happens in the loop, after LoadTranslation has run.
    const SAppCommand commands[] = {
        {kCmdFileOpen, QT_TRANSLATE_NOOP("CQuorvinReaderApp", "&Open..."), QKeySequence::Open,
         [this] { OnFileOpen(); }},
        {kCmdAbout,
         QT_TRANSLATE_NOOP("CQuorvinReaderApp", "&About Quorvin Reader..."),
         {},
         [this] { ShowAboutBox(); }},
        {kCmdOptions,
         QT_TRANSLATE_NOOP("CQuorvinReaderApp", "&Options..."),
         {},
         [this] { OnOptions(); }},
    };
    for (const SAppCommand& command : commands) {
        // A direct child of the frame named after its id: the ribbon's buttons and the keys
        // reach it as one of the frame's own commands.
        auto* action = new QAction(QCoreApplication::translate("CQuorvinReaderApp", command.text),
                                   m_mainFrame.get());
        action->setObjectName(QStringLiteral("command%1").arg(command.id));
        action->setShortcut(command.keys);
        m_mainFrame->addAction(action);
        // The action is also the connection's context, so the connection ends with it. The
        // function is copied into the connection and does not depend on the local table.
        QObject::connect(action, &QAction::triggered, action, command.run);
    }
}

// Asks for a file and opens it. False covers a cancelled dialog, a "No" to the read-only question
// and a failed open alike.
bool CQuorvinReaderApp::OnFileOpen()
{
    // Lets pending work such as repainting finish before the dialog comes up, while clicks and
    // keys stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CChartPreview preview(this);
    FileDialogRequest request;
    request.owner = m_mainFrame.get();
    request.title = LoadResString(kStrOpenDialogTitle);
    request.filter = LoadResString(kStrOpenDialogFilter);
    request.dialogFlags = kOfnFileMustExist | kOfnPathMustExist | kOfnHideReadOnly;
    request.requestFlags = kFolderCharts | kDlgAllowPreview;
    request.preview = &preview;
    if (!RunOpenFileDialog(request) || request.fileBuffer.isEmpty()) {
        return false;
    }
    const QString path = request.fileBuffer;
    const QFileInfo info(path);
    // A file that cannot be written to can still be read, so the user is asked and not turned
    // away.
    if (info.exists() && !info.isWritable()) {
        const QString question = LoadResString(kStrOpenReadOnly)
                                     .replace(QLatin1String("%s"), QDir::toNativeSeparators(path));
        if (QMessageBox::question(m_mainFrame.get(), QApplication::applicationDisplayName(),
                                  question,
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return false;
        }
    }
    return OpenDocumentFile(path);
}

void CQuorvinReaderApp::ShowAboutBox()
{
    CAboutDlg about(m_language, m_programFolder, m_mainFrame.get());
    about.exec();
}

// The base class changes the list first, so that the refreshed welcome page already shows the new
// entry.
void CQuorvinReaderApp::AddToRecentFileList(const QString& path)
{
    CReaderOptions::AddToRecentFileList(path);
    RefreshWelcomePage();
}

// Handles requests sent by kind, with a file path as argument where one is needed. Unknown kinds
// and an empty path are ignored.
void CQuorvinReaderApp::OnMiscEvent(int kind, const QString& argument)
{
    switch (kind) {
        case kCmdOpenFile:
            if (!argument.isEmpty()) {
                OpenDocumentFile(argument);
            }
            break;
        case kCmdOpen:
        case kCmdHelp:
            if (m_mainFrame) {
                const int command = kind == kCmdOpen
                                        ? kCmdFileOpen
                                        : nmQVUI::Ribbons::CRbnRightBtnItem::kHelpCommand;
                if (kind == kCmdHelp) {
                    m_mainFrame->activateWindow();
                    m_mainFrame->setFocus();
                }
                QPointer<CQVRMainFrame> frame(m_mainFrame.get());
                // The command waits for the event loop, so the sender's handler returns before a
                // dialog opens. The frame is the timer's context and is tested again, as it may be
                // gone by then.
                QTimer::singleShot(0, frame, [frame, command] {
                    if (frame) {
                        frame->OnRibbonCommand(command);
                    }
                });
            }
            break;
        default:
            break;
    }
}

void CQuorvinReaderApp::RefreshWelcomePage()
{
    // There is no panel in a run without windows, nor before the panels are created, so callers
    // need not check.
    if (CWelcomePanel* panel = GetWelcomePanel(this)) {
        panel->RefreshPage();
    }
}

QWidget* CQuorvinReaderApp::GetMainAppWindow()
{
    return m_mainFrame.get();
}

// Does nothing without a window or before it has a palette manager.
void CQuorvinReaderApp::ShowFindByPhotoPanel(bool show)
{
    nmQVUI::CPaletteManager* palettes = m_mainFrame ? m_mainFrame->GetPaletteManager() : nullptr;
    if (palettes == nullptr) {
        return;
    }
    if (show) {
        palettes->ShowPalette(CQVPalette::kFindByPhoto);
    } else {
        palettes->HidePalette(CQVPalette::kFindByPhoto);
    }
}

CQVView* CQuorvinReaderApp::GetActiveChartView()
{
    return m_mainFrame ? m_mainFrame->GetActiveChartView() : nullptr;
}

// Null until InitInstance has created the cache; the application keeps ownership.
Report::IPredefinedReportCache* CQuorvinReaderApp::GetPredefinedReports()
{
    return m_reports.get();
}

}  // namespace ywx
