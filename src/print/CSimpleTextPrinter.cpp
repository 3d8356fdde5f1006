/*
 * Prints plain text page by page, after asking the user for a printer. PrintTextWithDialog seeds
 * the print dialog with the default printer's settings and turns the answers into a QPrinter, and
 * PrintTextOn scales, paginates and draws. Both split the text with SplitLines, so the early test
 * for empty text and the printed pages agree on what counts as a line. Heights are set in
 * reference pixels and become printer dots through one scale factor.
 */
#include "print/CSimpleTextPrinter.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "layout/PrintRange.h"
#include "print/CPrintDlgEx.h"
#include "print/PrintMessages.h"
#include "text/page/PrinterSettings.h"
#include "text/page/XPrinterSystem.h"
#include "ui/grid/GridPrinting.h"
#include "util/ScreenDpi.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kStrNoDefaultPrinter = 12627;
// A tab prints as this many blanks.
constexpr int kTabWidth = 4;
// The font is three quarters of the line height.
constexpr double kFontHeight = 13.5;
const char* const kFontFamily = "Liberation Sans";

}  // namespace

// The screen resolution is read once, at construction, and later changes only through
// SetReferenceDpi.
CSimpleTextPrinter::CSimpleTextPrinter() : m_referenceDpi(GetScreenDpi().x) {}

CSimpleTextPrinter::~CSimpleTextPrinter() = default;

bool CSimpleTextPrinter::HasPrinter()
{
    QString name;
    XPrinterSystem* printers = GetPrinterSystem();
    // A missing printer system counts as having no default printer.
    return printers != nullptr && printers->GetDefaultPrinter(name);
}

bool CSimpleTextPrinter::PreparePrinter(QWidget* parent)
{
    if (HasPrinter()) {
        return true;
    }
    ShowPrintMessage(parent, LoadResString(kStrNoDefaultPrinter), EPrintMessageKind::kError);
    return false;
}

QStringList CSimpleTextPrinter::SplitLines(const QString& text)
{
    QString plain = text;
    // CR LF is folded first, or a CR would stay on each line and keep blank lines from being
    // dropped as empty. A line of only blanks or tabs is not empty and still takes up a printed
    // line.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\t'), QString(kTabWidth, QLatin1Char(' ')));
    return plain.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int CSimpleTextPrinter::LinesPerPage(int printableHeight, double scale)
{
    // Written as !(scale > 0) so that NaN is turned away too; scale <= 0 would let it through.
    if (!(scale > 0) || printableHeight <= 0) {
        return 0;
    }
    // Dots become whole reference pixels before the division. A height of 6600 dots at scale 6.25
    // gives 1056 pixels, and 1056 / 18 is 58.67, so 58 lines fit.
    const double available = std::trunc(printableHeight / scale);
    return static_cast<int>(available / kLineHeight);
}

bool CSimpleTextPrinter::PrintTextWithDialog(const QString& text, const QString& documentName,
                                             QWidget* parent)
{
    if (SplitLines(text).isEmpty()) {
        return false;
    }
    if (!PreparePrinter(parent)) {
        return true;
    }
    CPrinterSettings settings;
    if (XPrinterSystem* printers = GetPrinterSystem()) {
        QString name;
        // If the defaults cannot be read, the settings start afresh. The name is written
        // afterwards, so the reset cannot clear it.
        if (printers->GetDefaultPrinter(name) && !printers->GetPrinterDefaults(name, settings)) {
            settings = CPrinterSettings{};
        }
        settings.printerName = name;
    }
    // The orientation comes from m_landscape and overrides the printer's default. Its bit is added
    // to the fields already marked, which keep their values.
    settings.fields |= CPrinterSettings::kFieldOrientation;
    settings.orientation = m_landscape ? CPrinterSettings::kLandscape : CPrinterSettings::kPortrait;

    PrintRange range;
    CPrintDlgEx dialog(range, true, false, false, parent);
    dialog.SetPrinterSettings(settings);
    // Every page prints: the dialog offers no page range.
    dialog.SetPageRangeShown(false);
    // A dialog that reports being closed after a change ends like a cancelled one, even if it was
    // accepted.
    if (dialog.exec() != QDialog::Accepted || dialog.IsClosedAfterChange()) {
        return true;
    }
    range = dialog.GetPrintRange();
    settings = dialog.GetPrinterSettings();

    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinterForJob(settings, printer);
    printer.setCopyCount(std::max(range.copies, 1));
    printer.setCollateCopies(range.collate != 0);
    if (range.printToFile) {
        QString path;
        if (!AskPrintFileName(parent, path)) {
            return true;
        }
        // This follows SetUpPrinterForJob, so the PDF output has the last word over the printer
        // chosen there.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
    return PrintTextOn(text, printer, documentName);
}

bool CSimpleTextPrinter::PrintTextOn(const QString& text, QPrinter& printer,
                                     const QString& documentName)
{
    const QStringList lines = SplitLines(text);
    if (lines.isEmpty()) {
        return false;
    }
    // A reference of zero or less, or NaN, is replaced by the default resolution of SScreenDpi
    // before it is used as a divisor.
    const double referenceDpi = m_referenceDpi > 0 ? m_referenceDpi : SScreenDpi{}.x;
    const double scale = printer.logicalDpiX() / referenceDpi;
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const int perPage = LinesPerPage(printable.height(), scale);
    // A line must fit somewhere, or the rest of the text would be lost without a word.
    if (perPage < 1) {
        return false;
    }
    printer.setDocName(documentName.isEmpty() ? LoadResString(kStrDocumentName) : documentName);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    QFont font(QString::fromLatin1(kFontFamily));
    font.setStyleStrategy(QFont::PreferOutline);
    font.setWeight(QFont::Normal);
    // At scale 6.25 the font is 84 dots high in a line of 112. The lower bound of 1 is needed at
    // tiny scales, as QFont does not take a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(kFontHeight * scale)));
    painter.setFont(font);
    painter.setPen(QPen(Qt::black));
    painter.setBackgroundMode(Qt::TransparentMode);
    const int lineHeight = static_cast<int>(kLineHeight * scale);
    for (qsizetype first = 0; first < lines.size(); first += perPage) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on. With 130 lines at 58 per page, first takes the values 0, 58 and 116, and the
        // last page holds 14 lines.
        if (first > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const qsizetype last = std::min<qsizetype>(first + perPage, lines.size());
        for (qsizetype i = first; i < last; ++i) {
            const int top = static_cast<int>(kLineHeight * static_cast<double>(i - first) * scale);
            const QRect line(0, top, printable.width(), lineHeight);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             lines.at(i));
        }
    }
    return painter.end();
}

}  // namespace ywx
