/*
 * Runs a panel that lists persons in a grid: a directory of the project gives the columns, the
 * display mode picks the rows. RefreshRows asks an IDirectoryViewSource what the active view shows
 * and may first switch project and directory. Model changes come to OnChange, which turns them
 * into a word of update bits and applies it, or leaves it in m_pendingUpdates while the panel is
 * hidden, for OnShowChanged to replay. Toolbar, context menu and row header commands go through
 * OnPaletteCommand, which tests their state first. Create has to run before the rest, since it
 * builds the child widgets.
 */
#include "panels/directory/CPersonsPalette.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinterInfo>
#include <QTimer>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "core/XVariant.h"
#include "definitions/XChIndex.h"
#include "entities/XChSubChart.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/common/XTypedIter.h"
#include "panels/directory/CIdxCtlNew.h"
#include "panels/directory/CPersonDragData.h"
#include "panels/directory/IDirectoryViewSource.h"
#include "print/export/CExcelApp.h"
#include "scene/GdiLineOutput.h"
#include "ui/panels/CDirComboDlg.h"
#include "ui/panels/CDisplayModeBtn.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVPanelToolBar.h"
#include "ui/panels/PanelPictures.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Change flags the panel reads.
constexpr uint32_t kChartChangedLayout = 0x800;
// A bit has a meaning only together with the type it is read for: 0x8000 is a changed directory on
// a chart, a changed value on a person and kIndexFlagsOnly on a directory.
constexpr uint32_t kChartChangedIndex = 0x8000;
constexpr uint32_t kPersonDeleted = 0x2;
constexpr uint32_t kPersonCreated = 0x1;
constexpr uint32_t kPersonValueChanged = 0x8000;
constexpr uint32_t kPersonLinked = 0x10;
constexpr uint32_t kPersonEdited = 0x4;
// A mask of the two bits 0x1 and 0x2. It is tested with &, so either bit is enough.
constexpr uint32_t kPositionCreatedOrDeleted = 0x3;
constexpr uint32_t kIndexFlagsOnly = 0x8000;

// The display modes: command, caption and the grid's mode value, in the grid's order.
struct SDisplayMode {
    int command;
    int caption;
    int32_t mode;
    const char* menuText;
};
constexpr SDisplayMode kDisplayModes[] = {
    {CPersonsPalette::kCmdModeDynamic, 12201, CIdxCtlNew::kModeDynamic, "Dynamic"},
    {CPersonsPalette::kCmdModeSelectionOnly, 12202, CIdxCtlNew::kModeSelectionOnly,
     "Selection Only"},
    {CPersonsPalette::kCmdModeOrphans, 12203, CIdxCtlNew::kModeOrphans, "Orphans"},
    {CPersonsPalette::kCmdModeEntireChart, 12204, CIdxCtlNew::kModeEntireChart, "Entire chart"},
    {CPersonsPalette::kCmdModeAllRecords, 12205, CIdxCtlNew::kModeAllRecords, "All Records"},
};
constexpr int kStrDynamicLimited = 12206;

// Answers null for a command outside the table. SetDisplayMode relies on this to ignore numbers
// that are not modes.
const SDisplayMode* ModeOfCommand(int command)
{
    for (const SDisplayMode& mode : kDisplayModes) {
        if (mode.command == command) {
            return &mode;
        }
    }
    return nullptr;
}

// The commands that need a directory editor, which the reader does not have.
bool IsEditingCommand(int command)
{
    switch (command) {
        case CPersonsPalette::kCmdManageDirectories:
        case CPersonsPalette::kCmdEditDirectory:
        case CPersonsPalette::kCmdEditCell:
        case CPersonsPalette::kCmdEditHyperlink:
        case CPersonsPalette::kCmdNewPerson:
        case CPersonsPalette::kCmdDeletePerson:
        case CPersonsPalette::kCmdDeleteOrphans:
        case CPersonsPalette::kCmdCreateDirectory:
            return true;
        default:
            return false;
    }
}

// ORs the flags of the changed objects of one type into a single word: two persons with 0x1 and
// 0x8000 give 0x8001. A CUpdateInfo hands out its word for the type directly; with another updator
// the objects are listed, with every bit set in the mask, and combined here. A failed or empty
// listing gives 0.
uint32_t TypeFlags(XUpdator& update, int32_t typeCode)
{
    if (auto* collector = dynamic_cast<CUpdateInfo*>(&update)) {
        return collector->GetTypeWord(typeCode);
    }
    XPtr<XIterator> flagged;
    if (!update.Enumerate(static_cast<int32_t>(0xFFFFFFFFu), typeCode, &flagged) || !flagged) {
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

// Gathers counted references before the caller touches the grid, so a person whose row is removed
// stays alive until the caller is done with the list. Objects that do not cast to a person are
// skipped, and a failed listing gives an empty vector.
std::vector<XPtr<XChPerson>> PersonsOf(XUpdator& update, uint32_t kind)
{
    std::vector<XPtr<XChPerson>> persons;
    XPtr<XIterator> list;
    if (!update.Enumerate(static_cast<int32_t>(kind), kTypePerson, &list) || !list) {
        return persons;
    }
    XPtr<XObj> next;
    while (list->Next(next) && next) {
        if (XPtr<XChPerson> person = XPtr<XChPerson>::Cast(next.Get())) {
            persons.push_back(person);
        }
        next.ResetObjectPtr();
    }
    return persons;
}

QString CommandText(int command)
{
    switch (command) {
        case CPersonsPalette::kCmdPrint:
            return QObject::tr("&Print...");
        case CPersonsPalette::kCmdPrintPreview:
            return QObject::tr("Print Pre&view");
        case CPersonsPalette::kCmdCopy:
            return QObject::tr("&Copy");
        case CPersonsPalette::kCmdSendToExcel:
            return QObject::tr("Send To E&xcel");
        case CPersonsPalette::kCmdNavigate:
            return QObject::tr("Navi&gate");
        case CPersonsPalette::kCmdSort:
            return QObject::tr("&Sort...");
        case CPersonsPalette::kCmdSelectAll:
            return QObject::tr("Select &All");
        default:
            // The command number doubles as the id of its string resource.
            return LoadResString(command);
    }
}

}  // namespace

CPersonsPalette::CPersonsPalette(IPaletteManager* owner)
    : CQVPanelBaseWnd(false, kBackground), CQVPalette(owner)
{
    // The tag that tells this panel's drags from those of another instance.
    m_createdAt = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFF);
}

