/*
 * Runs searches over the active view's chart and lists the hits in a grid whose columns follow the
 * project's built-in search index. Without that index the panel offers only a link for defining
 * one, and UpdateCriteriaControls moves between the two states. Criteria come from a standard or
 * an advanced control, RunSearch brings them and m_criteria into line, nmSearch::ExecuteSearch
 * fills m_results, and FillGrid shows them with rows filled on demand. OnActiveChartChanged saves
 * the form to the old document's data holder and restores it from the new one's. OnChange reacts
 * to edits and posts repeat searches and resizes to the event loop, so a burst of changes costs
 * one of each.
 */
#include "panels/search/CSearchPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <ctime>

#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "core/CProject.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XUpdator.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChFieldVal.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/search/CDragInfo.h"
#include "panels/search/CSearchFrameWnd.h"
#include "panels/search/CSearchGrid.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "reports/XChIndexItem.h"
#include "styles/CFieldValStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/panels/CPanelLink.h"
#include "util/ObjectForwarders.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"
#include "view/CQVView.h"
#include "view/ViewGuards.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

enum EStringId : int {
    kStrNoResults = 12261,
    kStrUnableToOpenLink = 12340,
    kStrAdvancedTip = 12385,
    kStrStandardTip = 12386,
    kStrSearch = 12391,
    kStrDefineResults = 12397,
    kStrSubChartsPanel = 12406,
    kStrShowSubChartsTip = 12407,
    kStrHideSubChartsTip = 12420,
    kStrDragDropTip = 12222,
    kStrDragDrop = 12223,
    kStrNoSearchDefined = 12455,
    kStrBasic = 12547,
    kStrAdvanced = 12556,
    kStrSearchWhat = 13058,
};

// Backing kinds without editing services.
constexpr int32_t kBackingReadOnlyFirst = 2;
constexpr int32_t kBackingReadOnlyLast = 3;
// Change flags that make a done search run again.
constexpr uint32_t kPersonChangeBits = 0x1 | 0x2;
constexpr uint32_t kPositionChangeBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x2000;
constexpr int kStandardRows = 1;
constexpr int kAdvancedRows = 4;
constexpr int kNoResultsFontHeight = 16;

// The output is emptied first, so a null project, or an object that is not a project, leaves it
// null. Success needs both a true return from the project and a non-null index. LoadColumns
// ignores the return value and tests the pointer.
bool ProjectSearchIndex(XObj* project, XPtr<XChIndex>& out, bool create)
{
    out.ResetObjectPtr();
    XProject* typed = project ? project->AsProject() : nullptr;
    return typed && typed->GetBuiltInIndex1(&out, create) && out;
}

// Asks with create false, so a mere test does not request a new index.
bool ProjectHasSearchIndex(XObj* project)
{
    XPtr<XChIndex> index;
    return ProjectSearchIndex(project, index, false);
}

// A wait cursor for a scope.
class CWaitCursorScope {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Copying is
    // deleted because a copy would restore a second time.
    CWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
};

// Draws a 16 by 16 card with a dark outline, a white disc and two text lines; only the fill colour
// tells one card from another.
QIcon CardIcon(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(colour);
    painter.drawRect(1, 3, 13, 10);
    painter.setBrush(Qt::white);
    painter.drawEllipse(3, 5, 4, 4);
    painter.drawLine(9, 6, 12, 6);
    painter.drawLine(9, 9, 12, 9);
    return QIcon(pixmap);
}

}  // namespace

