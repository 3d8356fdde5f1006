/*
 * Turns the boxes of chosen sub-charts into a table text and hands it to the clipboard, a text
 * file or a spreadsheet. ExportSubCharts leads: it checks its input, has the field dialog settle
 * the choices, collects and sorts the rows, builds the text and then branches on the export type.
 * CCopyTableInfo carries the choices from step to step, and its type is read only after the
 * dialog, which may have changed it. Questions, messages and delivery go through
 * ISubChartExportUi, apart from text files, which are written here. The filters and kinds of
 * SExportFileTypes run in parallel, so their order must stay the same.
 */
#include "panels/subcharts/SubChartExport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CStdioFileEx.h"
#include "scene/CQVSelection.h"
#include "styles/CL6PosStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/IL6BoxLayout.h"
#include "util/CSysInfo.h"
#include "util/RegSettings.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

enum EExportStrings : int {
    kStrExportTitle = 12313,
    kStrSpreadsheetFilters = 12191,
    kStrTextFilters = 12193,
    kStrFileCreatingError = 12598,
    kStrNothingToCopy = 12613,
    kStrSaveAs = 61441,
};

// The dialog result of OK.
constexpr int kDialogOk = 1;
// Selections of these modes hold boxes.
constexpr int kBoxSelectionModes[] = {0, 1};
constexpr int32_t kTopLevel = 1;

// Shows the wait cursor while it lives.
class CExportWaitCursor {
public:
    // Qt stacks override cursors, so every set needs exactly one restore; a copy of this object
    // would restore once too often.
    CExportWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CExportWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CExportWaitCursor(const CExportWaitCursor&) = delete;
    CExportWaitCursor& operator=(const CExportWaitCursor&) = delete;
};

void AddExportPositionVisitor(XChPosition* position, void* context)
{
    AddExportPosition(position, *static_cast<SExportRows*>(context));
}

// Takes a box only when its branch member count is exactly 1 and it is no co-box. The context must
// be a vector of XChPosition pointers.
void AddTopLevelBox(XChPosition* position, void* context)
{
    if (!position || position->GetLinkKind() == kLinkCoBox ||
        CountBranchMembers(position) != kTopLevel) {
        return;
    }
    static_cast<std::vector<XChPosition*>*>(context)->push_back(position);
}

// Fetching the first definition is enough to know that there is one. The project must not be null;
// ExportSubCharts tests that earlier in the same condition.
bool ProjectHasFieldDefs(XProject* project)
{
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    XPtr<XObj> first;
    return fields && fields->Next(first) && first;
}

bool HasBranchPosition(XChPosition* box)
{
    XPtr<XChPosition> root;
    return box->GetBranchSubChart(nullptr, &root) && root;
}

// Puts the text on the clipboard for the clipboard, spreadsheet and word-processor routes.
bool PutTableOnClipboard(ISubChartExportUi& ui, const QString& text)
{
    return ui.PutOnClipboard(text);
}

// Asks for a path and writes in the form of the chosen filter. The text is taken by value because
// escaping and the separator change it. A cancelled dialog, an empty path or a filter index
// outside the list gives false without a message.
bool ExportToFile(ISubChartExportUi& ui, QString text, const std::vector<TableCellInfo>& cells)
{
    const SExportFileTypes types = ExportFileTypes(GetSysInfo().GetExcelVersion());
    TSaveEncodingMgr encodings(false, types.textIndexes);
    SSaveRequest request;
    request.title = LoadResString(kStrSaveAs);
    request.filters = types.filters;
    request.defaultExtension = types.defaultExtension;
    request.saveTypes = &encodings;
    SSaveAnswer answer;
    if (!ui.AskSavePath(request, answer) || answer.path.isEmpty()) {
        return false;
    }
    if (answer.filterIndex < 0 || answer.filterIndex >= static_cast<int>(types.kinds.size())) {
        return false;
    }
    // With a spreadsheet filter and both text filters offered, index 0 is the spreadsheet, 1 comma
    // separated and 2 tab separated; without the spreadsheet, 0 is comma separated.
    const int kind = types.kinds[static_cast<size_t>(answer.filterIndex)];
    // Done while the columns are still parted by tabs; the comma case replaces those only
    // afterwards.
    EscapeExportCell(text, kind);
    switch (kind) {
        case CCopyTableInfo::kTypeSpreadsheet:
            return ui.SendToSpreadsheet(text, cells, answer.path);
        case CCopyTableInfo::kTypeCommaSeparated:
            // With ";" as list separator, "Name", TAB, "City" becomes "Name;City". From here on
            // the text is written just like the tab separated kind.
            text.replace(QLatin1Char('\t'), CommaSeparator());
            [[fallthrough]];
        case CCopyTableInfo::kTypeTabSeparated:
            if (!WriteExportTextFile(answer.path, text, answer.choice, false)) {
                ui.ShowMessage(FileCreatingErrorText(answer.path), QMessageBox::Warning);
                return false;
            }
            return true;
        default:
            // No word processor here: nothing is written for its types.
            return false;
    }
}

}  // namespace