CPersonsPalette::~CPersonsPalette()
{
    Detach();
    Release();
}

// Called from closeEvent and again from the destructor, so it must do nothing when the panel is
// not attached. That is also the case when Create got no app.
void CPersonsPalette::Detach()
{
    if (IsAttached()) {
        INotifyElement::Detach(nullptr);
    }
}

bool CPersonsPalette::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    setParent(parent);
    setWindowTitle(QStringLiteral("Persons"));
    auto* client = new QWidget(this);
    setCentralWidget(client);

    m_toolBar = new CQVPanelToolBar(client);
    m_toolBar->SetBackgroundColor(CQVPanelToolBar::kDefaultBackground);
    for (int command : {kCmdPrint, kCmdPrintPreview, kCmdCopy, kCmdSendToExcel}) {
        AddToolButton(command);
    }

    m_link = new CPanelLink(LoadResString(kStrNoDirectories), client);
    m_link->InitLook();
    // The reader offers no directory editor: the link only tells why the panel is empty.
    m_link->setEnabled(false);
    m_link->hide();

    m_comboBar = nmQVUI::CreateDirComboBar(this, client);
    m_grid = CIdxCtlNew::Create(app, client, QRect());
    m_grid->setObjectName(QStringLiteral("DirectoryGrid"));
    m_grid->hide();
    m_grid->SetGridLinesColor(kGridLinesColor);
    m_grid->verticalHeader()->setDefaultSectionSize(CIdxCtlNew::kRowHeight);
    m_grid->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    // ResolveDragPayload compares a payload's tag with this same number.
    m_grid->SetDragTag(m_createdAt);
    // The grid asks for Navigate through the event loop, as a posted message did.
    m_grid->SetNavigateHandler(
        [this] { QTimer::singleShot(0, this, [this] { OnPaletteCommand(kCmdNavigate); }); });

    if (m_comboBar) {
        m_comboBar->GetButton()->setText(GetDisplayModeCaption());
    }
    LayOut();
    show();
    if (app) {
        // Attached only now because a notification goes straight to the grid and the combo bar,
        // which must exist by then. Without an app the panel is still built but is not attached to
        // anything.
        Attach(app, false);
    }
    EnableComboBar();
    return true;
}

void CPersonsPalette::AddToolButton(int command)
{
    m_toolBar->AddCommand(command, CommandText(command), [this](int id) { OnPaletteCommand(id); });
}

// Finds the button by the command number in its action's data. RemoveButton takes a position, so
// the loop ends with the first removal, after which the positions in the copied list no longer
// fit. A command without a button is ignored.
void CPersonsPalette::RemoveToolButton(int command)
{
    const QList<QAction*> actions = m_toolBar->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->data().toInt() == command) {
            m_toolBar->RemoveButton(i);
            return;
        }
    }
}

// A fixed source wins when one is set. Otherwise a source is made on each call for the view that
// is active at that moment, so the panel follows the active chart without being told of a switch.
// The panel keeps the source in m_viewSource; callers only borrow the pointer and must expect
// null.
IDirectoryViewSource* CPersonsPalette::ViewSource()
{
    if (m_fixedSource) {
        return m_fixedSource;
    }
    m_viewSource = MakeViewSource(m_app ? m_app->GetActiveChartView() : nullptr);
    return m_viewSource.get();
}

// ---- Layout and painting ----

void CPersonsPalette::resizeEvent(QResizeEvent* event)
{
    CQVPanelBaseWnd::resizeEvent(event);
    LayOut();
}