// The child widgets are parented to the panel, so Qt destroys them with it. The grid and the
// criteria controls are not made here: they wait for a project that has a search index. Three of
// the links start without text and get it from SetLinkText.
CSearchPanel::CSearchPanel(XChartApp* app, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_instanceStamp(static_cast<uint32_t>(std::time(nullptr))),
      m_modeLink(new CPanelLink(LoadResString(kStrAdvanced), this)),
      m_subChartsLink(new CPanelLink(QString(), this)),
      m_dragDropLink(new CPanelLink(QString(), this)),
      m_defineLink(new CPanelLink(QString(), this)),
      m_areaBox(new QComboBox(this)),
      m_areaLabel(new QLabel(LoadResString(kStrSearchWhat), this)),
      m_searchButton(new QPushButton(LoadResString(kStrSearch), this))
{
    m_areaBox->setObjectName(QStringLiteral("searchArea"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_modeLink->setObjectName(QStringLiteral("modeLink"));
    m_defineLink->setObjectName(QStringLiteral("defineLink"));
    m_areaBox->adjustSize();
    m_areaLabel->adjustSize();
    m_searchButton->adjustSize();
    m_modeLink->InitLook();
    m_subChartsLink->InitLook();
    m_dragDropLink->InitLook();
    m_defineLink->InitLook();
    m_dragDropLink->setToolTip(LoadResString(kStrDragDropTip));
    UpdateLinkTips();
    // The buttons go through OnCommand, so a click and the same command id arriving from a caller
    // take one path.
    connect(m_modeLink, &QPushButton::clicked, this, [this] { OnCommand(kCmdModeLink); });
    connect(m_defineLink, &QPushButton::clicked, this, [this] { OnCommand(kCmdDefineLink); });
    connect(m_subChartsLink, &QPushButton::clicked, this, [this] { OnCommand(kCmdSubChartsLink); });
    connect(m_dragDropLink, &QPushButton::clicked, this, [this] { OnCommand(kCmdDragDropLink); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { OnCommand(kCmdSearch); });
}

CSearchPanel::~CSearchPanel()
{
    // Detaching happens in the destructor body, while the members still exist and before the
    // criteria controls are released.
    if (IsAttached()) {
        Detach(nullptr);
    }
    // The controls' widgets may live in the frame; they go with their owners here.
    DestroyCriteriaControls();
}

void CSearchPanel::OnInitialUpdate()
{
    // Neither the form nor the define link shows at first; ShowPlaceholder chooses between them
    // once a project is known.
    SetControlsShown(false);
    m_defineLink->hide();
}

// The grid takes this list whole while FillRow names icons by number, so the order matters: 0 is
// blank, 1 to 3 are the grey, red and yellow cards, and 4 is the arrow.
QList<QIcon> CSearchPanel::RowIcons()
{
    QPixmap blank(16, 16);
    blank.fill(Qt::white);
    QPixmap arrow(16, 16);
    arrow.fill(Qt::transparent);
    {
        // The enclosing block ends the painter, so drawing on the pixmap is finished before the
        // icon list copies it.
        QPainter painter(&arrow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0xA0, 0x20));
        // Seven corners of an arrow pointing right: a shaft from x 2 to 8 between y 6 and 10, then
        // a head from (8,2) and (8,14) to the tip at (14,8).
        const QPoint points[] = {{2, 6}, {8, 6}, {8, 2}, {14, 8}, {8, 14}, {8, 10}, {2, 10}};
        painter.drawPolygon(points, 7);
    }
    return {QIcon(blank), CardIcon(QColor(0xB0, 0xB0, 0xB0)), CardIcon(QColor(0xE0, 0x30, 0x30)),
            CardIcon(QColor(0xF0, 0xD0, 0x30)), QIcon(arrow)};
}

// ---- Reading the view and the project ----

ISelectionChange* CSearchPanel::ActiveView() const
{
    return m_app ? m_app->GetActiveChartView() : nullptr;
}

// The cast gives null for a null view and for a view of another type. Settings are then neither
// saved nor restored, so callers test the holder.
ISearchDataHolder* CSearchPanel::DataHolderOf(ISelectionChange* view) const
{
    auto* readerView = dynamic_cast<CQuorvinReaderView*>(view);
    return readerView ? readerView->GetDocument() : nullptr;
}

XChart* CSearchPanel::GetModelChart() const
{
    return m_view ? m_view->GetChartObject() : nullptr;
}

XProject* CSearchPanel::ProjectInterface() const
{
    return m_project ? m_project->AsProject() : nullptr;
}

bool CSearchPanel::GetSearchIndex(XPtr<XChIndex>& out, bool create) const
{
    return ProjectSearchIndex(m_project, out, create);
}

bool CSearchPanel::HasSearchIndex() const
{
    return ProjectHasSearchIndex(m_project);
}

// Walks the index from its first item, in the same order LoadColumns uses, so column k here is the
// one with id m_columnIds[k]. The cost grows with the position: looking up columns 0, 1 and 2
// takes 1 + 2 + 3 = 6 steps. A negative or too large column gives null.
XPtr<XObj> CSearchPanel::GetColumnIndexItem(int dataColumn) const
{
    XPtr<XChIndex> index;
    if (dataColumn < 0 || !GetSearchIndex(index, false)) {
        return {};
    }
    XPtr<XIterator> items;
    index->GetItems(items);
    XPtr<XObj> item;
    for (int i = 0; items && items->Next(item); ++i) {
        if (i == dataColumn) {
            return item;
        }
        item.ResetObjectPtr();
    }
    return {};
}

QString CSearchPanel::ColumnName(XObj* item) const
{
    return GetInterfaceObjectName(item);
}

// Kinds 2 and 3 count as read-only, while 1 and 4 do not. Without an app the answer is false, so
// the panel then behaves as editable.
bool CSearchPanel::IsReadOnlyBacking() const
{
    if (!m_app) {
        return false;
    }
    const int32_t kind = GetBackingKind(m_app);
    return kind >= kBackingReadOnlyFirst && kind <= kBackingReadOnlyLast;
}

// May be null, before MakeCriteriaControls has run or after DestroyCriteriaControls. The panel
// keeps ownership of the control returned.
ISearchCriteriaCtrl* CSearchPanel::GetCurrentCtrl() const
{
    return m_standardMode ? m_standardCtrl.get() : m_advancedCtrl.get();
}

// Returns the item's data, not its position in the box. An empty box has index -1 and counts as
// all records.
int32_t CSearchPanel::GetSelectedArea() const
{
    const int index = m_areaBox->currentIndex();
    return index >= 0 ? m_areaBox->itemData(index).toInt() : nmSearch::kAreaAllRecords;
}

// A value the box does not hold selects the first entry. On an empty box nothing can be selected,
// which is why OnActiveChartChanged fills the box before it calls this.
void CSearchPanel::SelectArea(int32_t itemData)
{
    const int index = m_areaBox->findData(itemData);
    m_areaBox->setCurrentIndex(index >= 0 ? index : 0);
}

// ---- Building the form ----

void CSearchPanel::SetControlsShown(bool shown)
{
    // The define link is left out of the list because ShowPlaceholder shows it in place of these
    // widgets.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_searchButton, m_areaLabel, m_modeLink, m_dragDropLink, m_subChartsLink, m_areaBox}) {
        widget->setVisible(shown);
    }
}

// The text is set before the extent is read, since the new size has to fit the new text. The top
// left corner stays where it was, so a centred link has to be centred again afterwards.
void CSearchPanel::SetLinkText(CPanelLink* link, const QString& text, bool disabled)
{
    link->setEnabled(!disabled);
    link->setText(text);
    const QPoint topLeft = link->pos();
    link->resize(link->GetTextExtent().size());
    link->move(topLeft);
}

// Each tip describes what a click will do, the opposite of the current state: in standard mode the
// mode link shows the advanced tip. ToggleMode and ToggleSubchartsPanel flip their flag first and
// then call this.
void CSearchPanel::UpdateLinkTips()
{
    m_subChartsLink->setToolTip(
        LoadResString(m_subChartsShown ? kStrHideSubChartsTip : kStrShowSubChartsTip));
    m_modeLink->setToolTip(LoadResString(m_standardMode ? kStrAdvancedTip : kStrStandardTip));
}

// Does nothing when the area is already built. Otherwise it goes back to standard mode and empties
// the form, so a caller that wants other settings applies them after this returns.
void CSearchPanel::BuildResultsArea()
{
    if (m_resultsAreaBuilt) {
        return;
    }
    m_standardMode = true;
    ResetSettings();
    SetLinkText(m_subChartsLink, LoadResString(kStrSubChartsPanel), false);
    SetLinkText(m_dragDropLink, LoadResString(kStrDragDrop), IsReadOnlyBacking());
    CreateGrid();
    // Set before UpdateCriteriaControls is called below. That method calls back here while the
    // flag is false, so setting it later would make the two call each other without end.
    m_resultsAreaBuilt = true;
    m_grid->SetPanel(this);
    m_grid->OnCreated();
    // If the criteria controls do not exist yet, this only sets the link text. The next call
    // creates them, and MakeCriteriaControls takes their visibility from m_standardMode.
    ApplyMode(true);
    UpdateCriteriaControls(m_project);
    LoadColumns(m_project);
    ResizeGrid();
    RelayoutFrame();
}

void CSearchPanel::CreateGrid()
{
    DeleteGrid();
    m_grid = new CSearchGrid(this);
    m_grid->setObjectName(QStringLiteral("searchGrid"));
    m_grid->SetIcons(RowIcons());
    m_grid->SetApp(m_app);
    m_grid->SetPanel(this);
    m_grid->SetRowCount(0);
    m_grid->show();
}

// Deletes at once rather than through the event loop. With no grid this is a delete of null, which
// does nothing, so CreateGrid can call it unconditionally.
void CSearchPanel::DeleteGrid()
{
    delete m_grid.data();
    m_grid = nullptr;
}

// Refills the area box and drops the criteria together with the control rows, so form and
// m_criteria agree on being empty. It reads m_initialAreaOrphans, so that flag must be set before
// the call. Columns and results are left alone.
void CSearchPanel::ResetSettings()
{
    m_editableBacking = !IsReadOnlyBacking();
    m_spareFlag = !m_initialAreaOrphans;
    m_areaBox->clear();
    for (const nmSearch::SSearchAreaItem& area : nmSearch::SearchAreaItems()) {
        m_areaBox->addItem(LoadResString(area.stringId), area.itemData);
    }
    // The drop-down list gets the width of the widest area name, so its entries are not cut to the
    // width of the closed box.
    const QFontMetrics metrics(m_areaBox->font());
    m_areaBox->view()->setMinimumWidth(
        metrics.horizontalAdvance(LoadResString(nmSearch::kWidestAreaStringId)));
    m_areaBox->setCurrentIndex(m_initialAreaOrphans ? nmSearch::kOrphansWithoutManagerIndex
                                                    : nmSearch::kAllRecordsIndex);
    m_criteria = nullptr;
    for (ISearchCriteriaCtrl* ctrl : {m_standardCtrl.get(), m_advancedCtrl.get()}) {
        if (ctrl) {
            ctrl->ClearRows();
            ctrl->EnableControls();
        }
    }
}

// Without a registered factory no controls are made, and the rest of the panel has to cope with
// null controls. Both controls exist side by side and only the one for the current mode is
// visible; switching mode copies criteria between them.
void CSearchPanel::MakeCriteriaControls()
{
    const SearchCriteriaCtrlFactory& factory = GetSearchCriteriaCtrlFactory();
    if (!factory) {
        return;
    }
    // The project comes from the view, not from m_project, which may still name the previous
    // project here. OnActiveChartChanged sets m_view before it gets this far.
    XObj* viewProject = m_view ? static_cast<XObj*>(m_view->GetChartProject()) : nullptr;
    auto* frame = dynamic_cast<CSearchFrameWnd*>(m_hostFrame.data());
    QWidget* parent = frame ? frame->GetClient() : this;
    m_advancedCtrl = factory(viewProject, true, parent, kStandardPlaceholder);
    if (!m_advancedCtrl) {
        return;
    }
    m_standardCtrl = factory(viewProject, false, parent, kStandardPlaceholder);
    if (!m_standardCtrl) {
        return;
    }
    // Enter in the rows runs the search, Tab leaves for the frame's controls.
    m_advancedCtrl->SetOwner(this);
    m_standardCtrl->SetOwner(this);
    if (QWidget* widget = m_standardCtrl->GetWidget()) {
        widget->setVisible(m_standardMode);
    }
    if (QWidget* widget = m_advancedCtrl->GetWidget()) {
        widget->setVisible(!m_standardMode);
    }
}

// False tells the caller that there is no grid and no menu was shown.
bool CSearchPanel::ShowResultsMenu(const QPoint& globalPos)
{
    if (!m_grid) {
        return false;
    }
    m_grid->ShowContextMenu(globalPos);
    return true;
}

// Gives the button only when the host is a CSearchFrameWnd, and null for any other host or none.
// FrameSearchWhatBox follows the same rule.
QWidget* CSearchPanel::FrameSearchButton() const
{
    return dynamic_cast<CSearchFrameWnd*>(m_hostFrame.data()) ? m_searchButton : nullptr;
}

QWidget* CSearchPanel::FrameSearchWhatBox() const
{
    return dynamic_cast<CSearchFrameWnd*>(m_hostFrame.data()) ? m_areaBox : nullptr;
}

void CSearchPanel::DestroyCriteriaControls()
{
    m_standardCtrl.reset();
    m_advancedCtrl.reset();
}

// With an index it makes sure that grid, columns and controls exist; without one it removes them
// and shows the define link. Until the end m_project normally still names the old project, so
// comparing the two tells whether the columns must be loaded again.
void CSearchPanel::UpdateCriteriaControls(XObj* project)
{
    const bool hasIndex = ProjectHasSearchIndex(project);
    if (hasIndex) {
        bool loadLater = false;
        if (!m_resultsAreaBuilt) {
            // BuildResultsArea works from m_project, so it has to be set early here. That makes
            // the comparisons below find no difference, and loadLater stands in for them so the
            // columns are still loaded.
            m_project = project;
            BuildResultsArea();
            loadLater = true;
        }
        if (project != m_project) {
            if (ISearchCriteriaCtrl* ctrl = GetCurrentCtrl()) {
                ctrl->SetCriteria(m_criteria.Get());
            }
        }
        // Existing controls are kept and reused across projects; new ones are made only when both
        // are missing.
        if (!m_standardCtrl && !m_advancedCtrl) {
            MakeCriteriaControls();
        }
        if (project != m_project || loadLater) {
            LoadColumns(project);
        }
    } else {
        // Clearing the built flag along with the widgets makes a later index trigger a full build
        // instead of reusing an area that is gone.
        DestroyCriteriaControls();
        DeleteGrid();
        m_resultsAreaBuilt = false;
    }
    m_project = project;
    ShowPlaceholder(!hasIndex);
}

// Rebuilds the column ids and names in index order, so m_columnIds[k] belongs to data column k,
// which sits at grid column kLeadingColumns + k. Without an index the grid gets no data columns.
// The old results are dropped, so callers that had rows must search again.
void CSearchPanel::LoadColumns(XObj* project)
{
    if (!m_grid) {
        return;
    }
    CSearchGrid::CRedrawLock lock(m_grid);
    m_columnIds.clear();
    XPtr<XChIndex> index;
    ProjectSearchIndex(project, index, false);
    m_grid->BuildColumnStyles(index.Get(), project ? project->AsProject() : nullptr);
    QList<QString> names;
    if (index) {
        XPtr<XIterator> items;
        index->GetItems(items);
        XPtr<XObj> item;
        while (items && items->Next(item)) {
            const auto typed = XPtr<XChIndexItem>::Cast(item.Root());
            // An item of another type still takes a place, with id -1. Skipping it would shift the
            // later ids by one column against their names.
            m_columnIds.push_back(typed ? typed->GetId() : -1);
            names.push_back(ColumnName(item.Get()));
            item.ResetObjectPtr();
        }
        CIndexStyle style(CIndexStyle::kAllFieldsMask);
        if (index->GetIndexStyle(style)) {
            // A colour the style does not give is passed on as -1. The first background goes to
            // the even rows and the second to the odd ones.
            const auto even = CIndexStyle::RowColor(style.rowBackground1);
            const auto odd = CIndexStyle::RowColor(style.rowBackground2);
            m_grid->SetRowBackColour(even ? static_cast<int32_t>(*even) : -1, false);
            m_grid->SetRowBackColour(odd ? static_cast<int32_t>(*odd) : -1, true);
            m_gridLines = style.gridLines != 0;
        }
    }
    m_grid->SetGridLines(m_gridLines);
    m_project = project;
    m_grid->BuildColumns(names);
    // The grid's row count is not touched here. Rows still asked for afterwards stay unfilled,
    // because FillRow ignores rows beyond the emptied list.
    ClearResults(false);
}

void CSearchPanel::ShowPlaceholder(bool show)
{
    SetControlsShown(!show);
    if (show) {
        // Placed twice: SetLinkText keeps the top left corner when it resizes, so the link is off
        // centre until it is placed again with its final size.
        PlaceDefineLink();
        const bool readOnly = IsReadOnlyBacking();
        SetLinkText(m_defineLink, LoadResString(readOnly ? kStrNoSearchDefined : kStrDefineResults),
                    readOnly);
        PlaceDefineLink();
        m_defineLink->show();
        m_defineLink->raise();
    } else {
        m_defineLink->hide();
    }
    // Has to come last, because SetControlsShown above may just have shown both links, and neither
    // is offered on a read-only backing.
    if (IsReadOnlyBacking()) {
        m_dragDropLink->hide();
        m_subChartsLink->hide();
    }
}

// Centres the link in the panel, or, inside a search frame, in the space from below the tool bar
// to the bottom of the frame's client.
void CSearchPanel::PlaceDefineLink()
{
    QRect area = rect();
    if (auto* frame = dynamic_cast<CSearchFrameWnd*>(m_hostFrame.data())) {
        // Converts the client's bottom into panel coordinates. With the panel 120 down in a client
        // 500 high and a tool bar of 30, the area runs from 30 to 499 - 120 = 379.
        const int offset = mapTo(frame->GetClient(), QPoint(0, 0)).y();
        area.setBottom(frame->GetClient()->rect().bottom() - offset);
        area.setTop(area.top() + frame->GetToolBarHeight());
    }
    m_defineLink->CenterInRect(area);
}

void CSearchPanel::ResizeGrid()
{
    if (m_grid) {
        m_grid->setGeometry(rect());
    }
}

void CSearchPanel::RelayoutFrame()
{
    if (auto* frame = dynamic_cast<CSearchFrameWnd*>(m_hostFrame.data())) {
        frame->Relayout();
    }
}

// ---- Modes ----

void CSearchPanel::ToggleMode()
{
    // The flag changes first, because the tips and the visibility set in TransferCriteria are both
    // read from it.
    m_standardMode = !m_standardMode;
    UpdateLinkTips();
    ApplyMode(m_standardMode);
    RelayoutFrame();
    // The new text changes the link's size and the new layout may move it, so the pointer is put
    // on its centre once both are done. A further click then switches back.
    QCursor::setPos(m_modeLink->mapToGlobal(m_modeLink->rect().center()));
}

// The argument must equal m_standardMode: it picks the direction of the transfer, while the
// visibility is taken from the member. Without an index nothing happens. The link names the mode a
// click leads to, so standard mode shows the advanced text.
void CSearchPanel::ApplyMode(bool standard)
{
    if (!HasSearchIndex()) {
        return;
    }
    if (m_standardCtrl && m_advancedCtrl) {
        TransferCriteria(standard);
    }
    SetLinkText(m_modeLink, LoadResString(standard ? kStrAdvanced : kStrBasic), false);
    update();
}

// Copies the criteria from the control being left to the one being entered. Match case and whole
// word are saved and switched off on the way to standard, then put back on the way to advanced:
// match case set in advanced mode is off in standard mode and on again after the return. If the
// source gives no criteria, the target keeps its rows.
void CSearchPanel::TransferCriteria(bool toStandard)
{
    XPtr<CExpression> criteria;
    if (toStandard) {
        if (m_advancedCtrl->GetCriteria(criteria, false) && criteria) {
            m_savedMatchCase = criteria->GetMatchCase();
            m_savedWholeWord = criteria->GetWholeWord();
            criteria->SetMatchCase(false);
            criteria->SetWholeWord(false);
            m_standardCtrl->SetCriteria(criteria.Get());
        }
    } else if (m_standardCtrl->GetCriteria(criteria, false) && criteria) {
        criteria->SetMatchCase(m_savedMatchCase);
        criteria->SetWholeWord(m_savedWholeWord);
        m_advancedCtrl->SetCriteria(criteria.Get());
    }
    // While the define link is up the form stays hidden, so neither control may be made visible
    // here.
    if (!m_defineLink->isVisible()) {
        if (QWidget* widget = m_standardCtrl->GetWidget()) {
            widget->setVisible(m_standardMode);
        }
        if (QWidget* widget = m_advancedCtrl->GetWidget()) {
            widget->setVisible(!m_standardMode);
        }
    }
}

// ---- The search ----

void CSearchPanel::StartSearch()
{
    // This read only decides whether the search may start. Its result is dropped, and RunSearch
    // reads the criteria again.
    ISearchCriteriaCtrl* ctrl = GetCurrentCtrl();
    XPtr<CExpression> checked;
    if (!ctrl || !ctrl->GetCriteria(checked, true)) {
        return;
    }
    // Only a search started by the user arms the no-results text. RunSearch turns the flag off
    // when something is found, and later automatic searches do not turn it on again.
    m_drawNoResultsText = true;
    RunSearch(true);
}

// With readCriteria the form is read into m_criteria; without it m_criteria is written to both
// controls, as needed after restoring settings or changing charts. If there is no active view, or
// the form gives no criteria, it returns before the old results are cleared, so they stay in the
// grid.
void CSearchPanel::RunSearch(bool readCriteria)
{
    ISelectionChange* view = ActiveView();
    if (!view) {
        return;
    }
    m_view = view;
    CWaitCursorScope wait;
    CSearchGrid::CRedrawLock lock(m_grid);
    if (m_app) {
        m_app->SetActiveEditor(nullptr);
    }
    if (readCriteria) {
        m_criteria = nullptr;
        ISearchCriteriaCtrl* ctrl = GetCurrentCtrl();
        if (!ctrl || !ctrl->GetCriteria(m_criteria, false)) {
            return;
        }
        // The advanced options are remembered at each such search, so a later trip through
        // standard mode can put them back.
        if (!m_standardMode && m_criteria) {
            m_savedMatchCase = m_criteria->GetMatchCase();
            m_savedWholeWord = m_criteria->GetWholeWord();
        }
    } else {
        for (ISearchCriteriaCtrl* ctrl : {m_standardCtrl.get(), m_advancedCtrl.get()}) {
            if (ctrl) {
                ctrl->SetCriteria(m_criteria.Get());
            }
        }
    }
    ClearResults(true);
    ExecuteSearch();
    FillGrid();
    m_searchDone = true;
    if (m_grid) {
        ResizeGrid();
    }
    // An armed flag becomes the answer to whether the list is empty; an unarmed one stays off even
    // when nothing was found.
    if (m_drawNoResultsText) {
        m_drawNoResultsText = m_results.empty();
        repaint();
    }
}

void CSearchPanel::ExecuteSearch()
{
    nmSearch::SSearchInput input;
    input.chart = GetModelChart();
    input.criteria = m_criteria.Get();
    input.areaItem = GetSelectedArea();
    // The displayed root matters only for the active sub-chart area, so for the other areas the
    // input keeps its default.
    if (input.areaItem == nmSearch::kAreaActiveSubChart && m_view) {
        input.displayedRoot = m_view->GetDisplayedRoot();
    }
    nmSearch::ExecuteSearch(input, m_results, m_rawResults);
}

// Shows m_results: no hits give one message row, otherwise the row count is set and the texts are
// left to FillRow.
void CSearchPanel::FillGrid()
{
    if (!m_grid) {
        return;
    }
    CSearchGrid& grid = *m_grid;
    CSearchGrid::CRedrawLock lock(&grid);
    const int dataColumns = static_cast<int>(m_columnIds.size());
    constexpr int first = CSearchGrid::kLeadingColumns;
    if (m_results.empty()) {
        grid.ResetFilledRows(0);
        grid.SetGridLines(false);
        grid.SetRowCount(1);
        // With three data columns, the second and third cells are blanked, the first gets the
        // message, and the three are joined into one centred cell. The message counts as a grid
        // row although m_results is empty, which is why SaveSettings tests both.
        if (dataColumns > 0) {
            for (int k = 1; k < dataColumns; ++k) {
                grid.SetCellText(first + k, 0, QString());
            }
            grid.SetCellText(first, 0, LoadResString(kStrNoResults));
            if (CQVGridCell* cell = grid.FindCell(first, 0)) {
                cell->style |= CQVGridCell::kStyleAlignCenter;
            }
            if (dataColumns > 1) {
                grid.JoinCells(first, 0, dataColumns, 1);
            }
        }
        return;
    }
    // The message row switches the grid lines off, so they are switched on again here if the index
    // style asks for them.
    if (m_gridLines && !grid.HasGridLines()) {
        grid.SetGridLines(true);
    }
    const int rows = static_cast<int>(m_results.size());
    // Worked out once per fill, because each GetColumnIndexItem call walks the index and FillRow
    // would otherwise repeat that for each row.
    m_shownColumns.assign(m_columnIds.size(), 0);
    for (int k = 0; k < dataColumns; ++k) {
        m_shownColumns[static_cast<size_t>(k)] = GetColumnIndexItem(k) ? 1 : 0;
    }
    // Kept so that rows filled later are judged against the chart that was searched, even if
    // m_view has changed in the meantime.
    m_fillChart = XPtr<XChart>(GetModelChart());
    // Rows are filled as they are painted or read.
    grid.SetRowCount(rows);
    grid.ResetFilledRows(rows);
    grid.SetRowFiller([this](int row) { FillRow(row); });
}

// Grid row j shows m_results[j]. A row asked for after the list has shrunk is ignored.
void CSearchPanel::FillRow(int j)
{
    if (!m_grid || j < 0 || static_cast<size_t>(j) >= m_results.size()) {
        return;
    }
    CSearchGrid& grid = *m_grid;
    constexpr int first = CSearchGrid::kLeadingColumns;
    XObj* result = m_results[static_cast<size_t>(j)].Get();
    // The qualified name calls the CQVGridWnd version directly, past any override in CSearchGrid.
    grid.CQVGridWnd::SetCellText(CSearchGrid::kArrowColumn, j, QString());
    grid.CQVGridWnd::SetCellText(CSearchGrid::kCardColumn, j, QString());
    grid.SetRowData(j, static_cast<uint32_t>(j));
    // The arrow appears only beside a person placed in the chart; other rows get -1, meaning no
    // arrow icon. The card column takes the row's own icon in each case.
    const int icon = nmSearch::RowIconOf(result, m_fillChart.Get());
    grid.SetCellIcon(j, CSearchGrid::kArrowColumn,
                     icon == nmSearch::kIconPlacedPerson ? nmSearch::kIconGoToBox : -1);
    grid.SetCellIcon(j, CSearchGrid::kCardColumn, icon);
    // Both sizes are checked because LoadColumns can replace m_columnIds while m_shownColumns
    // still dates from the last fill. With four ids and three flags, only the first three columns
    // are filled.
    for (size_t k = 0; k < m_columnIds.size() && k < m_shownColumns.size(); ++k) {
        if (!m_shownColumns[k]) {
            continue;
        }
        const QString text = nmSearch::ResultFieldText(result, m_columnIds[k]);
        if (!text.isEmpty()) {
            grid.SetCellText(first + static_cast<int>(k), j, text);
        }
    }
}

// With emptyGrid false only the lists are emptied, for callers that rebuild or delete the grid
// themselves.
void CSearchPanel::ClearResults(bool emptyGrid)
{
    m_results.clear();
    m_rawResults.clear();
    if (emptyGrid && m_grid) {
        m_grid->SetRowCount(0);
    }
}

// Results are counted from 1 here. With five results 1 to 5 are valid, while 0 and 6 empty the
// output and return false. A caller holding a grid row passes row + 1.
bool CSearchPanel::GetResult(int n, XPtr<XObj>& out) const
{
    if (n < 1 || static_cast<size_t>(n) > m_results.size()) {
        out.ResetObjectPtr();
        return false;
    }
    out = m_results[static_cast<size_t>(n - 1)];
    return true;
}

// Does nothing for a result without a person, or for a person who is unplaced or an orphan in this
// chart, since there is no box to go to.
void CSearchPanel::SelectResultInChart(int n)
{
    XPtr<XObj> result;
    if (!GetResult(n, result)) {
        return;
    }
    const XPtr<XChPerson> person = nmSearch::GetResultPerson(result.Get());
    auto* view = dynamic_cast<CQVView*>(m_view);
    XChart* chart = GetModelChart();
    if (!view || !chart || !person || nmSearch::IsUnplacedIn(person.Get(), chart) ||
        nmSearch::IsOrphanIn(person.Get(), chart)) {
        return;
    }
    // Redrawing is off for the rest of the scope, so clearing the old selection and moving to the
    // new object do not paint in between.
    ScopedRedrawOff redrawOff(view);
    view->ClearSelection(true, false, false);
    view->GoToObject(result.Get(), true, true);
}

// Both arguments count from 0. The column leads to a field id, the row to a person, and the two
// together to the field value that holds the link. A missing piece ends the call silently; only a
// failed opening shows a message.
void CSearchPanel::OpenCellLink(int dataColumn, int row)
{
    if (dataColumn < 0 || static_cast<size_t>(dataColumn) >= m_columnIds.size()) {
        return;
    }
    XPtr<XObj> result;
    if (!GetResult(row + 1, result)) {
        return;
    }
    const XPtr<XChPerson> person = nmSearch::GetResultPerson(result.Get());
    XPtr<XChFieldVal> value;
    if (!person || !person->FindFieldValue(m_columnIds[static_cast<size_t>(dataColumn)], value) ||
        !value) {
        return;
    }
    // The link is the value's first part when that holds a text.
    XPtr<XProperty> property;
    QString link;
    if (CreateProperty(&property, kPropFieldValStyle) && property &&
        GetObjectProperty(value.Root(), property.Get())) {
        if (auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(property.Get())) {
            const CFieldValStyle& style = typed->GetRecord();
            // The mask must say that the style carries a value, and the value must be text. Other
            // kinds leave the link empty.
            if ((style.mask & CFieldValStyle::kMaskValue) && style.value.Kind() == kVarText) {
                link = style.value.Text();
            }
        }
    }
    if (link.isEmpty()) {
        return;
    }
    QString folder;
    if (auto* readerView = dynamic_cast<CQuorvinReaderView*>(m_view)) {
        if (CQuorvinReaderDoc* document = readerView->GetDocument()) {
            const QString path = document->GetPathName();
            // A backslash wins over a slash when a path has both. So C:\charts\a.doc gives
            // C:\charts and /home/charts/a.doc gives /home/charts, while a name without either
            // leaves the folder empty.
            const qsizetype cut = path.lastIndexOf(QLatin1Char('\\')) >= 0
                                      ? path.lastIndexOf(QLatin1Char('\\'))
                                      : path.lastIndexOf(QLatin1Char('/'));
            if (cut >= 0) {
                folder = path.left(cut);
            }
        }
    }
    ILinkOpener* opener = GetLinkOpener();
    // A missing opener is reported to the user in the same way as one that failed.
    if (!opener || !opener->OpenLink(link, false, true, folder, false, nullptr)) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(),
                              LoadResString(kStrUnableToOpenLink));
    }
}

