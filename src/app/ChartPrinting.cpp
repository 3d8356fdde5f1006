/*
 * Runs a print or conversion asked for on the command line. The parsed line is checked first, the
 * application opens the chart file, a local view shows its chart, and the mode then picks the way
 * out: the stored printer, a named printer, a PDF file or an HTML page. Printers and PDF share one
 * print call of the view and differ in the QPrinter handed to it, while HTML is written from the
 * view's scene. A failure comes back as false with a translated sentence in the error string.
 */
#include "app/ChartPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include "app/CParamParser.h"
#include "app/CQVExtView.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/SaveChart.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/XPrinterSystem.h"
#include "ui/grid/GridPrinting.h"

namespace ywx {

namespace {

// Modes and print kinds of the parsed command line.
constexpr int kModePrint = 5;
constexpr int kModePrintTo = 6;
constexpr int kModePrintKind = 7;
constexpr int kKindPr = 2;
constexpr int kKindW = 3;
constexpr int kKindPp = 4;
constexpr int kKindO = 5;
constexpr int kKindHtml = 7;
constexpr int kKindPdf = 8;

// The print kinds that only name an output this version does not make.
const char* KindName(int kind)
{
    // These names complete the "-p%1" message of CheckCommandLinePrint: kind 3 gives "w" and so
    // "-pw". PDF and HTML are answered there before a name is needed, and an unknown kind leaves a
    // bare "-p".
    switch (kind) {
        case kKindPr:
            return "pr";
        case kKindW:
            return "w";
        case kKindPp:
            return "pp";
        case kKindO:
            return "o";
        default:
            return "";
    }
}

QString Tr(const char* text)
{
    // The text is looked up as it stands in the source, so placeholders such as %1 are filled in
    // after this call.
    return QCoreApplication::translate("ChartPrinting", text);
}

// Prints the shown chart as the Print command does without its dialog.
bool PrintShownChart(CQVExtView& view, QPrinter* printer, QString& error)
{
    if (view.PrintChart(true, printer)) {
        return true;
    }
    // The view's own reason goes first; the general sentence stands in when the view left none, so
    // false comes with a text.
    error = view.GetLastPrintError().isEmpty() ? Tr("The chart could not be printed.")
                                               : view.GetLastPrintError();
    return false;
}

bool WritePdf(CQVExtView& view, const QString& target, QString& error)
{
    const QFileInfo info(target);
    // The file appears whole or not at all: the pages go to a file beside it first.
    QTemporaryFile part(QDir(info.absolutePath()).filePath(QStringLiteral(".qv-XXXXXX.pdf")));
    // Opening creates the file and settles its unique name. A target that is a directory is
    // refused before any page is made.
    if (info.isDir() || !part.open()) {
        error = Tr("\"%1\" cannot be written.").arg(target);
        return false;
    }
    // Closed again because the printer writes to the file by its name. The object stays alive and
    // removes the file on each early return below.
    part.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part.fileName());
    printer.setCreator(QCoreApplication::applicationName());
    if (!PrintShownChart(view, &printer, error)) {
        return false;
    }
    // QFile::rename does not replace an existing file, so the old target has to go first; by now
    // the pages have been printed.
    if (QFile::exists(target) && !QFile::remove(target)) {
        error = Tr("\"%1\" cannot be written.").arg(target);
        return false;
    }
    // A temporary file is private to its owner; the output is an ordinary file.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (!QFile::rename(part.fileName(), target)) {
        error = Tr("\"%1\" cannot be written.").arg(target);
        return false;
    }
    part.setAutoRemove(false);
    return true;
}

bool PrintOnPrinter(CQVExtView& view, const QString& name, QString& error)
{
    QPrinter printer(QPrinter::HighResolution);
    CPrinterSettings settings;
    XPrinterSystem* printers = GetPrinterSystem();
    if (printers == nullptr || !printers->GetPrinterDefaults(name, settings)) {
        // Without a printer system, or without defaults for this name, the job runs on default
        // settings, and whatever the failed call left in them is dropped.
        settings = CPrinterSettings{};
    }
    settings.printerName = name;
    SetUpPrinterForJob(settings, printer);
    printer.setPrinterName(name);
    return PrintShownChart(view, &printer, error);
}

}  // namespace