void CPersonsPalette::LayOut()
{
    // Resize events can arrive while Create is still building. The grid is made after the link, so
    // once it is set m_link, which is used below without a test, exists too.
    if (!m_grid || !m_toolBar) {
        return;
    }
    const int m = kMargin;
    const int w = width();
    const int h = height();
    int comboBottom = m - 1;
    if (m_comboBar) {
        const int barHeight = m_comboBar->sizeHint().height();
        m_comboBar->setGeometry(m - 1, m - 1, std::max(0, w - 2 * m + 2 - (m - 1)), barHeight);
        // bottom() of a QRect is the last row inside it, hence the + 1. With a margin of 4 and a
        // bar 24 high, say, the bar covers rows 3 to 26, comboBottom is 27 and the toolbar starts
        // at 27 + 3 + 4 = 34. Without a bar comboBottom is 3 and the toolbar starts at 10.
        comboBottom = m_comboBar->geometry().bottom() + 1;
    }
    const int toolTop = comboBottom + (m - 1) + m;
    const int toolHeight = m_toolBar->sizeHint().height();
    m_toolBar->setGeometry(m, toolTop, std::max(0, w - 2 * m), toolHeight);
    const int gridTop = toolTop + toolHeight + m;
    // In a very low panel the height would turn negative: 50 - 4 - 70 gives -24, which max makes
    // 0.
    m_grid->setGeometry(m, gridTop, std::max(0, w - 2 * m), std::max(0, h - m - gridTop));
    // Grid and link exclude each other: with a project either the grid or the link shows,
    // depending on whether a directory is set. Without a project both are hidden.
    const bool showGrid = m_project && HasDirectory();
    m_grid->setVisible(showGrid);
    m_link->CenterInRect(QRect(0, gridTop, std::max(0, w - 2 * m), std::max(0, h - m - gridTop)));
    m_link->setVisible(m_project && !HasDirectory());
}

void CPersonsPalette::PaintBackground(QPainter& painter)
{
    painter.fillRect(rect(), ColourFromRef(kBackground));
    painter.setPen(ColourFromRef(kFrameColor));
    for (QWidget* framed : {static_cast<QWidget*>(m_toolBar), static_cast<QWidget*>(m_grid)}) {
        if (framed && framed->isVisible()) {
            // drawRect puts its right and bottom lines one pixel beyond the rectangle's size, so
            // the frame lies just outside the widget: one covering columns 4 to 103 gets lines at
            // 3 and 104.
            painter.drawRect(framed->geometry().adjusted(-1, -1, 0, 0));
        }
    }
    painter.setPen(ColourFromRef(kSideColor));
    // Only the left and right sides are seen. In a panel of 200 by 100 the vertical lines fall on
    // columns 0 and 199, the horizontal ones on rows -1 and 100, which are outside it.
    painter.drawRect(rect().adjusted(0, -1, -1, 0));
}

void CPersonsPalette::closeEvent(QCloseEvent* event)
{
    // With WA_DeleteOnClose the object outlives the close until the event loop deletes it, and no
    // notification should reach it in between.
    Detach();
    CQVPanelBaseWnd::closeEvent(event);
}

// ---- Link ----

void CPersonsPalette::PostLinkVisibility(bool show)
{
    // Only the last request counts, as when the queued messages were merged.
    m_linkWanted = show;
    if (m_linkPosted) {
        return;
    }
    m_linkPosted = true;
    QTimer::singleShot(0, this, [this] { UpdateLinkVisibility(); });
}

void CPersonsPalette::UpdateLinkVisibility()
{
    // Cleared first, so that a later request posts a new timer.
    m_linkPosted = false;
    m_link->setVisible(m_linkWanted && m_project);
    LayOut();
}

// ---- Directory list ----

bool CPersonsPalette::HasDirectory() const
{
    return m_grid && m_grid->GetIndex() != nullptr;
}

bool CPersonsPalette::HasRows() const
{
    return m_grid && m_grid->GetRowCount() > 0;
}

void CPersonsPalette::EnableComboBar()
{
    if (!m_comboBar) {
        return;
    }
    // An empty list disables the whole bar, the display mode button included.
    const bool entries = m_comboBar->GetCombo()->count() > 0;
    m_comboBar->GetCombo()->setEnabled(entries);
    m_comboBar->GetButton()->setEnabled(entries);
    m_comboBar->setEnabled(entries);
}

void CPersonsPalette::SetProject(CProject* project)
{
    if (m_project.Get() != project) {
        PostLinkVisibility(project != nullptr);
        // Stored before the rebuild, because selecting a directory there runs RefreshRows, which
        // calls SetProject again and has to find the project unchanged.
        m_project = XPtr<CProject>(project);
        if (!project) {
            // The grid holds a counted reference to its chart, which would otherwise outlast the
            // project here.
            m_grid->SetReferenceChart(nullptr);
        }
        RebuildDirectoryList();
        return;
    }
    if (!project) {
        return;
    }
    IDirectoryViewSource* source = ViewSource();
    XChart* chart = source ? source->GetChart() : nullptr;
    XPtr<XChIndex> current;
    const int32_t currentId = chart ? chart->GetIndex(current) : -1;
    // The project is the same, so only the chart's current directory can differ. Equal pointers,
    // two nulls included, mean nothing is to be done; this also ends the nested call that comes
    // from ApplySelectedDirectory through RefreshRows.
    if (current.Get() == m_grid->GetIndex()) {
        return;
    }
    QComboBox* combo = m_comboBar->GetCombo();
    const int entry = combo->findData(currentId);
    // The id alone is not enough: currentId is -1 without a chart, and an entry whose directory
    // has no data object is stored under -1 too. A directory missing from the list, or a chart
    // without one, leads to a full rebuild.
    if (current && entry >= 0) {
        SelectDirectoryIndex(entry);
    } else {
        RebuildDirectoryList();
    }
}