// ---- Settings of the documents ----

void CSearchPanel::SaveSettings()
{
    // Needs both a holder and a grid. The criteria saved are those in m_criteria, so a caller that
    // wants the current contents of the form has to read them in first.
    if (!m_dataHolder || !m_grid) {
        return;
    }
    SearchSettings settings;
    settings.advancedMode = m_standardMode ? 0 : 1;
    settings.spareFlag = m_spareFlag ? 1 : 0;
    settings.editableBacking = m_editableBacking ? 1 : 0;
    // Only the fact that results were showing is stored, not the results. On return
    // OnActiveChartChanged repeats the search when this is set.
    settings.resultsShown = m_grid->GetRowCount() > 0 && !m_results.empty() ? 1 : 0;
    settings.area = GetSelectedArea();
    settings.criteria = m_criteria;
    settings.drawNoResultsText = m_drawNoResultsText ? 1 : 0;
    m_dataHolder->SetSearchData(settings, 0, false);
}

// Works in a fixed order: save the form for the old project, switch m_view, then return early if
// the project is the same or load the new project's form. A null view counts as no project.
void CSearchPanel::OnActiveChartChanged(ISelectionChange* view)
{
    m_activeViewKnown = true;
    XObj* newProject = view ? static_cast<XObj*>(view->GetChartProject()) : nullptr;
    // The form is read before saving, so criteria that were typed but not yet searched are kept
    // too. If the control gives none, the last known criteria are saved.
    if (m_project && m_dataHolder && HasSearchIndex() && newProject != m_project) {
        if (ISearchCriteriaCtrl* ctrl = GetCurrentCtrl()) {
            XPtr<CExpression> criteria;
            if (ctrl->GetCriteria(criteria, false)) {
                m_criteria = criteria;
                if (!m_standardMode && m_criteria) {
                    m_savedMatchCase = m_criteria->GetMatchCase();
                    m_savedWholeWord = m_criteria->GetWholeWord();
                }
            }
        }
        SaveSettings();
    }
    bool chartChanged = false;
    // This has to be decided while m_view still names the old view. Storage keys are compared
    // rather than pointers, so two views of the same chart do not cause a new search.
    if (newProject == m_project && m_view && view && m_view != view) {
        XChart* oldChart = m_view->GetChartObject();
        XChart* newChart = view->GetChartObject();
        chartChanged =
            oldChart && newChart && oldChart->GetStorageKey() != newChart->GetStorageKey();
    }
    m_view = view;
    if (newProject == m_project) {
        if (chartChanged && m_searchDone) {
            RunSearch(false);
        }
        return;
    }
    m_drawNoResultsText = false;
    CSearchGrid::CRedrawLock lock(m_grid);
    m_dataHolder = DataHolderOf(view);
    m_searchDone = false;
    if (m_project) {
        // Keeps the existing grid when the new project has an index as well.
        // UpdateCriteriaControls then only reloads the columns instead of building the area
        // afresh.
        m_resultsAreaBuilt = ProjectHasSearchIndex(newProject) && m_grid;
    }
    SearchSettings stored;
    const bool restored = m_dataHolder && m_dataHolder->GetSearchData(stored) && stored.valid;
    if (!restored) {
        ClearResults(true);
        if (m_dataHolder) {
            ResetSettings();
        }
    }
    // The results area is built first: building it resets the form, and the stored settings
    // go on top of that.
    UpdateCriteriaControls(newProject);
    m_project = newProject;
    if (restored) {
        // With an empty box SelectArea could not select the stored area. The reset also drops
        // m_criteria, so it must come before the stored criteria are assigned.
        if (m_areaBox->count() == 0) {
            ResetSettings();
        }
        m_criteria = stored.criteria;
        m_standardMode = stored.advancedMode == 0;
        m_spareFlag = stored.spareFlag != 0;
        m_drawNoResultsText = stored.drawNoResultsText != 0;
        m_editableBacking = stored.editableBacking != 0;
        UpdateLinkTips();
        SelectArea(stored.area);
    }
    // Both controls get the same project and criteria, so the transfer in ApplyMode below starts
    // from matching contents whatever the mode.
    for (ISearchCriteriaCtrl* ctrl : {m_standardCtrl.get(), m_advancedCtrl.get()}) {
        if (ctrl) {
            ctrl->SetProject(newProject);
            ctrl->SetCriteria(m_criteria.Get());
        }
    }
    if (m_resultsAreaBuilt && !m_grid && ProjectHasSearchIndex(newProject)) {
        CreateGrid();
        m_grid->SetPanel(this);
        m_grid->OnCreated();
        LoadColumns(newProject);
        ResizeGrid();
    }
    if (m_dataHolder) {
        ApplyMode(m_standardMode);
        RelayoutFrame();
    }
    // The stored criteria and area are in place by now, so the search runs from m_criteria instead
    // of reading the form.
    if (restored && stored.resultsShown && m_grid) {
        RunSearch(false);
    } else {
        ResizeGrid();
    }
}

