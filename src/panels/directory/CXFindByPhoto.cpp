/*
 * Lists the photos found on a chart's positions as thumbnails and asks the chart view to go to the
 * position whose photo is picked. SetSource takes a project and sub-chart, marks the list stale
 * and rebuilds it only while the panel is shown; otherwise OnShowChanged does so later. Rebuild
 * gathers entries through VisitPosition and hands them to the model in one go, and the model makes
 * a thumbnail only when the list asks for it. The radio buttons, the hidden scope list and m_scope
 * describe the same choice and have to be changed together. The widgets made in OnInitDialog must
 * exist before a chart change or a rebuild arrives.
 */
#include "panels/directory/CXFindByPhoto.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/CProject.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/RecordLinks.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "styles/FieldTypeWord.h"
#include "styles/IPUPicture.h"
#include "ui/panels/CPaletteHolderBar.h"
#include "ui/panels/PanelPictures.h"
#include "util/IQvImage.h"
#include "util/StringTable.h"
#include "view/CQVView.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

constexpr int kStrScopeSubChart = 12999;
constexpr int kStrScopeHierarchy = 12998;
constexpr int kStrScopeChart = 12997;
// The backing kind under which the panel uses its alternative help topic.
constexpr int32_t kAlternativeHelpBacking = 3;
// The first designated field.
constexpr int32_t kDesignatedFieldFirst = 1;

// A thumbnail centred on white with the white left transparent.
QPixmap TransparentThumbnail(const QImage& thumbnail)
{
    if (thumbnail.isNull()) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(thumbnail);
    // MaskInColor makes the matching pixels transparent, and only an exact match counts. The fill
    // colour given to MakeThumbnail therefore has to be pure white for the margin to vanish.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(Qt::white), Qt::MaskInColor));
    return pixmap;
}

}  // namespace

// ---- The list ----

CMyListCtrl::CMyListCtrl(QWidget* parent) : QListView(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on plain hovering.
    setMouseTracking(true);
}

void CMyListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (indexAt(event->position().toPoint()).isValid()) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    QListView::mouseMoveEvent(event);
}

int CFindByPhotoModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: an item has no children, so a valid parent gives 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant CFindByPhotoModel::data(const QModelIndex& index, int role) const
{
    const SEntry* entry = EntryAt(index.row());
    if (!entry || !index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return entry->label;
    }
    if (role == Qt::DecorationRole) {
        // The thumbnail is made at the first request for the icon, which spares the work for items
        // that are never painted. The flag goes up before the attempt, so a picture that fails is
        // not tried again and keeps an empty icon; m_made counts such failures too.
        if (!entry->made) {
            entry->made = true;
            ++m_made;
            IQvImage* image = entry->picture ? entry->picture->GetImage() : nullptr;
            if (image && image->IsOk()) {
                entry->thumbnail = TransparentThumbnail(image->MakeThumbnail(
                    CXFindByPhoto::kThumbnailSize, CXFindByPhoto::kThumbnailSize, true,
                    CXFindByPhoto::kWhite));
            }
        }
        return entry->thumbnail;
    }
    if (role == Qt::SizeHintRole) {
        // The same size for every row, which setUniformItemSizes in OnInitDialog relies on. The 24
        // pixels leave room around the thumbnail.
        return QSize(CXFindByPhoto::kThumbnailSize + 24, CXFindByPhoto::kThumbnailSize + 24);
    }
    return {};
}

void CFindByPhotoModel::Reset(std::vector<SEntry> entries)
{
    // The swap must stay between the begin and end calls, so that the view drops its old indexes
    // before it reads the new entries.
    beginResetModel();
    m_entries = std::move(entries);
    m_made = 0;
    endResetModel();
}

const CFindByPhotoModel::SEntry* CFindByPhotoModel::EntryAt(int row) const
{
    // The pointer leads into m_entries and is good only until the next Reset. A negative row, as
    // an invalid index has, gives null.
    return row >= 0 && row < static_cast<int>(m_entries.size())
               ? &m_entries[static_cast<size_t>(row)]
               : nullptr;
}

XChPosition* CFindByPhotoModel::PositionAt(int row) const
{
    const SEntry* entry = EntryAt(row);
    return entry ? entry->position.Get() : nullptr;
}

// ---- The panel ----

CXFindByPhoto::CXFindByPhoto(IPaletteManager* owner, XChartApp* app) : CQVPalette(owner), m_app(app)
{
    m_alternativeHelp = GetBackingKind(app) == kAlternativeHelpBacking;
}