// ---- TSaveEncodingMgr ----

void TSaveEncodingMgr::ItemText(int index, QString& text)
{
    // Any other index leaves the caller's text as it was.
    if (index == kAnsi) {
        text = QStringLiteral("ANSI");
    } else if (index == kUnicode) {
        text = QStringLiteral("Unicode");
    }
}

void TSaveEncodingMgr::LabelText(QString& text)
{
    text = LoadResString(kLabelStringId);
}

bool TSaveEncodingMgr::Offers(int filterIndex) const
{
    return m_allTypes ||
           std::find(m_indexes.begin(), m_indexes.end(), filterIndex) != m_indexes.end();
}

// ---- Rows ----

void AddExportPosition(XChPosition* box, SExportRows& rows)
{
    if (!box || box->GetLinkKind() == kLinkCoBox) {
        return;
    }
    XPtr<XChRecord> record;
    box->GetRecord(&record);
    // The key is the record's identity, not its content: two records with equal values remain two
    // rows.
    const XObj* key = record ? static_cast<XObj*>(record.Get()) : nullptr;
    // A record shown in several boxes gives one row; a box without a record is no repeat.
    if (key && (HasBranchPosition(box) || HasFlag4(box)) && rows.records.count(key) != 0) {
        // Only a box with a branch position or flag 4 is dropped as a repeat; another box of the
        // same record still adds its row.
        return;
    }
    rows.positions.AddHeld(box);
    if (key) {
        // Noted for plain boxes too, so that a later branch box of the same record is recognised
        // as a repeat.
        rows.records.insert(key);
    }
}

void CollectExportRows(const std::vector<XChSubChart*>& subCharts, SExportRows& rows)
{
    // The same rows object serves all the sub-charts, so repeats are found across them and the
    // earlier sub-chart keeps the row.
    for (XChSubChart* subChart : subCharts) {
        VisitIfMemberEx(subChart, &AddExportPositionVisitor, &rows);
    }
}

// ---- Fields the spreadsheet gets ----

std::vector<XChPosition*> CollectRelevantBoxes(CQVSelection* selection, XChSubChart* shown)
{
    std::vector<XChPosition*> boxes;
    if (selection && !selection->IsEmpty() &&
        std::find(std::begin(kBoxSelectionModes), std::end(kBoxSelectionModes),
                  selection->GetMode()) != std::end(kBoxSelectionModes)) {
        std::vector<XObj*> objects;
        selection->GetSelectedPositions(objects, true);
        for (XObj* object : objects) {
            if (auto* position = dynamic_cast<XChPosition*>(object)) {
                boxes.push_back(position);
            }
        }
    }
    // The shown sub-chart stands in whenever the selection gave no box, also when it held only
    // objects of other kinds.
    if (boxes.empty() && shown) {
        VisitIfMemberEx(shown, &AddTopLevelBox, &boxes);
    }
    return boxes;
}

