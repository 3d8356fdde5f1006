/*
 * Shows the sub-charts of one chart as a tree with optional check boxes, and navigates to, prints,
 * exports or copies what the user picks there. View notifications and update records end in
 * Refresh, which rebuilds the tree at once or, while the panel is hidden, leaves that to the next
 * OnActivate. A rebuild fills the tree model from the current chart and carries the checks over by
 * storage key. Toolbar and menu actions and palette commands meet in RunCommand, while
 * IsCommandEnabled decides what the user interface offers. Create has to come before any rebuild,
 * as it makes the tree, the model and the caption.
 */
#include "panels/subcharts/CChartsViewCtrl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <limits>
#include <memory>

#include "app/CSelection.h"
#include "app/ChartAppImpl.h"
#include "core/CUpdateInfo.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XUpdator.h"
#include "entities/XChSubChart.h"
#include "model/ModelSupport.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/search/SearchRun.h"
#include "panels/subcharts/CSubChartTreeModel.h"
#include "panels/subcharts/PruneContextMenu.h"
#include "panels/subcharts/SECTreeCtrlEnter.h"
#include "panels/subcharts/SubChartTreePrint.h"
#include "print/export/CCopyTableDlg.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "print/filedlg/CSaveTypeDialog.h"
#include "text/HFTargets.h"
#include "ui/controls/ClipboardText.h"
#include "ui/dialogs/ProgramHelp.h"
#include "util/CSysInfo.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// What a change to a chart must touch for the tree to follow it.
constexpr uint32_t kChartTreeChanges = 0x2 | 0x400 | 0x800 | 0x8000;
// A sub-chart's mode changed.
constexpr uint32_t kSubChartModeChange = 0x4000;
// Passed as the change argument of Enumerate; as a 32-bit pattern it has every bit set.
constexpr int32_t kAnyChange = -1;
constexpr char kInvalidName[] = "--invalid name--";

// The display name of a model object; one without a stored-object part has none.
QString ObjectName(XObj* object)
{
    // A null object gives an empty string, but an object without a data part gives the marker
    // text. A caller that tests for an empty name, as SubChartText does, therefore takes the
    // marker for a real name.
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    if (!data) {
        return object ? QString::fromLatin1(kInvalidName) : QString();
    }
    QString name;
    data->GetDisplayName(name);
    return name;
}

// The key outlives a rebuild of the tree, which an item number does not, so checks and lookups go
// by it. A null object and one without a data part both give -1.
int64_t StorageKeyOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetStorageKey() : -1;
}

// Gives an empty pointer for a null sub-chart, so callers can pass on the result of a lookup
// without testing it first.
XPtr<XChart> ChartOf(XChSubChart* subChart)
{
    XPtr<XChart> chart;
    if (subChart) {
        subChart->GetChart(&chart);
    }
    return chart;
}

// The flags an update gathered for all objects of the type.
uint32_t TypeFlags(XUpdator& update, int32_t typeCode)
{
    // A CUpdateInfo already keeps one word per type, so nothing has to be walked. For other
    // updators the flags of the objects are combined: one object with 0x400 and another with
    // 0x4000 give 0x4400, which no longer tells which object had which flag.
    if (auto* collector = dynamic_cast<CUpdateInfo*>(&update)) {
        return collector->GetTypeWord(typeCode);
    }
    XPtr<XIterator> flagged;
    if (!update.Enumerate(kAnyChange, typeCode, &flagged) || !flagged) {
        return 0;
    }
    uint32_t flags = 0;
    XPtr<XObj> object;
    while (flagged->Next(object) && object) {
        flags |= update.GetFlags(object.Get());
        object.ResetObjectPtr();
    }
    return flags;
}

// The box a drop lands on: the one at the smallest level, a box that is no assistant winning
// over an assistant of the same level.
struct SHighestBox {
    // A plain pointer that holds no reference, null until the first box is taken. The pick is
    // meant to be used right after the visit that filled it.
    XChPosition* box = nullptr;
    int32_t level = std::numeric_limits<int32_t>::max();
};

// A visitor callback; context must point to an SHighestBox. Boxes with a negative level are passed
// over. Given an assistant at level 3, an assistant at level 2 and then two ordinary boxes at
// level 2, the pick moves to the second, then to the third, and stays there: between equals the
// first one visited is kept.
void PickHighestBox(XChPosition* position, void* context)
{
    auto& pick = *static_cast<SHighestBox*>(context);
    const int32_t level = CountBranchMembers(position);
    if (level < 0) {
        return;
    }
    if (!pick.box || level < pick.level ||
        (level == pick.level && IsKindCode3(pick.box) && !IsKindCode3(position))) {
        pick.box = position;
        pick.level = level;
    }
}

}  // namespace