// ---- Notifications ----

void CSearchPanel::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    // The notification's arguments are not used; the active view is compared with the one last
    // handled. Without an active view the panel stays as it is.
    ISelectionChange* view = ActiveView();
    if (!view) {
        return;
    }
    if (view != m_view || !m_activeViewKnown) {
        OnActiveChartChanged(view);
    }
}

bool CSearchPanel::CriteriaReferToAny(const TypeChangeMap& changed) const
{
    if (!m_criteria || changed.empty()) {
        return false;
    }
    XPtr<XIterator> fields;
    m_criteria->GetReferencedFields(fields);
    XPtr<XObj> field;
    while (fields && fields->Next(field)) {
        // The map is asked with both the interface pointer and the root pointer, because the two
        // can differ for one object.
        if (changed.count(field.Get()) != 0 || changed.count(field.Root()) != 0) {
            return true;
        }
        field.ResetObjectPtr();
    }
    return false;
}

// First refreshes the controls for changed field types, then, for its own project only, handles
// changes to data, index and charts, and last changes to field definitions. The searches are
// posted, not run here, so they start after the notification has returned.
void CSearchPanel::OnChange(XUpdator& record)
{
    // A field whose type changed under the criteria shows its rows anew, whichever project
    // the edit was in: the controls re-read the fields they show.
    TypeChangeMap typeChanges;
    if (m_criteria && record.GetTypeChanges(typeChanges) && CriteriaReferToAny(typeChanges)) {
        for (ISearchCriteriaCtrl* ctrl : {m_standardCtrl.get(), m_advancedCtrl.get()}) {
            if (ctrl) {
                ctrl->SetCriteria(m_criteria.Get());
            }
        }
    }
    if (!m_project || record.GetProject() != m_project) {
        return;
    }
    CSearchGrid::CRedrawLock lock(m_grid);
    const bool personsChanged = HasPersonChanges(record);
    const uint32_t positionFlags = GetPositionChangeFlags(record, nullptr);
    const bool indexChanged = GetIndexChangeFlags(record) != 0;
    XPtr<XIterator> deleted;
    XPtr<XIterator> created;
    GetDeletedCharts(record, deleted);
    GetCreatedCharts(record, created);
    const bool chartsDeleted = deleted && deleted->GetCount() > 0;
    const bool chartsCreated = created && created->GetCount() > 0;
    // Position changes count only if they touch the mask 0x200F. A flag of 0x2000 alone passes,
    // while 0x10 alone does not.
    const bool relevant = personsChanged || (positionFlags & kPositionChangeBits) != 0 ||
                          indexChanged || chartsDeleted || chartsCreated;
    if (relevant) {
        if (indexChanged || chartsDeleted || chartsCreated) {
            // m_view may belong to the deleted chart, so it is fetched anew before anything below
            // works with it.
            if (chartsDeleted) {
                m_view = ActiveView();
            }
            // The index may have appeared, changed or gone with this edit. If it is there the area
            // is built when needed and the columns are reloaded; if not, UpdateCriteriaControls
            // falls back to the define link.
            if (HasSearchIndex()) {
                if (!m_grid) {
                    UpdateCriteriaControls(m_project);
                }
                LoadColumns(m_project);
            } else {
                ClearResults(false);
                UpdateCriteriaControls(m_project);
            }
        }
        if (m_grid && m_searchDone) {
            PostSearchAgain();
        }
        PostResizeGrid();
    }
    XPtr<XIterator> deletedFields;
    GetDeletedFieldDefs(record, deletedFields);
    const bool fieldsDeleted = deletedFields && deletedFields->GetCount() > 0;
    if (GetFieldDefChangeFlags(record) != 0 || fieldsDeleted) {
        // A column whose field went away is rebuilt with the rest rather than left behind.
        XProject* project = ProjectInterface();
        bool columnLost = false;
        // A column is lost when the project no longer finds a field for its id. One lost column is
        // enough to reload them all, which also drops the results.
        for (int32_t id : m_columnIds) {
            XPtr<XChFieldDef> field;
            if (project && !project->FindFieldDef(id, &field)) {
                columnLost = true;
            }
        }
        if (columnLost && m_grid) {
            LoadColumns(m_project);
            if (m_searchDone) {
                PostSearchAgain();
            }
        }
        for (ISearchCriteriaCtrl* ctrl : {m_standardCtrl.get(), m_advancedCtrl.get()}) {
            if (ctrl) {
                ctrl->SetProject(m_project);
                ctrl->SetCriteria(m_criteria.Get());
            }
        }
        // Only the control of the current mode is refreshed: row 0 in standard mode, rows 0 to 3
        // in advanced mode.
        if (m_standardMode && m_standardCtrl) {
            m_standardCtrl->RefreshRow(0);
        } else if (!m_standardMode && m_advancedCtrl) {
            for (int row = 0; row < kAdvancedRows; ++row) {
                m_advancedCtrl->RefreshRow(row);
            }
        }
        PostResizeGrid();
    }
}