// Reads the project's directories into the combo box, then selects the entry of the chart's
// current directory, which also fills the grid. Without a project, or when no entry matches, the
// panel goes to its state without a directory.
void CPersonsPalette::RebuildDirectoryList()
{
    QComboBox* combo = m_comboBar->GetCombo();
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
    }
    int match = -1;
    if (m_project) {
        IDirectoryViewSource* source = ViewSource();
        XChart* chart = source ? source->GetChart() : nullptr;
        XPtr<XChIndex> current;
        const int32_t currentId = chart ? chart->GetIndex(current) : -1;
        XPtr<XIterator> indexes;
        m_project->GetIndexes(&indexes);
        XTypedIter<XChIndex> walk(indexes);
        // QComboBox makes the first item added to an empty list current and signals it. Unblocked,
        // that would look like a choice by the user.
        const QSignalBlocker blocker(combo);
        while (walk.Next()) {
            CDataUnknown* data = walk->AsDataObject();
            const int32_t id = data ? data->GetId() : -1;
            combo->addItem(GetInterfaceObjectName(walk.Current().Get()), id);
            if (current && id == currentId && match < 0) {
                match = combo->count() - 1;
            }
        }
    }
    if (match >= 0) {
        SelectDirectoryIndex(match);
    } else {
        {
            const QSignalBlocker blocker(combo);
            // Undoes the selection of entry 0 that adding the first item brought about.
            combo->setCurrentIndex(-1);
        }
        ShowNoDirectory();
    }
    EnableComboBar();
}

void CPersonsPalette::SelectDirectoryIndex(int index)
{
    // Marks the change as the panel's own, so that OnComboSelected does not apply it a second time
    // as a user's choice.
    m_programmatic = true;
    {
        const QSignalBlocker blocker(m_comboBar->GetCombo());
        m_comboBar->GetCombo()->setCurrentIndex(index);
    }
    ApplySelectedDirectory(false);
    m_programmatic = false;
}

void CPersonsPalette::OnComboSelected(int /*index*/)
{
    if (!m_programmatic) {
        ApplySelectedDirectory(true);
    }
}

void CPersonsPalette::ApplySelectedDirectory(bool fromUser)
{
    if (!m_project) {
        return;
    }
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    QComboBox* combo = m_comboBar->GetCombo();
    const int entry = combo->currentIndex();
    if (hadFocus) {
        m_grid->setFocus();
    }
    if (entry < 0) {
        ShowNoDirectory();
        return;
    }
    XPtr<XChIndex> index;
    if (!m_project->FindIndex(combo->itemData(entry).toInt(), &index) || !index) {
        return;
    }
    // Only a user's choice has to end an open edit first; a selection that follows the model goes
    // on regardless.
    if (fromUser && !EndEdit()) {
        return;
    }
    // Without a directory editor the chart remembers the choice as its current directory.
    IDirectoryViewSource* source = ViewSource();
    XChart* chart = source ? source->GetChart() : nullptr;
    XPtr<XChIndex> current;
    if (chart) {
        chart->GetIndex(current);
    }
    // No command is run for the directory the chart already has, as when the selection was taken
    // from the chart by RebuildDirectoryList.
    if (chart && current.Get() != index.Get()) {
        m_sendingCommand = true;
        {
            // The inner braces end this scope while m_sendingCommand is still set, so a change
            // reported as it closes still counts as the panel's own in BuildChangeWord.
            CDoingScope doing(m_project.Get());
            m_project->ExecuteCommand(
                XCommand::XCommandWithObject(kCmdSetLinkedObject, index.Get(), chart));
        }
        m_sendingCommand = false;
    }
    // The grid must have its new directory before RefreshRows, whose call of SetProject compares
    // it with the chart's.
    ShowDirectory(index.Get());
    RefreshRows();
}

void CPersonsPalette::ShowDirectory(XChIndex* index)
{
    m_grid->show();
    PostLinkVisibility(false);
    m_grid->SetIndex(index);
    // Has to follow SetIndex: LayOut decides from HasDirectory whether the grid or the link is
    // visible.
    LayOut();
}

void CPersonsPalette::ShowNoDirectory()
{
    m_grid->hide();
    if (m_project) {
        PostLinkVisibility(true);
    }
    // From here on HasDirectory is false, so LayOut keeps the grid hidden and RefreshRows fills
    // nothing.
    m_grid->SetIndex(nullptr);
    LayOut();
}

// ---- Rows ----

void CPersonsPalette::RefreshRows()
{
    IDirectoryViewSource* source = ViewSource();
    if (!source) {
        return;
    }
    // Held through the change of project and the fill, and let go at each return.
    CIdxCtlNew::CRedrawLock lock(m_grid);
    SetProject(source->GetProject());
    if (!source->HasSelection() || !HasDirectory()) {
        return;
    }
    XChart* chart = source->GetChart();
    // Set before the fill, because the row icons and the orphan filter are worked out against this
    // chart.
    m_grid->SetReferenceChart(chart);
    XChSubChart* subChart = source->GetSubChart();
    auto* subChartData = subChart ? subChart->AsDataObject() : nullptr;
    switch (m_grid->GetMode()) {
        case CIdxCtlNew::kModeDynamic: {
            // The selection comes first: selected boxes list their whole branches, cut off at the
            // sub-chart when the limit is on. With nothing selected the sub-chart is listed if the
            // limit is on and there is one, else the entire chart.
            const auto boxes = source->GetSelectedPositions();
            if (!boxes.empty()) {
                m_grid->FillFromBoxes(boxes, true, m_limitToSubChart ? subChartData : nullptr);
            } else if (m_limitToSubChart && subChart) {
                m_grid->FillFromSubChart(subChart);
            } else {
                m_grid->FillFromChart(chart);
            }
            break;
        }
        case CIdxCtlNew::kModeSelectionOnly:
            // Takes the boxes alone, without their branches. Unlike Dynamic there is no fallback:
            // an empty selection is passed on as it is.
            m_grid->FillFromBoxes(source->GetSelectedPositions(), false, nullptr);
            break;
        case CIdxCtlNew::kModeOrphans: {
            XPtr<XIterator> persons;
            source->GetPersons(persons);
            // Starts from the same persons as All Records; only the filter differs.
            m_grid->FillFromCollection(persons.Get(), CIdxCtlNew::kFilterUnplacedOrOrphan);
            break;
        }
        case CIdxCtlNew::kModeEntireChart:
            m_grid->FillFromChart(chart);
            break;
        case CIdxCtlNew::kModeAllRecords: {
            XPtr<XIterator> persons;
            source->GetPersons(persons);
            m_grid->FillFromCollection(persons.Get(), CIdxCtlNew::kFilterAll);
            break;
        }
        default:
            break;
    }
}

