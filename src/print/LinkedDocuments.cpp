/*
 * Finds the documents that printed charts link to and sends the chosen ones to a printer. Links
 * come from the link fields of the boxes and from the drawings of the charts, and both pass
 * through one gathering that filters them, resolves them to paths and drops repeats. The list then
 * goes to a selection dialog and the user's choice to a progress dialog, whose failures are shown
 * at the end. A separate check judges by its first bytes whether a file can be printed.
 */
#include "print/LinkedDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "model/CChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "print/CPrintLinksDlg.h"
#include "print/CPrintLinksProgressDlg.h"
#include "print/LinkTests.h"
#include "print/PrintMessages.h"
#include "styles/CDrawingStyle.h"

namespace ywx {

namespace {

// How much of a file tells its type.
constexpr qint64 kSniffBytes = 4096;

QString Tr(const char* text)
{
    return QCoreApplication::translate("LinkedDocuments", text);
}

// The link of a drawing; empty when it has none.
QString DrawingLink(XObj* item)
{
    const XPtr<XChDrawing> drawing = XPtr<XChDrawing>::Cast(item);
    if (!drawing) {
        return {};
    }
    CDrawingStyle style(CDrawingStyle::kMaskText2);
    QString link;
    // The call can succeed without delivering the link text, so the mask is looked at again before
    // the text is read.
    if (drawing->GetDrawingStyle(style) && (style.mask & CDrawingStyle::kMaskText2) != 0) {
        style.text2.GetString(link);
    }
    return link;
}

// Calls the visitor with the link of every drawing of the chart's two drawing lists until it
// answers true; true then.
template <typename Visitor>
bool ForEachDrawingLink(XChart* chart, Visitor&& visitor)
{
    // The free drawings come before the anchored ones, which settles their order in the gathered
    // list. When the chart does not give one of the lists, the other is still read.
    for (const bool anchored : {false, true}) {
        XPtr<XIterator> drawings;
        const bool listed =
            anchored ? chart->GetAnchoredDrawings(drawings) : chart->GetFreeDrawings(drawings);
        if (!listed || !drawings) {
            continue;
        }
        for (const XPtr<XObj>& item : ItemsOf(drawings.Get())) {
            if (visitor(DrawingLink(item.Get()))) {
                return true;
            }
        }
    }
    return false;
}

// The vector travels through the callback's context pointer, since the lambda captures nothing. A
// null project, or one that is not a CProject, gives an empty list.
std::vector<XChart*> ChartsOf(XProject* project)
{
    std::vector<XChart*> charts;
    if (auto* data = dynamic_cast<CProject*>(project)) {
        data->ForEachChart(
            [](XChart* chart, void* context) {
                static_cast<std::vector<XChart*>*>(context)->push_back(chart);
            },
            &charts);
    }
    return charts;
}

// Goes from the chart to its data object and on to that object's factory, which is asked for the
// project. Null as soon as one of the steps gives nothing.
XProject* ProjectOfChart(XChart* chart)
{
    CDataUnknown* data = chart != nullptr ? chart->AsDataObject() : nullptr;
    XObj* factory = data != nullptr ? data->GetFactory() : nullptr;
    return factory != nullptr ? factory->AsProject() : nullptr;
}

// The ids are collected once, before the boxes are walked, so that a box can be asked for just
// these fields. Without ids the walk over the boxes is left out altogether.
std::vector<int32_t> LinkFieldIds(XProject* project)
{
    std::vector<int32_t> ids;
    XPtr<XIterator> definitions;
    if (project == nullptr) {
        return ids;
    }
    project->GetFieldDefs(definitions);
    if (!definitions) {
        return ids;
    }
    for (const XPtr<XObj>& item : ItemsOf(definitions.Get())) {
        XChFieldDef* definition = item ? item->AsFieldDef() : nullptr;
        if (definition != nullptr && IsLinkFieldDef(definition)) {
            ids.push_back(definition->GetId());
        }
    }
    return ids;
}

// The set the gathering fills: each target once, in the order first met.
struct SGathering {
    const std::vector<int32_t>* fieldIds = nullptr;
    QString baseFolder;
    QSet<QString> seenTargets;
    QSet<QString> seenDocuments;
    QStringList documents;