CXFindByPhoto::~CXFindByPhoto()
{
    // Create attaches only when it is given an application, so there may be nothing to detach.
    if (IsAttached()) {
        INotifyElement::Detach(nullptr);
    }
    Release();
}

bool CXFindByPhoto::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    // Worked out again because app here replaces the one passed to the constructor.
    m_alternativeHelp = GetBackingKind(app) == kAlternativeHelpBacking;
    setParent(parent, Qt::Widget);
    setWindowFlags(Qt::Widget);
    // Comes before Attach, since OnNotify leads to OnActiveChartChanged, which takes
    // m_selectionButton for granted.
    EnsureInitialized();
    if (app) {
        Attach(app, false);
    }
    // The controls stay disabled until SetSource provides something to list.
    EnableControls(false);
    return true;
}

void CXFindByPhoto::OnInitDialog()
{
    CHelpDlg::OnInitDialog();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select a photo to find:"), this));

    m_list = new CMyListCtrl(this);
    m_model = new CFindByPhotoModel(m_list);
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);
    connect(m_list, &QListView::clicked, this, [this] { OnListClick(); });
    connect(m_list, &QListView::doubleClicked, this, [this] { OnListDoubleClick(); });
    // Has to follow setModel, which gives the list a new selection model; a connection made
    // earlier would be to the old one. This signal also covers moves by keyboard, which send no
    // click. An invalid current item, as when the current one is cleared, is ignored.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    OnItemSelected();
                }
            });

    // Kept from the dialog's design: hidden, the list of scopes and the switches behind them.
    m_findButton = new QPushButton(tr("&Find"), this);
    m_findButton->hide();
    connect(m_findButton, &QPushButton::clicked, this, [this] { OnListDoubleClick(); });
    auto* findIn = new QLabel(tr("Find &In:"), this);
    findIn->hide();
    m_scopeList = new QComboBox(this);
    // The order matters: the radio handlers select entries by position, 0 for the sub-chart and 2
    // for the chart. The signal is connected only after filling, because adding the first entry
    // already changes the current index.
    m_scopeList->addItem(LoadResString(kStrScopeSubChart), kScopeSubChart);
    m_scopeList->addItem(LoadResString(kStrScopeHierarchy), kScopeHierarchy);
    m_scopeList->addItem(LoadResString(kStrScopeChart), kScopeChart);
    m_scopeList->setCurrentIndex(0);
    m_scopeList->hide();
    connect(m_scopeList, &QComboBox::currentIndexChanged, this,
            [this](int entry) { OnScopeChosen(m_scopeList->itemData(entry).toInt()); });
    m_navigateBox = new QCheckBox(tr("&Navigate Immediately"), this);
    // Checked though hidden, so a single click navigates: OnListClick reads this box.
    m_navigateBox->setChecked(true);
    m_navigateBox->hide();

    auto* where = new QLabel(tr("Search where"), this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* heading = new QHBoxLayout;
    heading->addWidget(where);
    heading->addWidget(line, 1);
    layout->addLayout(heading);

    auto* buttons = new QHBoxLayout;
    m_chartButton = new QRadioButton(tr("Entire c&hart"), this);
    m_subChartButton = new QRadioButton(tr("Active su&b-chart"), this);
    m_selectionButton = new QRadioButton(tr("&Selection"), this);
    // setChecked does not emit clicked, so no scope handler runs here; m_scope is set to match at
    // the end of this method.
    m_subChartButton->setChecked(true);
    buttons->addWidget(m_chartButton);
    buttons->addWidget(m_subChartButton);
    buttons->addWidget(m_selectionButton);
    buttons->addStretch(1);
    m_closeButton = new QPushButton(tr("&Close"), this);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);
    connect(m_subChartButton, &QRadioButton::clicked, this, [this] {
        // If the index changes, the list's own signal already calls OnScopeChosen, and the call
        // below finds the scope unchanged and returns. Coming from Selection, the index may still
        // be 0: no signal is sent, and only the direct call rebuilds the list.
        m_scopeList->setCurrentIndex(0);
        OnScopeChosen(kScopeSubChart);
    });
    connect(m_chartButton, &QRadioButton::clicked, this, [this] {
        m_scopeList->setCurrentIndex(2);
        OnScopeChosen(kScopeChart);
    });
    connect(m_selectionButton, &QRadioButton::clicked, this, [this] { OnSelectionScope(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_app) {
            m_app->ShowFindByPhotoPanel(false);
        }
    });
    m_selectionButton->setEnabled(HasViewSelection());
    m_scope = kScopeSubChart;
    UpdateCloseButton();
}