// The printer and the spreadsheet program are looked up once, here; one that is installed or
// removed later does not change the commands of a panel that already exists. No widgets are made
// before Create.
CChartsViewCtrl::CChartsViewCtrl(IPaletteManager* owner, bool hasToolBar, bool checkBoxes)
    : CQVPalette(owner),
      m_hasToolBar(hasToolBar),
      m_checkBoxes(checkBoxes),
      m_printerAvailable(GetSysInfo().HasDefaultPrinter()),
      m_spreadsheetInstalled(GetSysInfo().GetExcelVersion() > 0)
{
    setObjectName(QStringLiteral("subChartsPanel"));
}

CChartsViewCtrl::~CChartsViewCtrl()
{
    Detach(nullptr);
    Release();
}

// The order matters: the tree and the model are joined before the selection handler is connected,
// and the panel attaches to the application only when its widgets exist, so that a notification
// finds them ready. A null app leaves the panel built but unattached.
bool CChartsViewCtrl::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    // Setting the Qt::Widget flag makes the panel a child inside parent instead of a window of its
    // own. Qt hides a widget when its parent changes, so it has to be shown again afterwards.
    if (parent) {
        setParent(parent, Qt::Widget);
    }
    setWindowTitle(LoadResString(kStrWindowName));
    if (m_hasToolBar) {
        m_toolBar = new QToolBar(this);
        m_toolBar->setObjectName(QStringLiteral("subChartsToolBar"));
        m_toolBar->setMovable(false);
        m_toolBar->setFloatable(false);
        m_toolBar->setIconSize(QSize(16, 16));
        addToolBar(Qt::TopToolBarArea, m_toolBar);
        // Tree Info and the editing buttons (New Chart, Create and Reconnect Sub-charts, OrgUnit
        // Chart) are never on the toolbar: the reader has no service for them.
        const std::pair<int, QStyle::StandardPixmap> buttons[] = {
            {kCmdCheckAll, QStyle::SP_DialogYesButton},
            {kCmdUncheckAll, QStyle::SP_DialogNoButton},
            {kCmdPrintSubCharts, QStyle::SP_DialogSaveButton},
            {kCmdExportData, QStyle::SP_DialogOpenButton},
            {kCmdSendToExcel, QStyle::SP_ArrowRight},
        };
        for (const auto& [id, icon] : buttons) {
            QAction* action = m_toolBar->addAction(style()->standardIcon(icon), LoadResString(id));
            // The command id travels in the action's data. ToolBarCommands, RemoveToolBarCommand
            // and UpdateCommandStates find their buttons by it, so a button added without it would
            // be read as command 0.
            action->setData(id);
            // The id is copied by an init-capture because C++17 does not let a lambda capture a
            // structured binding by its name alone.
            connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
        }
    }
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(central);
    m_caption->setObjectName(QStringLiteral("id%1").arg(kCaptionId));
    m_caption->setFixedHeight(kCaptionHeight);
    m_caption->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_caption->setFocusPolicy(Qt::TabFocus);
    m_tree = new SECTreeCtrlEnter(central);
    m_tree->setProperty("controlId", kTreeId);
    m_caption->setFont(m_tree->font());
    layout->addWidget(m_caption);
    layout->addWidget(m_tree, 1);
    setCentralWidget(central);
    // Focus given to the panel goes on to its tree.
    setFocusProxy(m_tree);

    m_model = new CSubChartTreeModel(this);
    m_model->SetCheckBoxes(m_checkBoxes);
    m_tree->SetCheckBoxes(m_checkBoxes);
    // This has to precede the connect call below: a Qt view gets a new selection model with each
    // model it is given, and a connection to the earlier one would no longer report anything.
    m_tree->SetTreeModel(m_model);
    m_tree->SetItemPressedHandler([this](const QModelIndex& index) { OnItemPressed(index); });
    m_tree->SetCheckToggledHandler([this] { UpdateCommandStates(); });
    // A selected item shows its sub-chart; the current item that focus alone sets does not.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // A change that only deselects has nothing to show. Of several newly selected
                // items only the first is navigated to.
                if (!selected.isEmpty() && !selected.indexes().isEmpty()) {
                    OnCurrentChanged(selected.indexes().constFirst());
                }
            });
    setAcceptDrops(true);
    if (m_app) {
        Attach(m_app, false);
    }
    UpdateCommandStates();
    return true;
}

QIcon CChartsViewCtrl::GetIcon() const
{
    return style()->standardIcon(QStyle::SP_DirIcon);
}

void CChartsViewCtrl::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

std::vector<int> CChartsViewCtrl::ToolBarCommands() const
{
    std::vector<int> ids;
    if (!m_toolBar) {
        return ids;
    }
    for (QAction* action : m_toolBar->actions()) {
        ids.push_back(action->data().toInt());
    }
    return ids;
}

// ---- Visibility ----