// Gathers the display names of the fields used in the boxes' layouts and strikes the other names
// from the list. Names are what is compared, so fields with the same display name stay or go
// together. Boxes that yield no names leave the list empty.
void LimitFieldsToDesigns(QStringList& names, const std::vector<XChPosition*>& boxes)
{
    std::unordered_set<const XObj*> kept;
    QSet<QString> keptNames;
    for (XChPosition* box : boxes) {
        CL6PosStyle style(CL6PosStyle::kAllFieldsMask);
        if (!box || !box->GetL6PositionStyle(style, false)) {
            continue;
        }
        const bool noPictures = HasFlag0x400(box);
        const std::pair<uint32_t, ywxl6::ILSBoxLayout*> designs[] = {
            {CL6PosStyle::kMaskBoxLayout, style.boxLayout.Get()},
            {CL6PosStyle::kMaskOwnBoxLayout, style.ownBoxLayout.Get()},
        };
        for (const auto& [bit, design] : designs) {
            XPtr<XIterator> fields;
            // A layout counts only when its mask bit is set after the read and its pointer is
            // filled.
            if ((style.mask & bit) == 0 || !design || !design->GetFieldDefinitions(&fields) ||
                !fields) {
                continue;
            }
            XPtr<XObj> next;
            while (fields->Next(next) && next) {
                // The insert comes last in the test below, so a field of type code 5 passed over
                // for one box can still be taken from another box without flag 0x400.
                auto* definition = dynamic_cast<XChFieldDef*>(next.Get());
                if (definition && !(noPictures && IsTypeCode5(definition)) &&
                    kept.insert(static_cast<XObj*>(definition)).second) {
                    QString name;
                    definition->GetDisplayName(name);
                    if (!name.isEmpty()) {
                        keptNames.insert(name);
                    }
                }
                next.ResetObjectPtr();
            }
        }
    }
    // Runs from the end so that a removal does not shift the indexes still to be visited.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (!keptNames.contains(names.at(i))) {
            names.removeAt(i);
        }
    }
}

bool ReadProjectStyle(XProject* project)
{
    // Answers only whether hidden fields are shown. A missing project, a failed read or an unset
    // mask bit all count as no, and ExportSubCharts then limits the fields of a spreadsheet
    // export.
    CProjectStyle style(CProjectStyle::kMaskShowHiddenFields);
    return project && project->GetProjectStyle(style) &&
           (style.mask & CProjectStyle::kMaskShowHiddenFields) != 0 && style.showHiddenFields != 0;
}

// ---- File types ----

std::vector<SFilterEntry> ParseFilterList(const QString& filters)
{
    std::vector<SFilterEntry> entries;
    const QStringList parts = filters.split(QLatin1Char('|'));
    // Names and patterns alternate, and an empty name ends the list: "Text|*.txt|CSV|*.csv||"
    // gives two entries. A last name without a pattern is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty()) {
            break;
        }
        entries.push_back({parts.at(i), parts.at(i + 1)});
    }
    return entries;
}

QString ToDialogFilter(const std::vector<SFilterEntry>& entries)
{
    QStringList parts;
    for (const SFilterEntry& entry : entries) {
        // Only the name goes to the dialog, since Qt reads the patterns from the parentheses in
        // it: "Text (*.txt)" and "CSV (*.csv)" become "Text (*.txt);;CSV (*.csv)".
        parts << entry.name;
    }
    return parts.join(QStringLiteral(";;"));
}

SExportFileTypes ExportFileTypes(int spreadsheetVersion)
{
    SExportFileTypes types;
    if (spreadsheetVersion > 0) {
        // Only workbooks of the 2007 form can be written: the older .xls entry is left out.
        const std::vector<SFilterEntry> sheets =
            ParseFilterList(LoadResString(kStrSpreadsheetFilters));
        if (!sheets.empty()) {
            types.filters.push_back(sheets.front());
            types.kinds.push_back(CCopyTableInfo::kTypeSpreadsheet);
        }
    }
    // No word processor here, so no document types.
    const int firstText = static_cast<int>(types.filters.size());
    const std::vector<SFilterEntry> texts = ParseFilterList(LoadResString(kStrTextFilters));
    const int textKinds[] = {CCopyTableInfo::kTypeCommaSeparated,
                             CCopyTableInfo::kTypeTabSeparated};
    // The kind follows from the place in the resource string: the first text filter is comma
    // separated, the second tab separated. Further filters are not offered.
    for (size_t i = 0; i < texts.size() && i < std::size(textKinds); ++i) {
        types.filters.push_back(texts[i]);
        types.kinds.push_back(textKinds[i]);
    }
    // The text filters move with the spreadsheet entry: {1, 2} when it is there, {0, 1} when it is
    // not.
    types.textIndexes = {firstText, firstText + 1};
    types.defaultExtension =
        spreadsheetVersion > 0 ? QStringLiteral("xlsx") : QStringLiteral("txt");
    return types;
}