int CXFindByPhoto::GetHelpContextId() const
{
    return m_alternativeHelp ? kHelpAlternative : kHelpDefault;
}

QIcon CXFindByPhoto::GetIcon() const
{
    return QIcon(nmQVUI::PanelPicture(nmQVUI::kPictureDisplayModeIcon));
}

void CXFindByPhoto::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

void CXFindByPhoto::resizeEvent(QResizeEvent* event)
{
    CHelpDlg::resizeEvent(event);
    UpdateCloseButton();
}

void CXFindByPhoto::UpdateCloseButton()
{
    // A resize can arrive before OnInitDialog has made the button.
    if (!m_closeButton) {
        return;
    }
    bool floating = false;
    // The nearest holder bar among the ancestors decides. Without one the panel counts as not
    // floating and the button stays hidden.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* bar = dynamic_cast<nmQVUI::CPaletteHolderBar*>(up)) {
            floating = bar->GetDockState() == nmQVUI::CPaletteHolderBar::kFloatingState;
            break;
        }
    }
    m_closeButton->setVisible(floating);
}

void CXFindByPhoto::EnableControls(bool enable)
{
    // The Selection button is left out on purpose of this list: its state follows the view's
    // selection, in OnActiveChartChanged.
    for (QWidget* control :
         {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_chartButton),
          static_cast<QWidget*>(m_subChartButton), static_cast<QWidget*>(m_closeButton)}) {
        if (control) {
            control->setEnabled(enable);
        }
    }
}

void CXFindByPhoto::SetSource(CProject* project, XChSubChart* subChart, ISelectAction*)
{
    m_project = XPtr<CProject>(project);
    m_subChart = XPtr<XChSubChart>(subChart);
    EnableControls(true);
    // Set before the test, so a hidden panel remembers that a rebuild is due and OnShowChanged
    // performs it. An unchanged source marks the list stale as well, which OnChange depends on.
    m_stale = true;
    if (m_project && m_subChart && m_shown) {
        Rebuild();
        m_stale = false;
    }
}

void CXFindByPhoto::Clear()
{
    m_viewAction = nullptr;
    m_viewWindow = nullptr;
    m_viewIsWindow = false;
    m_project.ResetObjectPtr();
    m_subChart.ResetObjectPtr();
    m_listedPersons.clear();
    if (m_model) {
        m_model->Reset({});
    }
    EnableControls(false);
}

void CXFindByPhoto::ShowPanel()
{
    activateWindow();
    if (m_app) {
        m_app->ShowFindByPhotoPanel(true);
    }
}

void CXFindByPhoto::OnShowChanged(bool shown)
{
    m_shown = shown;
    UpdateCloseButton();
    if (m_stale && shown && m_project && m_subChart) {
        Rebuild();
        m_stale = false;
    }
}

// ---- Notifications ----

void CXFindByPhoto::OnChange(XUpdator& /*record*/)
{
    // Hands the current source back to itself to force a rebuild, whatever the record holds;
    // OnActiveChartChanged would stop at an unchanged source.
    SetSource(m_project.Get(), m_subChart.Get(), m_viewAction);
}

void CXFindByPhoto::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    OnActiveChartChanged(m_app ? m_app->GetActiveChartView() : nullptr);
}

void CXFindByPhoto::OnProjectClosing(XObj* project)
{
    // The two pointers have different static types, so both are taken to their data object before
    // identity is compared.
    if (project && m_project && project->AsDataObject() == m_project->AsDataObject()) {
        Clear();
    }
}