    // Two sets guard the list. The first holds raw link texts and spares a repeated one from being
    // tested and resolved again; the second holds results and catches different spellings of one
    // file. With the base folder "/c", the links "a.pdf" and "./a.pdf" are two targets, but both
    // resolve to "/c/a.pdf" and give one entry.
    void Add(const QString& target)
    {
        if (target.isEmpty() || seenTargets.contains(target)) {
            return;
        }
        seenTargets.insert(target);
        if (!IsPrintableLinkTarget(target)) {
            return;
        }
        QString document;
        // A target that is no local path stays in the list as it was written, so the user sees it
        // in the selection instead of missing it.
        if (!ResolveLinkedDocument(target, baseFolder, document)) {
            document = target;
        }
        if (!seenDocuments.contains(document)) {
            seenDocuments.insert(document);
            documents.push_back(document);
        }
    }
};

// Callback of the position walk; the context is the SGathering, whose fieldIds must be set before
// the walk starts. One box can add several links, one for each link field it has a value for.
void GatherBoxLinks(XChPosition* position, void* context)
{
    auto& gathering = *static_cast<SGathering*>(context);
    QString link;
    for (const int32_t id : *gathering.fieldIds) {
        XPtr<XChField> value;
        if (position->FindFieldFormat(id, &value) && value &&
            GetKind32ValueText(value.Get(), link)) {
            gathering.Add(link);
        }
    }
}

bool IsTextContent(const QByteArray& head)
{
    // The byte is compared as unsigned: where char is signed, bytes from 0x80 up would be negative
    // and count as control characters. Tab, line feed, carriage return and form feed are allowed
    // because plain text uses them.
    for (const char byte : head) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            return false;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder.decode(head);
    return !decoder.hasError();
}

}  // namespace

// A link field in the project is enough for a yes, whatever its values hold, so no box is visited.
// The drawings are looked at only when there is no such field, and there the link itself must pass
// the test.
bool HasPrintableLinks(XProject* project)
{
    if (project == nullptr) {
        return false;
    }
    XPtr<XIterator> definitions;
    project->GetFieldDefs(definitions);
    if (definitions && definitions->Reset()) {
        XPtr<XObj> item;
        while (definitions->Next(item) && item) {
            XChFieldDef* definition = item->AsFieldDef();
            if (definition != nullptr && IsLinkFieldDef(definition)) {
                return true;
            }
        }
    }
    for (XChart* chart : ChartsOf(project)) {
        // The visitor returns the result of the test, so the search ends at the first link that
        // passes.
        if (chart != nullptr && ForEachDrawingLink(chart, [](const QString& link) {
                return IsPrintableLinkTarget(link);
            })) {
            return true;
        }
    }
    return false;
}

QStringList GatherLinkedDocuments(const std::vector<SPrintedChart>& charts,
                                  const QString& baseFolder)
{
    SGathering gathering;
    gathering.baseFolder = baseFolder;
    if (charts.empty() || charts.front().chart == nullptr) {
        return {};
    }
    // The link fields are taken from the first chart's project and used for all the charts, so the
    // list is expected to hold charts of one project. A null first chart has already ended the
    // gathering with an empty list.
    const std::vector<int32_t> ids = LinkFieldIds(ProjectOfChart(charts.front().chart));
    gathering.fieldIds = &ids;
    if (!ids.empty()) {
        for (const SPrintedChart& printed : charts) {
            if (printed.chart == nullptr) {
                continue;
            }
            auto* chart = dynamic_cast<CChart*>(printed.chart);
            // With a root the walk starts at that box, so boxes outside the printed part add no
            // links; without one the whole chart is walked.
            if (printed.root != nullptr && chart != nullptr) {
                chart->WalkFrom(printed.root, &GatherBoxLinks, &gathering, true, false, false);
            } else {
                printed.chart->WalkPositions(&GatherBoxLinks, &gathering, true, false);
            }
        }
    }
    // The drawings belong to the chart: each chart once.
    std::vector<XChart*> done;
    for (const SPrintedChart& printed : charts) {
        if (printed.chart == nullptr ||
            std::find(done.begin(), done.end(), printed.chart) != done.end()) {
            continue;
        }
        done.push_back(printed.chart);
        // Answering false keeps the iteration going through all the drawings. They are taken from
        // the whole chart, even when its printout starts at a single box.
        ForEachDrawingLink(printed.chart, [&gathering](const QString& link) {
            gathering.Add(link);
            return false;
        });
    }
    return gathering.documents;
}

// Works on the text alone and does not ask whether the file exists. The path is written only on
// success, so a caller may keep another value in it for the false case.
bool ResolveLinkedDocument(const QString& target, const QString& baseFolder, QString& path)
{
    const QString text = target.trimmed();
    if (text.isEmpty()) {
        return false;
    }
    // A network path names another machine's share.
    if (text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("\\\\"))) {
        return false;
    }
    // Any scheme ("file:", "HTTP:", "smb:", a drive letter) is no local path of this system.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    if (scheme.match(text).hasMatch()) {
        return false;
    }
    QString local = text;
    // Charts made on Windows separate folders with backslashes.
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(local)) {
        if (baseFolder.isEmpty()) {
            return false;
        }
        local = QDir(baseFolder).filePath(local);
    }
    // Removes "." and ".." from the joined path, which also lets equal files compare equal as
    // texts. With the base folder "/home/c", the target "..\docs\a.pdf" becomes "../docs/a.pdf",
    // then "/home/c/../docs/a.pdf", and ends as "/home/docs/a.pdf".
    path = QDir::cleanPath(local);
    return true;
}