void CChartsViewCtrl::OnActivate(bool shown)
{
    // Hiding needs no work here, since Refresh asks IsShown itself.
    if (!shown) {
        return;
    }
    // While this is set, Refresh rebuilds a tree that has a context only if a change was left
    // pending, so showing an up-to-date panel keeps the tree as it is. The mark is set after that,
    // because it must be looked up among the items of the new tree.
    m_activating = true;
    Refresh();
    if (m_marked) {
        MarkSubChart(m_marked.Get());
    }
    m_activating = false;
}

void CChartsViewCtrl::RemoveToolBarCommand(int commandId)
{
    if (!m_toolBar) {
        return;
    }
    // The loop runs over a list returned by value and ends with the first match, so deleting the
    // action does not disturb it. removeAction only takes the button off the bar; the action
    // object has to be deleted separately.
    for (QAction* action : m_toolBar->actions()) {
        if (action->data().toInt() == commandId) {
            m_toolBar->removeAction(action);
            delete action;
            return;
        }
    }
}

void CChartsViewCtrl::DisableExport()
{
    // Removing the button alone would not be enough: the flag also stops kCmdSendToExcel in
    // RunCommand when the command comes from somewhere other than the toolbar.
    SetExportRemoved();
    RemoveToolBarCommand(kCmdSendToExcel);
    RemoveToolBarCommand(kCmdExportData);
}

void CChartsViewCtrl::DisablePrinting()
{
    // PrintSubCharts tests this flag itself, so the command stays off even without its button.
    SetPrintingRemoved();
    RemoveToolBarCommand(kCmdPrintSubCharts);
}

// ---- Notifications ----

void CChartsViewCtrl::OnChange(XUpdator& record)
{
    // Both sides are compared as XObj pointers. A panel without a project takes no updates at all.
    if (!m_project || record.GetProject() != static_cast<XObj*>(m_project)) {
        return;
    }
    // Sub-charts of the tree's chart that the update lists.
    XChart* rootChart = m_model && m_model->ItemCount() > 0
                            ? ChartOf(m_model->SubChartOf(0)).Get()
                            : nullptr;
    // With no root item to compare against, any listed sub-chart counts, so an empty tree can pick
    // up its first entries. The reference behind rootChart is already gone at this point, which is
    // why the pointer is only compared and never called through.
    const bool hasRoot = m_model && m_model->ItemCount() > 0;
    int listed = 0;
    XPtr<XIterator> subCharts;
    if (record.Enumerate(static_cast<int32_t>(kUpdateKind8), kTypeSubChart, &subCharts) &&
        subCharts) {
        XPtr<XObj> next;
        while (subCharts->Next(next) && next) {
            auto* subChart = dynamic_cast<XChSubChart*>(next.Get());
            if (subChart && (!hasRoot || ChartOf(subChart).Get() == rootChart)) {
                ++listed;
            }
            next.ResetObjectPtr();
        }
    }
    // The chart mask is 0x8C02 in all. A gathered word of 0x500 leaves 0x400 and causes a refresh,
    // while 0x100 leaves 0 and does not.
    if (listed > 0 || (TypeFlags(record, kTypeChart) & kChartTreeChanges) != 0) {
        Refresh();
    }
    // Read separately because the refresh above may only have been put off, and the mode has to be
    // current even for a hidden panel. A rebuild reads it too.
    if ((TypeFlags(record, kTypeSubChart) & kSubChartModeChange) != 0) {
        UpdateSubChartMode();
    }
}

// True says only that there is an active view; either result may still be null. On false both are
// left untouched, so callers have to initialise them.
bool CChartsViewCtrl::ReadActiveView(XObj*& shownObject, XChSubChart*& shownSubChart)
{
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    if (!view) {
        return false;
    }
    shownObject = GetShownObject(view);
    shownSubChart = GetShownSubChart(view);
    return true;
}

void CChartsViewCtrl::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    XObj* shownObject = nullptr;
    XChSubChart* shownSubChart = nullptr;
    // With no active view, or one that shows no object, the panel keeps its present contents
    // instead of going empty.
    if (!ReadActiveView(shownObject, shownSubChart) || !shownObject) {
        return;
    }
    // Held while the context changes: a rebuild may drop the tree's references.
    const XPtr<XChSubChart> held(shownSubChart);
    SetContext(shownObject, shownSubChart);
    if (held) {
        MarkSubChart(held.Get());
    }
}

void CChartsViewCtrl::OnProjectOpened(XObj* /*project*/) {}

void CChartsViewCtrl::OnProjectClosing(XObj* project)
{
    if (!project || project != static_cast<XObj*>(m_project)) {
        return;
    }
    // A null context makes Refresh rebuild even while the panel is hidden, so the tree is emptied
    // now and not at the next activation, when the project would be gone. Only a navigation
    // started by this panel holds that back.
    SetContext(nullptr, nullptr);
    m_chart.ResetObjectPtr();
}

// ---- What the panel shows ----