// The limit has a caption of its own in Dynamic mode only. m_limitToSubChart keeps its value when
// the mode changes, so Entire chart with the limit still on gives the plain caption of that mode.
QString CPersonsPalette::GetDisplayModeCaption() const
{
    const int32_t mode = m_grid ? m_grid->GetMode() : CIdxCtlNew::kModeDynamic;
    if (mode == CIdxCtlNew::kModeDynamic && m_limitToSubChart) {
        return LoadResString(kStrDynamicLimited);
    }
    for (const SDisplayMode& entry : kDisplayModes) {
        if (entry.mode == mode) {
            return LoadResString(entry.caption);
        }
    }
    return {};
}

// Answers 1 for on, 0 for off and 2 for not available, which is the case in each mode but Dynamic.
// Callers enable the command on any answer but 2.
int CPersonsPalette::GetLimitCheckState() const
{
    if (!m_grid || m_grid->GetMode() != CIdxCtlNew::kModeDynamic) {
        return 2;
    }
    return m_limitToSubChart ? 1 : 0;
}

void CPersonsPalette::SetDisplayMode(int command)
{
    if (!m_grid) {
        return;
    }
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    if (command == kCmdLimitToSubChart) {
        if (m_grid->GetMode() != CIdxCtlNew::kModeDynamic) {
            return;
        }
        m_limitToSubChart = !m_limitToSubChart;
    } else {
        // Numbers that are not modes end here without an effect.
        const SDisplayMode* mode = ModeOfCommand(command);
        if (!mode) {
            return;
        }
        if (mode->mode == m_grid->GetMode()) {
            // The current mode again only brings the focus back to the grid.
            m_grid->setFocus();
            return;
        }
        m_grid->SetMode(mode->mode);
    }
    // The caption is read from the grid's mode and the limit, so it is made after both are up to
    // date.
    m_comboBar->GetButton()->setText(GetDisplayModeCaption());
    if (hadFocus) {
        m_grid->setFocus();
    }
    RefreshRows();
}

QWidget* CPersonsPalette::GetMenuFocusWindow()
{
    return m_comboBar ? m_comboBar->GetCombo() : nullptr;
}

// Applies the chosen command itself and also returns it. 0 means that the menu was dismissed, for
// which exec gives null.
int CPersonsPalette::ShowDisplayModeMenu()
{
    QMenu menu(this);
    auto* group = new QActionGroup(&menu);
    for (const SDisplayMode& mode : kDisplayModes) {
        QAction* action = menu.addAction(QObject::tr(mode.menuText));
        action->setData(mode.command);
        action->setCheckable(true);
        action->setChecked(m_grid->GetMode() == mode.mode);
        group->addAction(action);
    }
    menu.addSeparator();
    QAction* limit = menu.addAction(QObject::tr("Limit to sub-chart"));
    limit->setData(static_cast<int>(kCmdLimitToSubChart));
    limit->setCheckable(true);
    limit->setEnabled(GetLimitCheckState() != 2);
    limit->setChecked(GetLimitCheckState() == 1);
    QAction* chosen = menu.exec(m_comboBar ? m_comboBar->GetMenuPoint() : QCursor::pos());
    const int command = chosen ? chosen->data().toInt() : 0;
    if (command != 0) {
        SetDisplayMode(command);
    }
    return command;
}

// ---- Commands ----

bool CPersonsPalette::EndEdit()
{
    // No app or no active editor means there is nothing to end. Otherwise the application is asked
    // to give up its editor, and anything but null in return counts as a refusal: callers then
    // leave their command undone.
    if (!m_app || !m_app->GetActiveEditor()) {
        return true;
    }
    return m_app->SetActiveEditor(nullptr) == nullptr;
}