// The tests run from the outside in: existence, kind, access, then content. The first that fails
// sets the reason; on success the reason is left as it was.
bool CheckPrintableDocument(const QString& path, QString& reason)
{
    std::error_code error;
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    // The form with an error code reports trouble without throwing, and such an error gives the
    // same reason as an absent file. A symbolic link is followed, so its target is what gets
    // judged.
    const std::filesystem::file_status status = std::filesystem::status(native, error);
    if (error || !std::filesystem::exists(status)) {
        reason = Tr("the file does not exist");
        return false;
    }
    // This has to come before the file is opened: opening a named pipe for reading can block until
    // something writes to it.
    if (!std::filesystem::is_regular_file(status)) {
        reason = Tr("it is not a file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = Tr("the file cannot be read");
        return false;
    }
    const QByteArray head = file.read(kSniffBytes);
    if (head.isEmpty()) {
        reason = Tr("the file is empty");
        return false;
    }
    static const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray kJpeg("\xFF\xD8\xFF", 3);
    // The content decides and the ending of the name plays no part. A signature must stand at the
    // very start of the file; a file shorter than a signature simply does not match it.
    if (head.startsWith("%PDF-") || head.startsWith("%!") || head.startsWith(kPng) ||
        head.startsWith(kJpeg) || IsTextContent(head)) {
        return true;
    }
    reason = Tr("documents of this type are not printed from here");
    return false;
}

// The flags of the outcome tell how far it got: both false when there was nothing to choose from,
// only selectionShown when the user cancelled or chose nothing, and both true once the progress
// dialog ran.
SLinkedPrintOutcome PrintLinkedDocuments(const std::vector<SPrintedChart>& charts,
                                         const QString& baseFolder, const QString& printer,
                                         QWidget* parent)
{
    SLinkedPrintOutcome outcome;
    const QStringList documents = GatherLinkedDocuments(charts, baseFolder);
    if (documents.isEmpty()) {
        return outcome;
    }
    CPrintLinksDlg selection(documents, parent);
    outcome.selectionShown = true;
    if (selection.exec() != QDialog::Accepted || selection.GetDocuments().isEmpty()) {
        return outcome;
    }
    CPrintLinksProgressDlg progress(selection.GetDocuments(), printer, parent);
    outcome.progressShown = true;
    // The result of exec is not looked at: the count and the failures are read in either case, so
    // a run the user stopped still reports what was printed before that.
    progress.exec();
    outcome.printed = progress.GetPrintedCount();
    outcome.failures = progress.GetFailures();
    if (!outcome.failures.isEmpty()) {
        ShowPrintMessage(parent,
                         Tr("These linked documents were not printed:\n%1")
                             .arg(outcome.failures.join(QLatin1Char('\n'))),
                         EPrintMessageKind::kWarning);
    }
    return outcome;
}

}  // namespace ywx