// The flag merges requests: three changes before the event loop runs lead to one search. Qt drops
// the queued call if the panel is destroyed first.
void CSearchPanel::PostSearchAgain()
{
    if (m_searchAgainPosted) {
        return;
    }
    m_searchAgainPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the search, so a change that arrives while it runs can post another.
            m_searchAgainPosted = false;
            // The controls may have been destroyed since the call was posted, for instance by
            // closing the project. Then there is nothing to read and no search is run.
            if (m_standardCtrl) {
                RunSearch(true);
            }
        },
        Qt::QueuedConnection);
}

// Merges requests as PostSearchAgain does, and checks the grid only when the call runs, since it
// may be gone by then.
void CSearchPanel::PostResizeGrid()
{
    if (m_resizePosted) {
        return;
    }
    m_resizePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resizePosted = false;
            if (m_grid) {
                ResizeGrid();
                m_grid->viewport()->update();
            }
        },
        Qt::QueuedConnection);
}

// Only notes that the view is known; loading waits for OnNotify, which finds that the active view
// differs from m_view.
void CSearchPanel::OnProjectOpened(XObj* /*project*/)
{
    m_activeViewKnown = true;
}

// Settings are saved first, while the grid and the data holder are still there, and the pointers
// to the project and holder go last. Closing some other project only causes a repaint.
void CSearchPanel::OnProjectClosing(XObj* project)
{
    if (project && project == m_project) {
        SaveSettings();
        // Must be false before TearDown, which returns without doing anything while the view
        // counts as known.
        m_activeViewKnown = false;
        m_view = nullptr;
        ClearResults(false);
        TearDown();
        m_project = nullptr;
        m_dataHolder = nullptr;
    }
    update();
}

