/*
 * Writes exported table text into .xlsx workbooks through CXlsxSheetWriter and, when asked, opens
 * them for the user. ExportToExcel does this in one call from the text it is given. CExcelApp does
 * it in steps: Start resets the state, PasteIntoActiveSheet copies the clipboard, and
 * SaveActiveSheetAs writes the file, or Finish does if nothing was saved and the sheet is to be
 * shown. SendTableTextToSpreadsheet drives those steps for the side panels. The opener and the
 * message handler are shared by the whole process.
 */
#include "print/export/CExcelApp.h"

#include "print/export/CCopyTableInfo.h"
#include "util/CSysInfo.h"
#include "util/RegSettings.h"
#include "util/StringTable.h"
#include "util/UserFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryFile>

namespace nmExport {

namespace {

constexpr int kStrCannotOpenExcel = 61241;
constexpr int kStrExcelError = 2000;
constexpr int kStrFormatNotWritable = 2002;
// From this version on the name's ending chooses the file format.
constexpr int kFirstOpenXmlVersion = 12;

// A function-local static is built at first use, so the setter works however early it is called.
// An empty function stands for the default behaviour.
SpreadsheetOpener& Opener()
{
    static SpreadsheetOpener opener;
    return opener;
}

SpreadsheetMessageHandler& MessageHandler()
{
    static SpreadsheetMessageHandler handler;
    return handler;
}

void ShowSpreadsheetMessage(QWidget* parent, const QString& text)
{
    if (const SpreadsheetMessageHandler& handler = MessageHandler()) {
        handler(parent, text);
        return;
    }
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

// A new, empty file of our own in the temporary folder that a shown sheet is written to; it
// stays after the program ends, since the spreadsheet program reads it later.
bool MakeTemporaryWorkbookPath(QString& path)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/QuorvinExport-XXXXXX.xlsx"));
    // Must be off before the object goes out of scope, or its destructor would delete the file
    // whose path is returned.
    file.setAutoRemove(false);
    if (!file.open()) {
        return false;
    }
    path = file.fileName();
    file.close();
    return true;
}

CSpreadsheetError FormatNotWritableError(const QString& path)
{
    CSpreadsheetError error;
    error.code = kErrorFormatNotWritable;
    error.meaning = ywx::LoadResString(kStrFormatNotWritable);
    error.source = QApplication::applicationDisplayName();
    error.description = QDir::toNativeSeparators(path);
    return error;
}

// The printf-style pattern with its one "%08lx" and its "%s" filled left to right.
QString FillErrorPattern(const QString& pattern, uint32_t code, const QStringList& texts)
{
    // The pattern is scanned once and inserted texts are not scanned again, so a path containing
    // "%s" comes out unchanged. Code 0x1F fills "%08lx" as 0000001f, and a "%s" with no text left
    // gives nothing.
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.mid(i, 5) == QLatin1String("%08lx")) {
            out += QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0'));
            i += 4;
        } else if (pattern.mid(i, 2) == QLatin1String("%s")) {
            out += next < texts.size() ? texts[next++] : QString();
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

int SpreadsheetVersion()
{
    return ywx::GetSysInfo().GetExcelVersion();
}

int SaveFormatForName(const QString& path, int version)
{
    if (version < kFirstOpenXmlVersion) {
        return kSaveFormatDefault;
    }
    // The test is case-sensitive: with version 12, "a.xls" gives kSaveFormatExcel8, while "a.XLS"
    // and "a.xlsx" give kSaveFormatOpenXml. With version 11 all three give kSaveFormatDefault.
    return path.endsWith(QLatin1String(".xls"), Qt::CaseSensitive) ? kSaveFormatExcel8
                                                                   : kSaveFormatOpenXml;
}

void SetSpreadsheetOpener(SpreadsheetOpener opener)
{
    Opener() = std::move(opener);
}

bool OpenSpreadsheetFile(const QString& path)
{
    if (const SpreadsheetOpener& opener = Opener()) {
        return opener(path);
    }
    return ywx::OpenFileWithShellOnce(path);
}

void SetSpreadsheetMessageHandler(SpreadsheetMessageHandler handler)
{
    MessageHandler() = std::move(handler);
}

QString ExcelErrorText(const CSpreadsheetError& error)
{
    return FillErrorPattern(ywx::LoadResString(kStrExcelError), error.code,
                            {error.meaning, error.source, error.description});
}

void ShowExcelError(QWidget* parent, const CSpreadsheetError& error)
{
    ShowSpreadsheetMessage(parent, ExcelErrorText(error));
}

bool ExportToExcel(QWidget* parent, bool fitColumns, const QString& fileName,
                   const std::vector<TableCellInfo>* cells, bool show, const QString& tableText)
{
    QString path = fileName;
    // Checked before the writer is created, so a refused name leaves an existing file of that name
    // untouched.
    if (!path.isEmpty() && SaveFormatForName(path, SpreadsheetVersion()) == kSaveFormatExcel8) {
        ShowExcelError(parent, FormatNotWritableError(path));
        return false;
    }
    if (path.isEmpty()) {
        if (!show) {
            return true;  // neither kept nor shown: nothing to write
        }
        if (!MakeTemporaryWorkbookPath(path)) {
            ShowSpreadsheetMessage(parent, ywx::LoadResString(kStrCannotOpenExcel));
            return false;
        }
    }
    const CSheetFormatPlan plan(cells, false);
    const QString dateFormat =
        plan.HasDates() ? SpreadsheetDateFormat(ywx::GetRegSettings().shortDateFormat) : QString();
    CXlsxSheetWriter writer(path, plan, dateFormat, fitColumns);
    writer.WriteTableText(tableText, cells);
    if (!writer.Close()) {
        // By now path is filled in either way, so fileName has to tell whether the file is our own
        // temporary one. A file the caller named is not removed here.
        if (fileName.isEmpty()) {
            QFile::remove(path);
        }
        ShowExcelError(parent, writer.Error());
        return false;
    }
    if (show && !OpenSpreadsheetFile(path)) {
        ShowSpreadsheetMessage(parent, ywx::LoadResString(kStrCannotOpenExcel));
        return false;
    }
    return true;
}

bool SendTableTextToSpreadsheet(QWidget* parent, const QString& tableText,
                                const std::vector<TableCellInfo>* cells)
{
    CExcelApp excel;
    if (!excel.Start()) {
        ShowSpreadsheetMessage(parent, ywx::LoadResString(kStrCannotOpenExcel));
        return false;
    }
    if (tableText.isEmpty()) {
        excel.Finish(false);
        return false;
    }
    // PasteIntoActiveSheet takes its text from the clipboard, so the text must be there first.
    // What the user had copied is replaced.
    QGuiApplication::clipboard()->setText(tableText);
    if (!excel.PasteIntoActiveSheet(cells, true) || !excel.Finish(true)) {
        // A failed write leaves an error with details. A temporary file that can't be made or a
        // workbook that can't be opened leaves none, so the general message is shown.
        if (excel.GetLastError().IsSet()) {
            ShowExcelError(parent, excel.GetLastError());
        } else {
            ShowSpreadsheetMessage(parent, ywx::LoadResString(kStrCannotOpenExcel));
        }
        return false;
    }
    return true;
}

}  // namespace nmExport

// ---- CExcelApp ----

struct CExcelApp::CState {
    bool started = false;
    bool pasted = false;
    bool fitColumns = false;
    // Copied at paste time, so later clipboard changes do not reach the sheet.
    QString text;
    nmExport::CSheetFormatPlan plan;
    QString savedPath;
    nmExport::CSpreadsheetError error;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete CState to
// delete it, and the header only declares it.
CExcelApp::CExcelApp() : m_state(std::make_unique<CState>()) {}
CExcelApp::~CExcelApp() = default;

// Replaces the whole state, so text, saved path and error of an earlier session do not carry over.
// No spreadsheet program is launched until Finish opens the file.
bool CExcelApp::Start()
{
    *m_state = CState();
    m_state->started = true;
    return true;
}

bool CExcelApp::PasteIntoActiveSheet(const std::vector<TableCellInfo>* cells, bool fitColumns)
{
    if (!m_state->started) {
        return false;
    }
    m_state->text = QGuiApplication::clipboard()->text();
    m_state->plan = nmExport::CSheetFormatPlan(cells, true);
    m_state->fitColumns = fitColumns;
    m_state->pasted = true;
    return true;
}

bool CExcelApp::WriteSheet(const QString& path)
{
    nmExport::CXlsxSheetWriter writer(path, m_state->plan, QString(), m_state->fitColumns);
    writer.WriteTableText(m_state->text);
    if (!writer.Close()) {
        m_state->error = writer.Error();
        return false;
    }
    return true;
}

bool CExcelApp::SaveActiveSheetAs(const QString& path)
{
    if (!m_state->started) {
        return false;
    }
    if (nmExport::SaveFormatForName(path, nmExport::SpreadsheetVersion()) ==
        nmExport::kSaveFormatExcel8) {
        m_state->error = nmExport::FormatNotWritableError(path);
        return false;
    }
    if (!WriteSheet(path)) {
        return false;
    }
    // Set only after a successful write, so Finish never opens a name whose save failed.
    m_state->savedPath = path;
    return true;
}

bool CExcelApp::Finish(bool show)
{
    if (!m_state->started) {
        return false;
    }
    // Cleared before any work, so the session is over whatever the outcome: another paste, save or
    // Finish answers false until the next Start.
    m_state->started = false;
    if (!show) {
        return true;
    }
    QString path = m_state->savedPath;
    if (path.isEmpty()) {
        if (!nmExport::MakeTemporaryWorkbookPath(path)) {
            return false;
        }
        if (!WriteSheet(path)) {
            QFile::remove(path);
            return false;
        }
    }
    return nmExport::OpenSpreadsheetFile(path);
}

const nmExport::CSpreadsheetError& CExcelApp::GetLastError() const
{
    // The error outlasts later successful writes and is cleared by Start. The reference is good
    // only as long as this object lives.
    return m_state->error;
}