void CXFindByPhoto::OnActiveChartChanged(ISelectionChange* source)
{
    // A chart view answers for its selection actions too.
    if (auto* action = dynamic_cast<ISelectAction*>(source)) {
        m_viewAction = action;
        m_viewWindow = dynamic_cast<QObject*>(source);
        // Records that the view was a QObject. An empty m_viewWindow with this flag set then means
        // a view that has gone, not one that never was a QObject, and m_viewAction must not be
        // used.
        m_viewIsWindow = m_viewWindow != nullptr;
    }
    // Asks the view through m_viewAction, so it has to come after the assignment above.
    if (HasViewSelection()) {
        m_selectionButton->setEnabled(true);
    } else {
        const bool wasChecked = m_selectionButton->isChecked();
        m_selectionButton->setEnabled(false);
        if (wasChecked) {
            // The selection is gone, so the choice falls back to the sub-chart. As setChecked
            // sends no clicked signal, the scope list and the handler are called by hand.
            m_subChartButton->setChecked(true);
            m_scopeList->setCurrentIndex(0);
            OnScopeChosen(kScopeSubChart);
        }
    }
    // Runs even when project and sub-chart stay the same, since the selection may differ; the
    // early return below would otherwise leave the old photos listed.
    if (m_selectionButton->isChecked()) {
        OnSelectionScope();
    }
    CProject* project = source ? source->GetChartProject() : nullptr;
    XChSubChart* subChart = nullptr;
    // Declared outside the blocks so that it still holds the sub-chart when SetSource is called
    // below.
    XPtr<XChSubChart> shown;
    if (auto* view = dynamic_cast<CQVView*>(source)) {
        if (CQVChart* scene = view->GetChart(); scene && scene->GetSubChart(shown)) {
            subChart = shown.Get();
        }
    }
    if (project == m_project.Get() && subChart == m_subChart.Get()) {
        return;
    }
    SetSource(project, subChart, m_viewAction);
}

std::vector<XChPosition*> CXFindByPhoto::SelectedPositions() const
{
    std::vector<XChPosition*> positions;
    // A view that has gone is replaced by null before the cast, because dynamic_cast itself reads
    // the object.
    auto* view = m_viewIsWindow && !m_viewWindow ? nullptr : dynamic_cast<CQVView*>(m_viewAction);
    CQVSelection* selection = view ? view->GetSelection() : nullptr;
    std::vector<XObj*> objects;
    if (selection && selection->GetSelectedPositions(objects, false)) {
        for (XObj* object : objects) {
            if (XPtr<XChPosition> position = XPtr<XChPosition>::Cast(object)) {
                positions.push_back(position.Get());
            }
        }
    }
    return positions;
}

bool CXFindByPhoto::HasViewSelection() const
{
    return !SelectedPositions().empty();
}

void CXFindByPhoto::OnScopeChosen(int32_t scope)
{
    // An unchanged scope is dropped, which also absorbs the second of the two calls that one radio
    // click can cause.
    if (scope == m_scope || !m_shown) {
        return;
    }
    m_scope = scope;
    // Override cursors form a stack, so each set needs its restore; a return added between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Rebuild();
    QApplication::restoreOverrideCursor();
}

void CXFindByPhoto::OnSelectionScope()
{
    if (!m_shown) {
        return;
    }
    // Unlike OnScopeChosen, this does not stop at an unchanged scope, because the selected
    // positions can differ under the same scope.
    m_scope = kScopeSelection;
    Rebuild();
}

// ---- Building the list ----

void CXFindByPhoto::Rebuild()
{
    m_building.clear();
    m_listedPersons.clear();
    // Emptied before the tests below, so each early return leaves an empty list and not an
    // outdated one.
    m_model->Reset({});
    if (!m_project || !m_subChart) {
        return;
    }
    bool hasPictureField = false;
    m_fieldIds.clear();
    {
        XPtr<XIterator> fields;
        m_project->GetFieldDefs(&fields);
        XPtr<XObj> next;
        while (fields && fields->Next(next) && next) {
            if (XChFieldDef* definition = next->AsFieldDef()) {
                // One picture field among the definitions is enough to go on; with none, the chart
                // is not walked at all. The ids of all fields are kept, as AddPositionPhoto checks
                // the type of each value itself.
                hasPictureField = hasPictureField || IsTypeCode5(definition);
                m_fieldIds.push_back(definition->GetId());
            }
            next.ResetObjectPtr();
        }
    }
    m_labelFieldId = m_project->GetLinkedFieldId(kDesignatedFieldFirst);
    if (!hasPictureField) {
        return;
    }
    m_selectedPositions.clear();
    // Taken once per rebuild, so VisitPosition can search this list and need not ask the view
    // again for each position.
    if (m_selectionButton->isChecked()) {
        m_selectedPositions = SelectedPositions();
    }
    // Every scope but the sub-chart walks the whole chart; for Selection, VisitPosition then drops
    // the positions that are not selected.
    if (m_scope != kScopeSubChart) {
        XPtr<XChart> chart;
        if (m_subChart->GetChart(&chart) && chart) {
            chart->WalkPositions(&VisitPosition, this, false, true);
        }
    } else {
        VisitIfMember(m_subChart.Get(), &VisitPosition, this);
    }
    m_model->Reset(std::move(m_building));
    // A vector that was moved from has unspecified contents, so it is cleared explicitly.
    m_building.clear();
    m_listedPersons.clear();
}