void CSearchPanel::TearDown()
{
    if (m_activeViewKnown) {
        return;
    }
    m_view = nullptr;
    SetControlsShown(false);
    m_defineLink->hide();
    DestroyCriteriaControls();
    DeleteGrid();
    m_resultsAreaBuilt = false;
}

// ---- Commands ----

void CSearchPanel::ToggleSubchartsPanel()
{
    // The state wanted after the click is worked out first and is what the manager receives; the
    // flag and the tips follow.
    const bool below = !m_subChartsShown;
    if (auto* manager = dynamic_cast<nmQVUI::CPaletteManager*>(
            m_hostFrame ? dynamic_cast<CQVPalette*>(m_hostFrame.data())->GetOwner() : nullptr)) {
        manager->PostArrangeSearchAndSubcharts(below);
    }
    m_subChartsShown = !m_subChartsShown;
    UpdateLinkTips();
}

void CSearchPanel::ShowDragInfo()
{
    // The dialog gets the link's rectangle in screen coordinates, because the panel's own
    // coordinates mean nothing to a separate window.
    const QRect link(m_dragDropLink->mapToGlobal(QPoint(0, 0)), m_dragDropLink->size());
    CDragInfo dialog(link, this);
    dialog.exec();
}

void CSearchPanel::EditSearchSettings(bool orphans)
{
    if (!m_settingsEditor) {
        return;
    }
    // Has to be read before the index is requested with create true on the next lines; afterwards
    // a new index could not be told from an old one.
    const bool hadIndex = HasSearchIndex();
    XPtr<XChIndex> index;
    GetSearchIndex(index, true);
    if (m_settingsEditor(ProjectInterface(), index.Get(), orphans)) {
        ShowPlaceholder(false);
        // Set before the build and the reset, which both take the area to preselect from it.
        m_initialAreaOrphans = orphans;
        BuildResultsArea();
        // BuildResultsArea returns at once if the area already exists, so the orphans area would
        // not be selected without this reset.
        if (orphans || !hadIndex) {
            ResetSettings();
        }
        if (orphans) {
            RunSearch(true);
        }
    } else {
        setFocus();
        QCursor::setPos(m_defineLink->mapToGlobal(m_defineLink->rect().center()));
    }
}