void CChartsViewCtrl::SetContext(XObj* context, XChSubChart* activeSubChart)
{
    // A null sub-chart gives an empty chart and so an empty tree. When neither the object nor the
    // chart has changed, the tree is left alone, and with it the user's checks and scroll
    // position.
    const XPtr<XChart> chart = ChartOf(activeSubChart);
    if (m_context.Get() == context && m_chart.Get() == chart.Get()) {
        return;
    }
    // All three are set before Refresh, since a rebuild reads the project and the chart from the
    // members.
    m_context = XPtr<XObj>(context);
    m_project = context ? ProjectOf(context->AsDataObject()) : nullptr;
    m_chart = chart;
    Refresh();
}

void CChartsViewCtrl::Refresh()
{
    // There is no tree before Create. A refresh asked for during the panel's own navigation is
    // dropped and not remembered, so that the tree is not replaced under the item being handled.
    if (!m_tree || m_navigating) {
        return;
    }
    // Without a context the rebuild is immediate, shown or hidden. With one, a visible panel
    // rebuilds now and a hidden one sets m_refreshPending; OnActivate then rebuilds once, however
    // many changes came in between.
    if (!m_context || (!m_activating && IsShown())) {
        Rebuild();
    } else if (m_activating && m_refreshPending) {
        Rebuild();
    } else if (!m_activating) {
        m_refreshPending = true;
    }
}

void CChartsViewCtrl::Rebuild()
{
    ++m_rebuilds;
    // The tree comes first: the sub-chart mode is read from its root item, and the command states
    // depend on which of the new items are checked.
    RebuildTree();
    m_caption->setText(QLatin1Char(' ') + (m_chart ? ObjectName(m_chart.Get()) : QString()));
    UpdateSubChartMode();
    m_refreshPending = false;
    UpdateCommandStates();
}

