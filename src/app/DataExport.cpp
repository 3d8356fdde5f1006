/*
 * Turns the positions of a chart into a table of text and sends it to the clipboard, a spreadsheet
 * program or a file. ExportViewData borrows the view's objects for one run of ExportData, which
 * lets the field dialog settle fields, scope and destination, collects and sorts the positions of
 * that scope, and has the table built as text plus a list of cells. The text keeps its quoting
 * marks until the final format is known, so EscapeExportCell runs once on either route: in
 * ExportData for direct destinations, in ExportText for files.
 */
#include "app/DataExport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <unordered_set>

#include "app/CSelection.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/subcharts/SubChartExport.h"
#include "print/export/CCopyTableDlg.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "print/filedlg/FileDialogIds.h"
#include "scene/CQVSelection.h"
#include "styles/CPosLayout.h"
#include "ui/controls/ClipboardText.h"
#include "util/CSysInfo.h"
#include "util/StringTable.h"
#include "util/ui/FileDialogRunner.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

enum EDataExportStrings : int {
    kStrDataExportTitle = 12313,
    kStrDataFileCreatingError = 12598,
    kStrDataNothingToCopy = 12613,
    kStrDataSaveAs = 61441,
};

// The field dialog's answer of OK.
constexpr int kFieldDialogOk = 1;
// Selections of these modes hold boxes.
constexpr int kBoxSelectionModes[] = {0, 1};

// Qt stacks override cursors, so each instance must restore exactly what it set. Doing so in the
// destructor covers the early returns inside the scopes that use it, and forbidding copies keeps a
// second restore from happening.
class CDataExportWaitCursor {
public:
    CDataExportWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CDataExportWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CDataExportWaitCursor(const CDataExportWaitCursor&) = delete;
    CDataExportWaitCursor& operator=(const CDataExportWaitCursor&) = delete;
};

// Decides only whether a position gets a row. CollectSubtree still visits the children of a
// rejected one, so this test must not be used to cut off a branch.
bool IsExportedPosition(XChPosition* position)
{
    const int32_t kind = position->GetLinkKind();
    return kind != kLinkCoBox && kind != kLinkUnnumbered && kind != kLinkGroup &&
           !HasFlag4(position);
}

// The layout is asked for its order part alone, and the flag is read only when the returned mask
// confirms that this part was filled in. A root without such a layout brings only itself.
bool RootExportsChildren(XChPosition* root)
{
    CPosLayout layout(CPosLayout::kMaskOrder);
    return root->GetPositionLayout(layout, false) && (layout.mask & CPosLayout::kMaskOrder) != 0 &&
           (layout.layoutFlags & CPosLayout::kLayoutFlagOrdered) != 0;
}

// Assistants first, then the other children, in their order.
void ChildrenOf(XChPosition* position, std::vector<XPtr<XChPosition>>& out)
{
    out.clear();
    int32_t assistants = 0;
    // The call returns the number of children and puts that of the assistants into its argument. A
    // negative result is taken as zero.
    const int32_t count = std::max(position->GetChildCount(assistants), 0);
    for (int32_t i = 0; i < assistants; ++i) {
        XPtr<XChPosition> assistant;
        position->GetAssistant(i, &assistant);
        if (assistant) {
            out.push_back(std::move(assistant));
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XChPosition> child;
        position->GetChild(i, &child);
        if (child) {
            out.push_back(std::move(child));
        }
    }
}

// Reads just the first definition, which is enough to tell an empty project from one with fields.
// A missing iterator counts as no fields.
bool ProjectHasFields(XProject* project)
{
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    XPtr<XObj> first;
    return fields && fields->Next(first) && first;
}

bool ClipboardHoldsText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

// Success means that the text can be found on the clipboard afterwards, not merely that placing it
// reported no error.
bool PutExportOnClipboard(const QString& text)
{
    return nmQVUI::PutTextOnClipboard(text) && ClipboardHoldsText();
}

// Callback for ForEachPosition. The context must be a CXPositionList, since the cast is unchecked.
// It leaves out co-boxes only, so this route keeps unnumbered and group positions that
// IsExportedPosition would reject.
void AddNotCoBox(XChPosition* position, void* context)
{
    if (position != nullptr && position->GetLinkKind() != kLinkCoBox) {
        static_cast<CXPositionList*>(context)->AddHeld(position);
    }
}

// "Name|pattern|Name|pattern||", as the file dialog takes its types.
QString RequestFilter(const std::vector<SFilterEntry>& entries)
{
    // Two entries A with *.a and B with *.b give "A|*.a|B|*.b||"; the last bar, added after the
    // loop, closes the list.
    QString filter;
    for (const SFilterEntry& entry : entries) {
        filter += entry.name + QLatin1Char('|') + entry.pattern + QLatin1Char('|');
    }
    return filter + QLatin1Char('|');
}

}  // namespace