// The answer tells whether the panel knows the command; whether it can run now is in
// state.enabled. A known command that cannot run therefore still gives true.
bool CPersonsPalette::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    state.checked = false;
    const bool directory = HasDirectory();
    switch (commandId) {
        case kCmdPrint:
        case kCmdPrintPreview:
            state.enabled = !IsPrintingRemoved() && !QPrinterInfo::defaultPrinterName().isEmpty() &&
                            HasRows() && directory;
            return true;
        case kCmdCopy:
            state.enabled = m_project && directory && HasRows() && m_grid->HasSelection();
            return true;
        case kCmdSendToExcel:
            state.enabled = !IsExportRemoved() && m_project && directory && HasRows();
            return true;
        case kCmdSendToIE:
            state.enabled = false;
            return true;
        case kCmdNavigate: {
            std::vector<uint32_t> rows;
            XChPerson* person = nullptr;
            // Needs exactly one selected row. With none or two, or while the grid's redraw is
            // locked, person stays null and the command is off.
            if (directory && !m_grid->IsRedrawLocked() && m_grid->GetSelectedRows(rows) == 1) {
                person = m_grid->GetRowPerson(static_cast<int>(rows.front()));
            }
            XChart* chart = m_grid->GetReferenceChart();
            CDataUnknown* chartData = chart ? chart->AsDataObject() : nullptr;
            state.enabled =
                person && !person->IsAbsentFrom(nullptr) && !person->IsInStagingArea(chartData);
            return true;
        }
        case kCmdSort:
            state.enabled = directory && m_grid->CanSort();
            return true;
        case kCmdSelectAll:
            state.enabled = directory && HasRows();
            return true;
        case kCmdGoToUrl: {
            int row = 0;
            int column = 0;
            QString address;
            // Mind the order of arguments: GetFocusCell gives the row first, GetLinkAddress takes
            // the column first.
            state.enabled =
                m_grid->GetFocusCell(row, column) && m_grid->GetLinkAddress(column, row, address);
            return true;
        }
        case kCmdModeDynamic:
        case kCmdModeSelectionOnly:
        case kCmdModeOrphans:
        case kCmdModeEntireChart:
        case kCmdModeAllRecords:
            state.enabled = m_grid != nullptr;
            // The lookup needs no null test, since the five cases above are the five rows of
            // kDisplayModes.
            state.checked = m_grid && ModeOfCommand(commandId)->mode == m_grid->GetMode();
            return true;
        case kCmdLimitToSubChart:
            state.enabled = GetLimitCheckState() != 2;
            state.checked = GetLimitCheckState() == 1;
            return true;
        case kCmdHelp:
            state.enabled = true;
            return true;
        default:
            if (IsEditingCommand(commandId)) {
                // Claimed but disabled, so OnPaletteCommand answers true and does nothing.
                state.enabled = false;
                return true;
            }
            return false;
    }
}

// Tests the state again at the moment of running, because it may have changed since the command
// was offered: Navigate from a row header comes through a timer. False means the command is not
// the panel's; a disabled one is taken and dropped.
bool CPersonsPalette::OnPaletteCommand(int commandId)
{
    SCommandState state;
    if (!OnUpdatePaletteCommand(commandId, state)) {
        return false;
    }
    if (!state.enabled) {
        return true;
    }
    switch (commandId) {
        case kCmdPrint:
        case kCmdPrintPreview:
            PrintGrid(commandId == kCmdPrintPreview);
            break;
        case kCmdCopy:
            CopySelection();
            break;
        case kCmdSendToExcel:
            SendToExcel();
            break;
        case kCmdNavigate:
            Navigate();
            break;
        case kCmdSort:
            if (EndEdit()) {
                m_grid->Sort();
            }
            break;
        case kCmdSelectAll:
            if (EndEdit()) {
                m_grid->SelectAll();
            }
            break;
        case kCmdGoToUrl: {
            int row = 0;
            int column = 0;
            QString address;
            // Cell and address are read here, after the edit has ended, and not carried over from
            // the state test.
            if (EndEdit() && m_grid->GetFocusCell(row, column) &&
                m_grid->GetLinkAddress(column, row, address)) {
                m_grid->OpenLink(address);
            }
            break;
        }
        case kCmdHelp:
            if (m_app) {
                m_app->ShowHelpTopic(kHelpTopic);
            }
            break;
        default:
            // Just the five modes and the sub-chart limit get here; the editing commands and
            // kCmdSendToIE never pass the enabled test.
            SetDisplayMode(commandId);
            break;
    }
    return true;
}

void CPersonsPalette::PrintGrid(bool preview)
{
    if (!EndEdit()) {
        return;
    }
    if (preview) {
        m_grid->DoPrintPreview();
    } else {
        m_grid->DoPrint();
    }
}

void CPersonsPalette::CopySelection()
{
    if (!EndEdit()) {
        return;
    }
    bool hasSelection = false;
    // A selection of several parts is refused with a message; nothing is copied.
    if (m_grid->IsMultipleSelection(hasSelection)) {
        QMessageBox::warning(this, QString(), LoadResString(kStrMultipleSelection));
        return;
    }
    m_grid->CopySelectionText(false, 0, 0, false);
}

void CPersonsPalette::SendToExcel()
{
    // Covers the selection being cleared and the focus cell being put back further down.
    CIdxCtlNew::CRedrawLock lock(m_grid);
    if (!EndEdit()) {
        return;
    }
    bool hasSelection = false;
    if (m_grid->IsMultipleSelection(hasSelection)) {
        QMessageBox::warning(this, QString(), LoadResString(kStrMultipleSelection));
        return;
    }
    int focusRow = -1;
    int focusColumn = -1;
    const bool hasFocus = m_grid->GetFocusCell(focusRow, focusColumn);
    // A single area with equal edges is one cell: row 3 to 3, column 2 to 2. Rows 3 to 4 are a
    // real selection and are sent as they stand.
    const auto areas = m_grid->GetSelectionAreas();
    if (areas.size() == 1 && areas.front().left == areas.front().right &&
        areas.front().top == areas.front().bottom) {
        // One cell stands for the whole table.
        m_grid->selectionModel()->clearSelection();
    }
    const QString text = m_grid->BuildSelectionText(true, 0, 0, false);
    // Puts back the focus cell noted above, since clearing the selection may have disturbed it.
    if (hasFocus) {
        m_grid->SetFocusCell(focusRow, focusColumn, CIdxCtlNew::kFocusRepaint);
    }
    nmExport::SendTableTextToSpreadsheet(this, text);
}