void CXFindByPhoto::VisitPosition(XChPosition* position, void* context)
{
    // The context is the panel that Rebuild passed along as this.
    auto* panel = static_cast<CXFindByPhoto*>(context);
    if (!position) {
        return;
    }
    if (panel->m_selectionButton->isChecked() &&
        std::find(panel->m_selectedPositions.begin(), panel->m_selectedPositions.end(), position) ==
            panel->m_selectedPositions.end()) {
        return;
    }
    XPtr<XChPerson> person;
    GetRecordLinkedObject(position, person);
    // Each person once, with the first box visited.
    if (person && panel->m_listedPersons.contains(person.Get())) {
        return;
    }
    CFindByPhotoModel::SEntry entry;
    if (!panel->AddPositionPhoto(position, entry)) {
        return;
    }
    // Noted only once a photo was found. If a person's first box has no usable picture and the
    // second has one, the first returns above and the second is listed. Positions without a person
    // are not checked for repeats.
    if (person) {
        panel->m_listedPersons.insert(person.Get());
    }
    entry.position = XPtr<XChPosition>(position);
    entry.label = panel->LabelOf(position);
    panel->m_building.push_back(std::move(entry));
}

bool CXFindByPhoto::AddPositionPhoto(XChPosition* position, CFindByPhotoModel::SEntry& entry)
{
    if (IsKindCode5Or6(position)) {
        return false;
    }
    // Fields are tried in the order of the project's definitions, and the first one with a picture
    // that loads wins. A field that is missing, of another type or without a good image just
    // passes the turn to the next.
    for (const int32_t id : m_fieldIds) {
        XPtr<XChField> value;
        if (!position->FindFieldFormat(id, &value) || !value || !IsTypeCode5(value.Get())) {
            continue;
        }
        XPtr<ywxpu::IPUPicture> picture;
        if (!GetLinkedPicture(value.Get(), picture) || !picture) {
            continue;
        }
        IQvImage* image = picture->GetImage();
        if (image && image->IsOk()) {
            entry.picture = picture;
            return true;
        }
    }
    return false;
}

QString CXFindByPhoto::LabelOf(XChPosition* position) const
{
    XPtr<XChPerson> person;
    const int32_t fieldId = m_labelFieldId;
    // An id of -1 means that no label field is designated; the photo is then listed without text,
    // as it is when the position has no person.
    if (!GetRecordLinkedObject(position, person) || fieldId == -1) {
        return {};
    }
    XPtr<XChField> field;
    if (!position->FindFieldFormat(fieldId, &field) || !field ||
        field->GetTypeWord() != kTypeWordPersonName) {
        return {};
    }
    QString label;
    GetLinkedValueText(field.Get(), label, false);
    return label;
}

// ---- Choosing a photo ----

void CXFindByPhoto::OnListClick()
{
    m_clickPending = true;
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        return;
    }
    if (m_navigateBox->isChecked() || m_forcedNavigation) {
        XChPosition* position = m_model->PositionAt(current.row());
        // The view may have gone since it was noted, so its action is dropped before the test
        // below can use it.
        if (m_viewIsWindow && !m_viewWindow) {
            m_viewAction = nullptr;
        }
        if (m_viewAction && position) {
            m_viewAction->GoTo(position);
        }
    }
    m_beforeFirstClick = false;
}

void CXFindByPhoto::OnListDoubleClick()
{
    // Raised only for this one call, so a double click or the Find button navigates even with the
    // box unchecked.
    m_forcedNavigation = true;
    OnListClick();
    m_forcedNavigation = false;
}

void CXFindByPhoto::OnItemSelected()
{
    // Keeps a mouse click from navigating twice. After a click on one photo the flag is still up;
    // pressing on another changes the current item, which only clears the flag here, and the
    // release then navigates once through OnListClick. With the flag down, as after a move by
    // keyboard, the change itself navigates, provided a first click has been made.
    if (!m_clickPending && !m_beforeFirstClick) {
        OnListClick();
    }
    m_clickPending = false;
}

CQVPalette* CreateFindByPhoto(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    // Create puts the panel under parent, and Qt deletes a child with its parent; the delete below
    // is for a panel whose Create failed.
    auto* panel = new CXFindByPhoto(owner, app);
    if (!panel->Create(app, parent)) {
        delete panel;
        return nullptr;
    }
    return panel;
}

}  // namespace ywx