void CollectSubtree(XChPosition* position, CXPositionList& list, bool followLinks)
{
    if (position == nullptr) {
        return;
    }
    // The positions still to visit; a flag says whether the entry stands for a sub-chart's
    // root that brings only itself.
    struct SPending {
        XPtr<XChPosition> position;
        bool childrenToo;
    };
    std::vector<SPending> stack;
    stack.push_back({XPtr<XChPosition>(position), true});
    std::unordered_set<const XObj*> followed;
    std::vector<XPtr<XChPosition>> children;
    while (!stack.empty()) {
        // The entry is moved out before the pop, so its counted reference keeps the position alive
        // while the raw pointer below is in use.
        SPending next = std::move(stack.back());
        stack.pop_back();
        XChPosition* current = next.position.Get();
        bool childrenToo = next.childrenToo;
        if (followLinks) {
            XPtr<XObj> subChart;
            XPtr<XChPosition> root;
            // A position that is itself the root of the sub-chart is no link to follow; it is
            // handled as an ordinary position.
            if (current->GetBranchSubChart(&subChart, &root) && subChart && root &&
                root.Get() != current) {
                // A chart followed once: a chain of links that comes back ends here.
                if (!followed.insert(subChart.Get()).second) {
                    // The linking position is dropped along with the repeated chart, so neither it
                    // nor the root gets another row.
                    continue;
                }
                // The entry takes over the reference to the root, because the local one ends with
                // this block while the raw pointer is used further down.
                next.position = root;
                current = root.Get();
                childrenToo = RootExportsChildren(current);
            }
        }
        if (IsExportedPosition(current)) {
            list.AddHeld(current);
        }
        if (!childrenToo) {
            continue;
        }
        ChildrenOf(current, children);
        // Pushed in reverse because the stack hands out the last entry first: children A, B, C go
        // on as C, B, A, so A and its whole subtree come out before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({std::move(*it), true});
        }
    }
}

// ---- CDataExport ----

std::vector<XChPosition*> CDataExport::SelectedBoxes() const
{
    std::vector<XChPosition*> boxes;
    CQVSelection* selection = m_source.selection;
    if (selection == nullptr || selection->IsEmpty() ||
        std::find(std::begin(kBoxSelectionModes), std::end(kBoxSelectionModes),
                  selection->GetMode()) == std::end(kBoxSelectionModes)) {
        // No selection, an empty one, or one in a mode other than 0 and 1 gives an empty list,
        // which InitialScope reads as "no selection to offer".
        return boxes;
    }
    std::vector<XObj*> objects;
    selection->GetSelectedPositions(objects, true);
    for (XObj* object : objects) {
        if (auto* position = dynamic_cast<XChPosition*>(object)) {
            boxes.push_back(position);
        }
    }
    return boxes;
}

int CDataExport::InitialScope() const
{
    if (!SelectedBoxes().empty()) {
        return CSortInfoExt::kScopeSelection;
    }
    if (m_source.chart != nullptr && !HasSingleSubChart(m_source.chart)) {
        return CSortInfoExt::kScopeSubChart;
    }
    return CSortInfoExt::kScopeChart;
}

// The scopes filter differently: a selection is taken as it stands, the shown sub-chart loses its
// co-boxes, and the whole chart goes through IsExportedPosition and follows links to other
// sub-charts. An empty result is reported as false.
bool CDataExport::CollectScope(int scope, CXPositionList& positions) const
{
    switch (scope) {
        case CSortInfoExt::kScopeSelection:
            for (XChPosition* box : SelectedBoxes()) {
                positions.AddHeld(box);
            }
            break;
        case CSortInfoExt::kScopeSubChart:
            if (m_source.entry != nullptr) {
                m_source.entry->ForEachPosition(&AddNotCoBox, &positions, false, true);
            }
            break;
        default: {
            // The whole chart from its main sub-chart, or the entry's when the chart has none.
            XChSubChart* entry = m_source.entry;
            // Declared outside the test so that it holds the main sub-chart for as long as the raw
            // entry pointer is used.
            XPtr<XChSubChart> own;
            if (m_source.chart != nullptr && m_source.chart->GetMainSubChart(own) && own) {
                entry = own.Get();
            }
            if (entry != nullptr) {
                CollectSubtree(entry->GetTopPosition(), positions, true);
            }
            break;
        }
    }
    return !positions.IsEmpty();
}