void CPersonsPalette::Navigate()
{
    std::vector<uint32_t> rows;
    if (m_grid->GetSelectedRows(rows) != 1) {
        return;
    }
    XChPerson* person = m_grid->GetRowPerson(static_cast<int>(rows.front()));
    IDirectoryViewSource* source = ViewSource();
    if (person && source) {
        source->NavigateToPerson(person);
    }
}

// Removed commands are left out, not greyed. 0 stands for a separator; it cannot come first, as
// Copy is in the list in every case.
std::vector<int> CPersonsPalette::ContextMenuCommands() const
{
    std::vector<int> commands;
    if (!IsPrintingRemoved()) {
        commands.push_back(kCmdPrint);
        commands.push_back(kCmdPrintPreview);
    }
    commands.push_back(kCmdCopy);
    if (!IsExportRemoved()) {
        commands.push_back(kCmdSendToExcel);
    }
    commands.push_back(0);
    commands.push_back(kCmdNavigate);
    commands.push_back(kCmdSort);
    commands.push_back(kCmdSelectAll);
    return commands;
}

void CPersonsPalette::contextMenuEvent(QContextMenuEvent* event)
{
    // indexAt expects viewport coordinates. The focus moves to the clicked cell before the states
    // are tested, so the menu offers what applies to that cell; a click beside the cells leaves
    // the focus alone.
    const QPoint inGrid = m_grid->viewport()->mapFromGlobal(event->globalPos());
    const QModelIndex at = m_grid->indexAt(inGrid);
    if (at.isValid()) {
        m_grid->SetFocusCell(at.row(), at.column(), CIdxCtlNew::kFocusRepaint);
    }
    QMenu menu(this);
    for (int command : ContextMenuCommands()) {
        if (command == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(CommandText(command));
        SCommandState state;
        OnUpdatePaletteCommand(command, state);
        action->setEnabled(state.enabled);
        connect(action, &QAction::triggered, this, [this, command] { OnPaletteCommand(command); });
    }
    menu.exec(event->globalPos());
}

// ---- Panel interface ----

QIcon CPersonsPalette::GetIcon() const
{
    return QIcon(nmQVUI::PanelPicture(nmQVUI::kPictureDisplayModeIcon));
}

void CPersonsPalette::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

// Both steps are needed: the flag disables the command and keeps it out of the context menu, while
// the toolbar button was added in Create and has to be taken away by itself.
void CPersonsPalette::HideExportCommand()
{
    SetExportRemoved();
    RemoveToolButton(kCmdSendToExcel);
}

void CPersonsPalette::HidePrintCommands()
{
    if (GetBackingKind(m_app) == 0) {
        return;
    }
    SetPrintingRemoved();
    RemoveToolButton(kCmdPrint);
    RemoveToolButton(kCmdPrintPreview);
}

void CPersonsPalette::OnShowChanged(bool shown)
{
    if (shown && m_pendingUpdates != 0) {
        ReplayPending();
    }
}

void CPersonsPalette::ReplayPending()
{
    IDirectoryViewSource* source = ViewSource();
    // Returns before the pending bits are cleared, so they are kept for the next time the panel is
    // shown.
    if (!source) {
        return;
    }
    const uint32_t pending = m_pendingUpdates;
    m_pendingUpdates = 0;
    // Only the widest step runs: a new project rebuilds the directory list, and the rebuild reads
    // the rows when it selects a directory.
    if (pending & kUpdateProject) {
        SetProject(source->GetProject());
    } else if (pending & kUpdateDirectories) {
        RebuildDirectoryList();
    } else {
        // Deleted, created and changed persons are not kept while hidden: the rows are read
        // again, so that no row shows a person that is gone or a value that changed.
        RefreshRows();
    }
    EnableComboBar();
}

// ---- Notifications ----

void CPersonsPalette::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    if (!IsShown()) {
        m_pendingUpdates = kUpdateRows;
        return;
    }
    // Every row is read again, so nothing older needs a replay.
    m_pendingUpdates = 0;
    RefreshRows();
    EnableComboBar();
}

void CPersonsPalette::OnProjectClosing(XObj* project)
{
    // Compares the data objects, as the project may come as another interface of the same object.
    // The closing of any other project leaves the rows alone.
    if (project && m_project && project->AsDataObject() == m_project->AsDataObject()) {
        SetProject(nullptr);
        m_pendingUpdates = 0;
    }
    EnableComboBar();
}