void CSearchPanel::ModifySettings()
{
    if (!m_settingsEditor) {
        return;
    }
    XPtr<XChIndex> index;
    GetSearchIndex(index, true);
    if (!m_settingsEditor(ProjectInterface(), index.Get(), false)) {
        setFocus();
        return;
    }
    // Noted before LoadColumns, which rebuilds the columns and drops the results. If rows were
    // showing, the search is repeated to fill the new columns.
    const bool hadRows = m_grid && m_grid->GetRowCount() > 0;
    LoadColumns(m_project);
    if (hadRows) {
        RunSearch(true);
    }
    RelayoutFrame();
}

void CSearchPanel::ExportToExcel()
{
    if (!m_grid) {
        return;
    }
    CSearchGrid::CRedrawLock lock(m_grid);
    // Rows are normally filled only when painted or read, so those never scrolled into view are
    // filled before the text is built.
    m_grid->EnsureAllRowsFilled();
    const QString text =
        m_grid->BuildSelectionText(true, CSearchGrid::kLeadingColumns, 0, !m_grid->HasSelection());
    const std::vector<TableCellInfo> cells = CollectExportColumns();
    nmExport::SendTableTextToSpreadsheet(this, text, &cells);
}

// Describes each column twice, first for the header and then for the data. Three columns give six
// entries: three header cells of type text, then three data cells with their field's type. A
// column whose field is not found stays text.
std::vector<TableCellInfo> CSearchPanel::CollectExportColumns() const
{
    std::vector<TableCellInfo> cells;
    const int columns = m_grid ? m_grid->GetDataColumnCount() : 0;
    if (!m_grid || m_grid->GetRowCount() <= 0 || columns <= 0) {
        return cells;
    }
    // Every column is listed, the last one included: a text field there keeps its leading zeros
    // like the others.
    for (int i = 0; i < columns; ++i) {
        cells.push_back({TableCellInfo::kHeaderRow, i, TableCellInfo::kText, {}});
    }
    XProject* project = m_project ? m_project->AsProject() : nullptr;
    for (int i = 0; i < columns; ++i) {
        int type = TableCellInfo::kText;
        XPtr<XChFieldDef> def;
        if (project != nullptr && static_cast<size_t>(i) < m_columnIds.size() &&
            project->FindFieldDef(m_columnIds[static_cast<size_t>(i)], &def) && def) {
            // Only the low byte of the base type is passed on, so 0x0105 would become 0x05.
            type = def->GetBaseType() & 0xFF;
        }
        cells.push_back({TableCellInfo::kDataRow, i, type, {}});
    }
    return cells;
}