QChar CommaSeparator()
{
    const QString& list = GetRegSettings().listSeparator;
    // Only the first character of the setting is used, and a comma when it is empty.
    return list.isEmpty() ? QLatin1Char(',') : list.at(0);
}

// ---- The export ----

bool ExportSubCharts(ISubChartExportUi& ui, XProject* project, XChart* chart,
                     const std::vector<XChSubChart*>& subCharts, bool toSpreadsheet,
                     const SExportViewState& view)
{
    // Excel is required only for the direct spreadsheet route. The project is tested before
    // ProjectHasFieldDefs, which uses it unchecked. These refusals show no message.
    if ((GetSysInfo().GetExcelVersion() <= 0 && toSpreadsheet) || subCharts.empty() ||
        !project || !chart || !ProjectHasFieldDefs(project)) {
        return false;
    }
    CCopyTableInfo settings(project);
    settings.m_exportType =
        toSpreadsheet ? CCopyTableInfo::kTypeSpreadsheet : CCopyTableInfo::kTypeNotChosen;
    settings.m_dialogMode =
        toSpreadsheet ? CCopyTableInfo::kDialogSilent : CCopyTableInfo::kDialogNormal;
    settings.m_scope = CSortInfoExt::kScopeFixed;
    // Called in the silent mode as well, so a spreadsheet export also needs an OK answer to go on.
    if (ui.RunFieldDialog(settings) != kDialogOk) {
        return false;
    }

    QString text;
    std::vector<TableCellInfo> cells;
    {
        // The inner block ends before any message or save dialog opens, so the wait cursor is gone
        // by then.
        CExportWaitCursor wait;
        SExportRows rows;
        CollectExportRows(subCharts, rows);
        if (rows.positions.IsEmpty()) {
            return false;
        }
        if (toSpreadsheet && !ReadProjectStyle(project)) {
            const std::vector<XChPosition*> boxes =
                CollectRelevantBoxes(view.selection, view.shownSubChart);
            // Without any box to go by, the field list stays as the dialog left it.
            if (!boxes.empty()) {
                LimitFieldsToDesigns(settings.m_exportedFields, boxes);
            }
        }
        // Sorting must come before the text is built, because the table is made from this position
        // list.
        settings.SortPositionList(rows.positions);
        ExportTableText(settings, text, &rows.positions, &cells);
        EscapeExportCell(text, settings.m_exportType);
    }
    // Rows without any text are reported to the user, whereas an empty row list above ends
    // quietly.
    if (text.isEmpty()) {
        ui.ShowMessage(LoadResString(kStrNothingToCopy), QMessageBox::Critical);
        return false;
    }
    switch (settings.m_exportType) {
        case CCopyTableInfo::kTypeClipboard:
            return PutTableOnClipboard(ui, text);
        case CCopyTableInfo::kTypeFile:
            return ExportToFile(ui, text, cells);
        case CCopyTableInfo::kTypeSpreadsheet:
            // No path is passed here, as only the file route has asked for one.
            return ui.SendToSpreadsheet(text, cells, QString());
        default:
            // The word processor is not available here.
            return false;
    }
}

bool WriteExportTextFile(const QString& path, const QString& text, int encoding, bool textMode)
{
    uint32_t flags = CStdioFileEx::kModeCreate | CStdioFileEx::kModeWrite |
                     (textMode ? CStdioFileEx::kTypeText : CStdioFileEx::kTypeBinary);
    if (encoding == TSaveEncodingMgr::kUnicode) {
        flags |= CStdioFileEx::kUnicode;
    }
    CStdioFileEx file;
    // Stops at the first step that fails. Closing counts too, so a file that cannot be closed
    // properly is reported as not written.
    return file.Open(path, flags) && file.WriteString(text) && file.Close();
}

QString FileCreatingErrorText(const QString& path)
{
    QString text = LoadResString(kStrFileCreatingError);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        // Replaces only the first "%s", two characters long. The path goes in as plain text, so a
        // percent sign in it does no harm, and a message without the mark is returned unchanged.
        text.replace(at, 2, path);
    }
    return text;
}

}  // namespace ywx