QString CChartsViewCtrl::SubChartText(XChSubChart* subChart) const
{
    QString text = ObjectName(subChart);
    // Replacement runs before the test for emptiness, so a name made only of codes that resolve to
    // nothing also gets the placeholder text.
    if (CHFTargetList* targets = GetHFTargetList()) {
        targets->ReplaceAll(text, subChart);
    }
    if (text.isEmpty()) {
        return LoadResString(kStrEmptyName);
    }
    // Keeps each item on one row. Every character is replaced by itself, so a carriage return
    // followed by a line feed becomes two spaces.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool CChartsViewCtrl::WasChecked(int64_t key) const
{
    // Remembered keys count only while the same chart is shown. Testing m_chart first keeps two
    // empty chart pointers from passing as a match.
    return m_project && m_chart && m_chart.Get() == m_rememberedChart.Get() &&
           m_rememberedKeys.count(key) != 0;
}

void CChartsViewCtrl::RebuildTree()
{
    // The checks of the tree as it stands, for the same chart's next tree.
    m_rememberedKeys.clear();
    m_rememberedChart.ResetObjectPtr();
    if (m_project && m_model->ItemCount() > 0) {
        // Taken from the old tree's root item and not from m_chart, which SetContext may already
        // have pointed at the next chart. On a switch the two differ, and WasChecked then refuses
        // every key.
        m_rememberedChart = ChartOf(m_model->SubChartOf(0));
        for (XChSubChart* checked : m_model->CheckedSubCharts()) {
            m_rememberedKeys.insert(StorageKeyOf(checked));
        }
    }
    m_tree->setUpdatesEnabled(false);
    XPtr<XChSubChart> root;
    std::vector<CSubChartTreeModel::SEntry> entries;
    // The entries carry plain pointers, while the loop's own references end with each pass. This
    // list keeps the sub-charts and their parents referenced until Fill has run.
    std::vector<XPtr<XChSubChart>> held;
    // If the project, the chart or its main sub-chart is missing, no entries are gathered, but
    // Fill still runs, so the former chart's tree does not stay on display.
    if (m_project && m_chart && m_chart->GetMainSubChart(root) && root) {
        XPtr<XIterator> subCharts;
        m_chart->GetSubCharts(subCharts);
        XPtr<XObj> next;
        while (subCharts && subCharts->Next(next) && next) {
            auto subChart = XPtr<XChSubChart>::Cast(next.Get());
            if (subChart) {
                XPtr<XChSubChart> parent;
                subChart->GetParentSubChart(parent);
                entries.push_back({subChart.Get(), parent.Get()});
                held.push_back(subChart);
                held.push_back(parent);
            }
            next.ResetObjectPtr();
        }
    }
    {
        // Page and sub-chart numbers in names come from indexes built once for the pass.
        CFieldCodeIndexScope indexes;
        // Checks are restored by key as the items are made. If keys 12 and 15 were remembered and
        // only 15 still exists, that item is checked again and 12 has no effect.
        m_model->Fill(
            root.Get(), entries, [this](XChSubChart* subChart) { return SubChartText(subChart); },
            [this](XChSubChart* subChart) { return WasChecked(StorageKeyOf(subChart)); });
    }
    // A rebuilt tree has no selected item, only a current one.
    m_tree->selectionModel()->clearSelection();
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
}

void CChartsViewCtrl::UpdateSubChartMode()
{
    // Goes by the chart the tree actually shows, which can lag behind m_chart while a refresh is
    // pending. An empty tree gives kNoSubChartMode.
    XPtr<XChart> rootChart =
        m_model && m_model->ItemCount() > 0 ? ChartOf(m_model->SubChartOf(0)) : XPtr<XChart>();
    m_subChartMode = rootChart ? rootChart->GetVisibilityMode() : kNoSubChartMode;
}

void CChartsViewCtrl::MarkSubChart(XChSubChart* subChart)
{
    if (!m_project || !subChart) {
        return;
    }
    // The chart and the mark are stored even if the tree has no such item yet. A rebuild on the
    // next activation then fills the tree for this chart, and OnActivate marks the item.
    m_chart = ChartOf(subChart);
    m_marked = XPtr<XChSubChart>(subChart);
    const int item = m_model->FindItem(subChart);
    if (item < 0) {
        return;
    }
    // The mark is a highlight kept by the model and not a selection, so setting it does not pass
    // through the selection handler and start a navigation.
    m_model->SetDropHighlight(item);
    m_tree->scrollTo(m_model->IndexOfItem(item));
}

// ---- Navigation ----

void CChartsViewCtrl::NavigateToItem(int item)
{
    INavigation* navigation = m_app ? m_app->GetNavigation() : nullptr;
    XChSubChart* subChart = m_model ? m_model->SubChartOf(item) : nullptr;
    if (!m_project || !navigation || !subChart) {
        return;
    }
    XObj* target = subChart;
    // Without this test, a press on an item whose sub-chart is already active would navigate a
    // second time.
    if (navigation->GetActiveChart() == target) {
        return;
    }
    // Navigating can bring notifications back to this panel before the call returns; the flag
    // makes Refresh ignore them.
    m_navigating = true;
    navigation->NavigateTo(target, nullptr);
    m_navigating = false;
}

void CChartsViewCtrl::OnCurrentChanged(const QModelIndex& current)
{
    // Notification is switched off while OnDragOver moves the highlight, so dragging across the
    // tree does not change the shown chart.
    if (!m_tree->IsSelectionNotifyOn() || !current.isValid()) {
        return;
    }
    NavigateToItem(m_model->ItemOf(current));
}

void CChartsViewCtrl::OnItemPressed(const QModelIndex& index)
{
    // Shown after the press has been handled, so that a click on the selected item shows its
    // sub-chart again; a rebuild meanwhile leaves the index invalid.
    const QPersistentModelIndex pressed(index);
    // Passing this as the context object makes Qt discard the queued call if the panel is
    // destroyed before it runs.
    QMetaObject::invokeMethod(
        this,
        [this, pressed] {
            if (!pressed.isValid() || !m_tree) {
                return;
            }
            m_tree->setFocus(Qt::MouseFocusReason);
            // A press that also changed the selection has already been through OnCurrentChanged;
            // once that sub-chart is active, this second call returns without doing anything.
            NavigateToItem(m_model->ItemOf(pressed));
        },
        Qt::QueuedConnection);
}

// ---- Commands ----

std::vector<int64_t> CChartsViewCtrl::CollectCheckedKeys() const
{
    std::vector<int64_t> keys;
    if (!m_model) {
        return keys;
    }
    for (XChSubChart* checked : m_model->CheckedSubCharts()) {
        keys.push_back(StorageKeyOf(checked));
    }
    return keys;
}

std::vector<XChSubChart*> CChartsViewCtrl::CheckedSubChartsByKey() const
{
    std::vector<XChSubChart*> subCharts;
    if (!m_project) {
        return subCharts;
    }
    // Each check is looked up again in the project, and one whose key no longer leads to a
    // sub-chart is left out, so the result can be shorter than the list of checks. The pointers
    // hold no references; a caller that runs a dialog has to hold them itself.
    for (int64_t key : CollectCheckedKeys()) {
        XObj* found = m_project->FindByStorageKey(key);
        if (auto* subChart = dynamic_cast<XChSubChart*>(found)) {
            subCharts.push_back(subChart);
        }
    }
    return subCharts;
}

QString CChartsViewCtrl::BuildTreeText() const
{
    return m_model ? m_model->BuildTreeText() : QString();
}

bool CChartsViewCtrl::IsCommandEnabled(int commandId) const
{
    // A disabled panel turns off everything except Help.
    const bool enabled = isEnabled();
    const int items = m_model ? m_model->ItemCount() : 0;
    const bool anyChecked = m_model && m_model->HasChecked();
    switch (commandId) {
        case kCmdCheckAll:
            // Check All asks for an unchecked item and Uncheck All for a checked one, so a partly
            // checked tree offers both.
            return enabled && m_model && m_model->HasUnchecked();
        case kCmdUncheckAll:
            return enabled && anyChecked;
        case kCmdPrintSubCharts:
            return !IsPrintingRemoved() && enabled && m_printerAvailable && anyChecked;
        case kCmdExportData:
            return enabled && anyChecked;
        case kCmdSendToExcel:
            return !IsExportRemoved() && enabled && m_spreadsheetInstalled && anyChecked;
        case kCmdTreeInfo:
            // A tree holding only its root does not count: one item gives false, two give true.
            return enabled && items > 1;
        case kCmdPrintTree:
            return enabled && m_printerAvailable;
        case kCmdCopyTree:
        case kCmdExportTree:
            return enabled;
        case kCmdHelp:
            return true;
        default:
            // The editing commands need a service the reader does not have.
            return false;
    }
}

void CChartsViewCtrl::UpdateCommandStates()
{
    if (!m_toolBar) {
        return;
    }
    for (QAction* action : m_toolBar->actions()) {
        action->setEnabled(IsCommandEnabled(action->data().toInt()));
    }
}

void CChartsViewCtrl::ShowError(int stringId)
{
    ShowMessage(LoadResString(stringId), QMessageBox::Critical);
}

// Does not ask IsCommandEnabled, so the cases that need checked items or a permitted feature test
// for that themselves and report or return.
void CChartsViewCtrl::RunCommand(int commandId)
{
    switch (commandId) {
        case kCmdCheckAll:
        case kCmdUncheckAll:
            if (m_model) {
                m_model->SetAllChecked(commandId == kCmdCheckAll);
            }
            break;
        case kCmdPrintSubCharts:
            PrintSubCharts();
            break;
        case kCmdExportData:
            if (!m_model || !m_model->HasChecked()) {
                ShowError(kStrNoneToCopy);
            } else {
                ExportCheckedSubCharts(false);
            }
            break;
        case kCmdSendToExcel:
            if (IsExportRemoved()) {
                break;
            }
            if (!m_model || !m_model->HasChecked()) {
                ShowError(kStrNoneToSend);
            } else {
                ExportCheckedSubCharts(true);
            }
            break;
        case kCmdTreeInfo:
        case kCmdCopyTree:
            CopyTree();
            break;
        case kCmdPrintTree:
            PrintTree();
            break;
        case kCmdExportTree:
            ExportTree();
            break;
        case kCmdHelp:
            ShowProgramHelp(kHelpContext, kHelpShowContext);
            break;
        default:
            // New Chart, Create and Reconnect Sub-charts and OrgUnit Chart need the sub-chart
            // editing service, which the reader does not have.
            break;
    }
    // A command may have changed the checks, on which most button states depend.
    UpdateCommandStates();
}

bool CChartsViewCtrl::OnPaletteCommand(int commandId)
{
    SCommandState state;
    // Used only to learn whether the id belongs to this panel; the enabled state it fills in is
    // not looked at. An editing command is therefore reported as handled although RunCommand does
    // nothing for it.
    if (!OnUpdatePaletteCommand(commandId, state)) {
        return false;
    }
    RunCommand(commandId);
    return true;
}

bool CChartsViewCtrl::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    switch (commandId) {
        case kCmdCheckAll:
        case kCmdUncheckAll:
        case kCmdPrintSubCharts:
        case kCmdExportData:
        case kCmdSendToExcel:
        case kCmdTreeInfo:
        case kCmdPrintTree:
        case kCmdCopyTree:
        case kCmdExportTree:
        case kCmdNewChart:
        case kCmdCreateSubCharts:
        case kCmdCreateSubChartsMenu:
        case kCmdReconnectSubCharts:
        case kCmdOrgUnitChart:
        case kCmdHelp:
            // The editing commands are claimed here too, and IsCommandEnabled answers false for
            // them, so they appear disabled instead of being offered to another handler.
            state.enabled = IsCommandEnabled(commandId);
            return true;
        default:
            return false;
    }
}