// True means the id is known here, even when there was no grid to act on; false leaves the command
// to the caller.
bool CSearchPanel::OnCommand(int commandId)
{
    switch (commandId) {
        case kCmdPrint:
            if (m_grid) {
                m_grid->DoPrint();
            }
            return true;
        case kCmdPrintPreview:
            if (m_grid) {
                m_grid->DoPrintPreview();
            }
            return true;
        case kCmdCopy:
            if (m_grid) {
                m_grid->CopySelectionText(true, CSearchGrid::kLeadingColumns, 0,
                                          !m_grid->HasSelection());
            }
            return true;
        case kCmdExport:
            ExportToExcel();
            return true;
        case kCmdModifySettings:
            ModifySettings();
            return true;
        case kCmdSearch:
            StartSearch();
            return true;
        case kCmdModeLink:
            ToggleMode();
            return true;
        case kCmdDefineLink:
            // Queued so that the button's click handler has returned before a modal window opens.
            // The drag and drop link does the same.
            QMetaObject::invokeMethod(
                this, [this] { EditSearchSettings(false); }, Qt::QueuedConnection);
            return true;
        case kCmdSubChartsLink:
            ToggleSubchartsPanel();
            return true;
        case kCmdDragDropLink:
            QMetaObject::invokeMethod(
                this, [this] { ShowDragInfo(); }, Qt::QueuedConnection);
            return true;
        default:
            return false;
    }
}

// Returns true exactly when it has set the state. Printing and export need rows, copying needs an
// index as well, and changing the settings needs a grid and an editable backing.
bool CSearchPanel::OnUpdateCommand(int commandId, SCommandState& state) const
{
    const bool hasRows = m_grid && m_grid->GetRowCount() > 0;
    switch (commandId) {
        case kCmdPrint:
        case kCmdPrintPreview:
        case kCmdExport:
            state.enabled = hasRows;
            return true;
        case kCmdCopy:
            state.enabled = hasRows && HasSearchIndex();
            return true;
        case kCmdModifySettings:
            state.enabled = m_grid && !IsReadOnlyBacking();
            return true;
        default:
            return false;
    }
}

// ---- Painting and sizing ----

QFont CSearchPanel::NoResultsFont() const
{
    QFont font = this->font();
    // The size is in pixels, not points, so the text height does not depend on the screen's
    // resolution setting.
    font.setPixelSize(kNoResultsFontHeight);
    font.setItalic(true);
    font.setUnderline(true);
    font.setFamily(QStringLiteral("Verdana"));
    return font;
}

void CSearchPanel::paintEvent(QPaintEvent* event)
{
    // The index is checked because without one the same area belongs to the define link.
    if (m_drawNoResultsText && HasSearchIndex() && width() != 0) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setFont(NoResultsFont());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, LoadResString(kStrNoResults));
    }
    QWidget::paintEvent(event);
}

// No layout manages the grid or the define link, so both are placed by hand at each resize. The
// link matters only while there is no index.
void CSearchPanel::resizeEvent(QResizeEvent* event)
{
    if (!HasSearchIndex()) {
        PlaceDefineLink();
    }
    if (m_grid) {
        ResizeGrid();
    }
    QWidget::resizeEvent(event);
}

}  // namespace ywx