bool IsCommandLinePrint(const CParamParser& line)
{
    return line.m_mode == kModePrint || line.m_mode == kModePrintTo ||
           line.m_mode == kModePrintKind;
}

QString CheckCommandLinePrint(const CParamParser& line)
{
    // A line that asks for no print run gives an empty answer too, so empty alone does not mean
    // there is something to print.
    if (!IsCommandLinePrint(line)) {
        return {};
    }
    if (line.fileName.isEmpty()) {
        return Tr("No chart file to print was given.");
    }
    if (line.m_mode == kModePrintTo && line.printerName.isEmpty()) {
        return Tr("\"-pt\" needs the name of a printer after the chart file.");
    }
    if (line.m_mode != kModePrintKind) {
        return {};
    }
    // Only PDF and HTML pass, and both need a second file. RunCommandLinePrint relies on this when
    // it treats what is not HTML as PDF.
    switch (line.m_printKind) {
        case kKindPdf:
            return line.m_secondFile.isEmpty()
                       ? Tr("\"-ppdf\" needs the name of the PDF file after the chart file.")
                       : QString();
        case kKindHtml:
            return line.m_secondFile.isEmpty()
                       ? Tr("\"-phtml\" needs the name of the HTML page after the chart file.")
                       : QString();
        default:
            return Tr("\"-p%1\": this kind of printing from the command line is not available.")
                .arg(KindName(line.m_printKind));
    }
}

bool RunCommandLinePrint(CQuorvinReaderApp& app, const CParamParser& line, QString& error)
{
    error = CheckCommandLinePrint(line);
    if (!error.isEmpty()) {
        return false;
    }
    if (!app.OpenDocumentFile(line.fileName)) {
        error = app.GetStartError();
        if (error.isEmpty()) {
            error = Tr("\"%1\" cannot be opened.").arg(line.fileName);
        }
        return false;
    }
    XChart* chart = app.GetOpenChart();
    if (chart == nullptr) {
        error = Tr("\"%1\" holds no chart to print.").arg(line.fileName);
        return false;
    }
    CQVExtView view(nullptr);
    view.SetQuiet(true);
    if (CQuorvinReaderDoc* document = app.GetActiveDocument()) {
        view.SetDocumentName(document->GetTitle());
    }
    view.OnInitialUpdate();
    if (!view.ShowChart(chart, nullptr, nullptr)) {
        error = Tr("\"%1\" holds no chart to print.").arg(line.fileName);
        return false;
    }
    // What "-p" prints: the chart as it opens, every page, one copy.
    PrintRange& range = CQVExtView::GetPrintRange(CQVExtView::kRangeChart);
    // The range is reached by reference through the class and not through this view, so limits set
    // earlier would otherwise carry over into this run.
    range = PrintRange{};
    switch (line.m_mode) {
        case kModePrint: {
            // The null printer passed below leaves the choice to the view, so stored print data
            // must exist before that call.
            IPrintDataHolder* holder = GetPrintDataHolder();
            if (holder == nullptr || holder->GetPrintData() == nullptr) {
                error = Tr("No printer is set up to print \"%1\" on.").arg(line.fileName);
                return false;
            }
            return PrintShownChart(view, nullptr, error);
        }
        case kModePrintTo:
            if (QPrinterInfo::printerInfo(line.printerName).isNull()) {
                error = Tr("\"%1\": no printer of that name.").arg(line.printerName);
                return false;
            }
            return PrintOnPrinter(view, line.printerName, error);
        default:
            break;
    }
    if (line.m_printKind == kKindHtml) {
        // The page of the chart as it opens, with its picture beside it.
        CQVChart* scene = view.GetChart();
        if (scene == nullptr || !SaveChartSceneAsHtml(*scene, line.m_secondFile)) {
            error = Tr("\"%1\" cannot be written.").arg(line.m_secondFile);
            return false;
        }
        return true;
    }
    return WritePdf(view, line.m_secondFile, error);
}

}  // namespace ywx