uint32_t CPersonsPalette::BuildChangeWord(XUpdator& record)
{
    uint32_t word = 0;
    XObj* project = record.GetProject();
    CDataUnknown* projectData = project ? project->AsDataObject() : nullptr;
    if (!m_project || projectData != m_project->AsDataObject()) {
        word |= kUpdateProject;
    }
    const uint32_t indexFlags = TypeFlags(record, kTypeIndex);
    // Flags of exactly 0x8000 during the panel's own command are ignored, because the combo box
    // already shows the choice. 0x8001, or 0x8000 at another time, rebuilds the list.
    if (indexFlags != 0 && (indexFlags != kIndexFlagsOnly || !m_sendingCommand)) {
        word |= kUpdateDirectories;
    }
    IDirectoryViewSource* source = ViewSource();
    XChart* chart = source ? source->GetChart() : nullptr;
    if (chart && (record.GetFlags(chart) & (kChartChangedLayout | kChartChangedIndex)) != 0) {
        word |= kUpdateRows;
    }
    const uint32_t personFlags = TypeFlags(record, kTypePerson);
    // One bit is picked for the persons, by rank: deleted, created, value changed, linked, then
    // anything else as edited. Flags of 0x14 hold linked and edited and give kUpdateDirectories.
    // Positions count only when no person has changed.
    if (personFlags & kPersonDeleted) {
        word |= kUpdateDeleted;
    } else if (personFlags & kPersonCreated) {
        word |= kUpdateCreated;
    } else if (personFlags & kPersonValueChanged) {
        word |= kUpdateChanged;
    } else if (personFlags & kPersonLinked) {
        word |= kUpdateDirectories;
    } else if (personFlags != 0) {
        word |= kUpdateEdited;
    } else if (TypeFlags(record, kTypePosition) & kPositionCreatedOrDeleted) {
        word |= kUpdateCells;
    }
    if (TypeFlags(record, kTypeFieldDef) != 0) {
        word |= kUpdateDirectories;
    }
    if (TypeFlags(record, kTypeOffice) != 0) {
        word |= kUpdateRows;
    }
    return word;
}

void CPersonsPalette::OnChange(XUpdator& record)
{
    IDirectoryViewSource* source = ViewSource();
    XChart* chart = source ? source->GetChart() : nullptr;
    CProject* chartProject = source ? source->GetProject() : nullptr;
    XObj* project = record.GetProject();
    // Changes in a project other than that of the active view are passed over.
    if (!chart || !project || !chartProject ||
        project->AsDataObject() != static_cast<CDataUnknown*>(chartProject)) {
        return;
    }
    const uint32_t word = BuildChangeWord(record);
    if (!IsShown()) {
        m_pendingUpdates = word & ~static_cast<uint32_t>(kUpdateEdited);
        return;
    }
    m_pendingUpdates = 0;
    ApplyChanges(word, record);
    EnableComboBar();
}

// Acts on the first bit that is set, from the widest to the narrowest, and skips the rest. With
// kUpdateRows and kUpdateDeleted both set, for example, the rows are read anew and no single row
// is removed.
void CPersonsPalette::ApplyChanges(uint32_t word, XUpdator& record)
{
    IDirectoryViewSource* source = ViewSource();
    if (word & kUpdateProject) {
        XObj* project = record.GetProject();
        SetProject(project ? dynamic_cast<CProject*>(project->AsDataObject()) : nullptr);
    } else if (word & kUpdateDirectories) {
        RebuildDirectoryList();
    } else if (word & kUpdateRows) {
        RefreshRows();
    } else if (word & kUpdateDeleted) {
        int row = 0;
        int column = 0;
        if (m_grid->GetFocusCell(row, column)) {
            m_grid->SetFocusCell(row, column, 0);
        }
        m_grid->RemovePersonRows(PersonsOf(record, kPersonDeleted));
    } else if (word & kUpdateCreated) {
        XPtr<XIterator> created;
        record.Enumerate(static_cast<int32_t>(kPersonCreated), kTypePerson, &created);
        // False means that the present mode does not simply take new persons, so the rows are
        // worked out again.
        if (!m_grid->Refill(created.Get())) {
            RefreshRows();
        }
    } else if (word & (kUpdateChanged | kUpdateEdited)) {
        // Picks the list that matches the bit; BuildChangeWord sets at most one of the two.
        const uint32_t kind = (word & kUpdateChanged) ? kPersonValueChanged : kPersonEdited;
        CIdxCtlNew::CRedrawLock lock(m_grid);
        for (const XPtr<XChPerson>& person : PersonsOf(record, kind)) {
            m_grid->RefreshPersonRow(person.Get());
        }
    } else if (word & kUpdateCells) {
        // The record names positions here, not persons, so no single row can be picked out.
        m_grid->RefreshAllRows();
    }
    (void)source;
    m_grid->Redraw();
}

bool CPersonsPalette::ResolveDragPayload(const QByteArray& payload, XPtr<XObj>& out) const
{
    // Cleared first, so that out is null whenever the answer is false.
    out.ResetObjectPtr();
    const auto data = CPersonDragData::Parse(payload);
    // Turns away a payload of the wrong size, one with another panel's tag, and any while no
    // project is set. The key is looked up in the project as it is now, so an object no longer
    // found gives false.
    if (!data || data->tag != m_createdAt || !m_project) {
        return false;
    }
    XObj* found = m_project->FindByStorageKey(data->storageKey);
    out = XPtr<XObj>(found);
    return found != nullptr;
}

CQVPalette* CreatePersonsPalette(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CPersonsPalette(owner);
    if (!panel->Create(app, parent)) {
        delete panel;
        return nullptr;
    }
    // From here on closing the panel also deletes it, so a pointer to it must not be used after
    // that.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    return panel;
}

}  // namespace ywx