void CChartsViewCtrl::PrintSubCharts()
{
    if (IsPrintingRemoved()) {
        return;
    }
    INavigation* navigation = m_app ? m_app->GetNavigation() : nullptr;
    std::vector<XObj*> objects;
    // Without navigation the list stays empty and the method ends at the message below, so the
    // call at the end never goes through a null pointer.
    if (navigation && m_chart) {
        for (XChSubChart* subChart : CheckedSubChartsByKey()) {
            objects.push_back(subChart);
        }
    }
    if (objects.empty()) {
        ShowError(kStrNoneToPrint);
        return;
    }
    navigation->PrintObjects(objects);
}

bool CChartsViewCtrl::ExportCheckedSubCharts(bool toSpreadsheet)
{
    if (!m_model || !m_model->HasChecked()) {
        return false;
    }
    INavigation* navigation = m_app ? m_app->GetNavigation() : nullptr;
    if (!m_project || !navigation) {
        return false;
    }
    const std::vector<XChSubChart*> subCharts = CheckedSubChartsByKey();
    if (subCharts.empty()) {
        return false;
    }
    // The tree may be rebuilt while a dialog runs: the sub-charts are held meanwhile.
    std::vector<XPtr<XChSubChart>> held(subCharts.begin(), subCharts.end());
    // Only the spreadsheet route needs to know what the active view shows and has selected; the
    // other export gets a default state.
    const SExportViewState view = toSpreadsheet ? ReadExportViewState() : SExportViewState();
    return ExportSubCharts(*this, m_project, m_chart.Get(), subCharts, toSpreadsheet, view);
}