bool CDataExport::ExportData(int destination, bool quick)
{
    if (destination == kToSpreadsheet && GetSysInfo().GetExcelVersion() <= 0) {
        return false;
    }
    if (destination == kToWordProcessor && GetSysInfo().GetWordVersion() <= 0) {
        return false;
    }
    if (m_source.project == nullptr || m_source.chart == nullptr || m_source.entry == nullptr ||
        !ProjectHasFields(m_source.project)) {
        return false;
    }
    CCopyTableInfo settings(m_source.project);
    settings.m_exportType = destination;
    settings.m_scope = InitialScope();
    settings.m_noSelection = settings.m_scope == CSortInfoExt::kScopeSelection ? 0 : 1;
    // Silence applies to these three destinations alone; an export to a file, or one whose
    // destination is still open, asks even when quick is set.
    if (quick && (destination == kToClipboard || destination == kToSpreadsheet ||
                  destination == kToWordProcessor)) {
        settings.m_dialogMode = CCopyTableInfo::kDialogSilent;
    }
    if (RunFieldDialog(settings) != kFieldDialogOk) {
        return false;
    }
    QString text;
    std::vector<TableCellInfo> cells;
    {
        // The wait cursor shows while the table is built, not over the dialogs.
        CDataExportWaitCursor wait;
        CXPositionList positions;
        if (!CollectScope(settings.m_scope, positions)) {
            // An empty scope ends without a message, unlike an empty text below. The wait cursor
            // is restored on this return too.
            return false;
        }
        settings.SortPositionList(positions);
        ExportTableText(settings, text, &positions, &cells);
    }
    if (text.isEmpty()) {
        ShowMessage(LoadResString(kStrDataNothingToCopy), QMessageBox::Critical);
        return false;
    }
    // Read back from the settings, not from the argument: a call with kChosenInDialog starts at
    // -1, which matches no case below until the dialog replaces it.
    const int target = settings.m_exportType;
    // A file's text stays marked here because comma- and tab-separated cells are quoted
    // differently and the kind is chosen only in the save dialog.
    if (target != kToFile) {
        EscapeExportCell(text, target);
    }
    switch (target) {
        case kToClipboard:
            return PutExportOnClipboard(text);
        case kToSpreadsheet:
            return nmExport::ExportToExcel(m_source.owner, true, QString(), &cells, true, text);
        case kToFile:
            return ExportToFile(text, cells);
        default:
            // No word processor is driven here.
            return false;
    }
}

bool CDataExport::ExportToFile(const QString& text, const std::vector<TableCellInfo>& cells)
{
    const SExportFileTypes types = ExportFileTypes(GetSysInfo().GetExcelVersion());
    // The request keeps a plain pointer to this object, so it has to outlive the save dialog.
    TSaveEncodingMgr encodings(false, types.textIndexes);
    FileDialogRequest request;
    request.owner = m_source.owner;
    request.title = LoadResString(kStrDataSaveAs);
    request.filter = RequestFilter(types.filters);
    request.defaultExtension = types.defaultExtension;
    request.dialogFlags = kOfnOverwritePrompt | kOfnHideReadOnly;
    request.requestFlags = kFolderExports | kDlgSaveChoices;
    request.saveTypeSource = &encodings;
    if (!RunSaveDialog(request) || request.fileBuffer.isEmpty()) {
        return false;
    }
    // Used directly as an index into the kinds, so filters and kinds must stay in the same order.
    // With four kinds, 0 to 3 are accepted.
    const int index = request.chosenFilter;
    if (index < 0 || index >= static_cast<int>(types.kinds.size())) {
        return false;
    }
    return ExportText(types.kinds[static_cast<size_t>(index)], request.fileBuffer, text,
                      request.chosenOption == TSaveEncodingMgr::kUnicode, true, &cells);
}

bool CDataExport::ExportText(int kind, const QString& path, QString text, bool unicode, bool show,
                             const std::vector<TableCellInfo>* cells)
{
    // The text is a copy of the caller's and is changed in place. A workbook is quoted like
    // tab-separated text.
    EscapeExportCell(text, kind == kCommaSeparated ? CCopyTableInfo::kTypeCommaSeparated
                                                   : CCopyTableInfo::kTypeTabSeparated);
    switch (kind) {
        case kSpreadsheetFile: {
            // The table goes through the clipboard on this route as well, replacing what the user
            // had there; if that fails, no workbook is attempted.
            if (!PutExportOnClipboard(text)) {
                return false;
            }
            CDataExportWaitCursor wait;
            return nmExport::ExportToExcel(m_source.owner, true, path, cells, show, text);
        }
        case kCommaSeparated:
            // Done after the quoting. Every tab still in the text is replaced, so with a semicolon
            // as separator a row of A, tab, B becomes "A;B".
            text.replace(QLatin1Char('\t'), CommaSeparator());
            [[fallthrough]];
        case kTabSeparated:
            if (!WriteExportTextFile(path, text,
                                     unicode ? TSaveEncodingMgr::kUnicode : TSaveEncodingMgr::kAnsi,
                                     false)) {
                QString message = LoadResString(kStrDataFileCreatingError);
                message.replace(QLatin1String("%s"), path);
                ShowMessage(message, QMessageBox::Warning);
                return false;
            }
            return true;
        default:
            // Word-processor documents cannot be made here.
            return false;
    }
}

int CDataExport::RunFieldDialog(CCopyTableInfo& settings)
{
    return RunCopyTableDialog(settings, m_source.owner, kStrDataExportTitle);
}

bool CDataExport::RunSaveDialog(FileDialogRequest& request)
{
    return RunFileDialog(request);
}

void CDataExport::ShowMessage(const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    m_source.owner);
    box.exec();
}

bool ExportViewData(CQVView& view, int destination, bool quick)
{
    CDataExport::SSource source;
    source.owner = &view;
    source.project = view.GetChartProject();
    source.chart = view.GetChartObject();
    // May find no sub-chart; ExportData then refuses before any dialog opens.
    source.entry = FindShownSubChart(view.GetChart());
    source.selection = view.GetSelection();
    CDataExport exporter(source);
    return exporter.ExportData(destination, quick);
}

}  // namespace ywx