SExportViewState CChartsViewCtrl::ReadExportViewState()
{
    SExportViewState state;
    INavigation* navigation = m_app ? m_app->GetNavigation() : nullptr;
    ISelectionChange* source = navigation ? navigation->GetActiveSelectionSink() : nullptr;
    if (source) {
        state.shownSubChart = GetShownSubChart(source);
        state.selection = source->GetSelection();
    }
    return state;
}

void CChartsViewCtrl::CopyTree()
{
    const QString text = BuildTreeText();
    if (!text.isEmpty()) {
        PutOnClipboard(text);
    }
}

void CChartsViewCtrl::PrintTree()
{
    if (!m_printerAvailable) {
        return;
    }
    PrintTreeText(BuildTreeText(), LoadResString(kStrTreeDocumentName));
}

bool CChartsViewCtrl::PrintTreeText(const QString& text, const QString& documentName)
{
    return PrintSubChartTreeText(this, text, documentName);
}

void CChartsViewCtrl::ExportTree()
{
    const QString text = BuildTreeText();
    if (text.isEmpty()) {
        return;
    }
    SSaveRequest request;
    request.title = LoadResString(kStrSaveAs);
    request.filters = ParseFilterList(LoadResString(kStrTreeFilter));
    request.defaultExtension = QStringLiteral("txt");
    SSaveAnswer answer;
    // Cancelling the dialog ends the command silently; only a failed write is reported.
    if (!AskSavePath(request, answer) || answer.path.isEmpty()) {
        return;
    }
    if (!WriteExportTextFile(answer.path, text, TSaveEncodingMgr::kAnsi, true)) {
        ShowMessage(FileCreatingErrorText(answer.path), QMessageBox::Warning);
    }
}

// ---- The panel's dialogs ----

int CChartsViewCtrl::RunFieldDialog(CCopyTableInfo& settings)
{
    return RunCopyTableDialog(settings, this, kStrExportTitle);
}

bool CChartsViewCtrl::AskSavePath(const SSaveRequest& request, SSaveAnswer& answer)
{
    const QString filter = ToDialogFilter(request.filters);
    std::unique_ptr<CQVFileDialog> dialog;
    if (request.saveTypes) {
        // Kept under its own type until the save types are set, since the base dialog pointer is
        // all that the shared code below sees.
        auto typed = std::make_unique<CSaveTypeDialog>(request.defaultExtension, QString(),
                                                       QFileDialog::Options(), filter, this,
                                                       kDlgSaveChoices);
        typed->SetSaveTypeMgr(request.saveTypes);
        dialog = std::move(typed);
    } else {
        dialog = std::make_unique<CQVFileDialog>(false, request.defaultExtension, QString(),
                                                 QFileDialog::Options(), filter, this, 0);
    }
    dialog->setWindowTitle(request.title);
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    // The answer is filled only after the dialog was accepted; on cancel it keeps what the caller
    // put in. An accepted but empty path also counts as failure.
    answer.path = dialog->GetResultPath();
    answer.filterIndex = dialog->GetFilterIndex();
    answer.choice = dialog->GetSaveChoice();
    return !answer.path.isEmpty();
}

void CChartsViewCtrl::ShowMessage(const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
}

bool CChartsViewCtrl::PutOnClipboard(const QString& text)
{
    return nmQVUI::PutTextOnClipboard(text);
}

bool CChartsViewCtrl::SendToSpreadsheet(const QString& text,
                                        const std::vector<TableCellInfo>& cells,
                                        const QString& path)
{
    // An empty path hands the table to the shared spreadsheet routine. With a path, the text goes
    // by way of the clipboard, replacing what was there, into a sheet that is then saved under
    // that path.
    if (path.isEmpty()) {
        return nmExport::SendTableTextToSpreadsheet(this, text, &cells);
    }
    CExcelApp excel;
    if (!excel.Start()) {
        return false;
    }
    if (!PutOnClipboard(text)) {
        excel.Finish(false);
        return false;
    }
    // Saving is tried only if the paste succeeded. Finish follows on every way out after a
    // successful Start, and is told whether the work was completed.
    const bool saved = excel.PasteIntoActiveSheet(&cells, true) && excel.SaveActiveSheetAs(path);
    excel.Finish(saved);
    return saved;
}

// ---- Dropping search results ----

Qt::DropAction CChartsViewCtrl::OnDragOver(const QMimeData* data, const QObject* source,
                                           Qt::KeyboardModifiers keys, const QPoint& point)
{
    Qt::DropAction answer = Qt::IgnoreAction;
    if (m_tree && m_model) {
        // The point comes in panel coordinates, while indexAt and visualRect work in those of the
        // tree's viewport.
        const QPoint inTree = m_tree->viewport()->mapFrom(this, point);
        const QModelIndex index = m_tree->indexAt(inTree);
        // indexAt can answer for a point beside the item in its row; the rectangle test accepts
        // only a point on the item itself.
        if (index.isValid() && m_tree->visualRect(index).contains(inTree)) {
            // Remembered for OnDrop, which ignores its own point and uses the target found by the
            // last drag step.
            m_dropSubChart = XPtr<XChSubChart>(m_model->SubChartOf(index));
            // Highlighting an item while dragging must not show its sub-chart.
            m_tree->SetSelectionNotify(false);
            m_model->SetDropHighlight(m_model->ItemOf(index));
            m_tree->SetSelectionNotify(true);
            answer = Qt::CopyAction;
        } else {
            m_dropSubChart.ResetObjectPtr();
        }
    }
    // Search results from this program's own panels are taken anywhere on the panel.
    const QString searchFormat = nmSearch::SearchDragMimeType();
    // Qt gives a source object only for drags begun in this same application. For such results the
    // answer above is overruled: over an item without Ctrl it changes from copy to move, and away
    // from items from ignore to move.
    if (data && source && data->hasFormat(searchFormat)) {
        return keys.testFlag(Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    }
    return answer;
}

bool CChartsViewCtrl::OnDrop(const QMimeData* /*data*/, Qt::DropAction action,
                             const QPoint& /*point*/)
{
    // The panel can accept a drag of search results away from any item, so a drop may arrive
    // without a target.
    if (!m_dropSubChart) {
        return false;
    }
    // A reference of its own keeps the target alive even if m_dropSubChart changes while the drop
    // is handled.
    const XPtr<XChSubChart> target = m_dropSubChart;
    SHighestBox pick;
    VisitIfMemberEx(target.Get(), &PickHighestBox, &pick);
    const bool dropped = pick.box && DropOnBox(pick.box, action);
    // The target is marked whether or not a box took the drop.
    MarkSubChart(target.Get());
    return dropped;
}

bool CChartsViewCtrl::DropOnBox(XChPosition* /*box*/, Qt::DropAction /*action*/)
{
    // The reader's chart view takes no drop onto a box.
    return false;
}

void CChartsViewCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const std::pair<int, const char*> items[] = {
        {kCmdCreateSubChartsMenu, "&Create Sub-charts..."},
        {kCmdReconnectSubCharts, "&Reconnect Sub-charts"},
    };
    for (const auto& [id, text] : items) {
        QAction* action = menu.addAction(QCoreApplication::translate("CChartsViewCtrl", text));
        action->setData(id);
        // Both ids reach the default branch of IsCommandEnabled, so the entries are added
        // disabled, and PruneContextMenu then decides whether the menu opens at all.
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
    }
    if (PruneContextMenu(&menu)) {
        menu.exec(event->globalPos());
    }
    // Accepted even when no menu opens, so that Qt does not pass the event on to the parent
    // widget.
    event->accept();
}

void CChartsViewCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends drag moves only to a widget that accepted the enter event. Refusing here because
    // the pointer came in over the caption would lose the whole drag.
    const Qt::DropAction action = OnDragOver(event->mimeData(), event->source(),
                                             event->modifiers(), event->position().toPoint());
    if (action == Qt::IgnoreAction) {
        // Entering may land outside items; the moves decide.
        event->acceptProposedAction();
        return;
    }
    // The chosen action is set and then accepted with accept(); acceptProposedAction() would put
    // the proposed action back in its place.
    event->setDropAction(action);
    event->accept();
}

void CChartsViewCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = OnDragOver(event->mimeData(), event->source(),
                                             event->modifiers(), event->position().toPoint());
    if (action == Qt::IgnoreAction) {
        // Refuses this position only; the next move is judged afresh.
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CChartsViewCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    OnDragLeave();
    event->accept();
}

void CChartsViewCtrl::dropEvent(QDropEvent* event)
{
    const bool dropped =
        OnDrop(event->mimeData(), event->dropAction(), event->position().toPoint());
    if (dropped) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Makes the panel with both toolbar and check boxes. Given a parent, Qt deletes the panel along
// with it; without one, the caller has to. A failed Create gives null and leaves nothing behind.
CQVPalette* CreateSubChartsPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CChartsViewCtrl(owner, true, true);
    if (!panel->Create(app, parent)) {
        delete panel;
        return nullptr;
    }
    return panel;
}

}  // namespace ywx
