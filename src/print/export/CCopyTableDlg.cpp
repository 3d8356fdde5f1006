/*
 * Lets the user choose which chart fields go into an exported table, in what order and for which
 * part of the chart. The constructor builds the widgets, OnInitControls fills them from the
 * CCopyTableInfo, and accept writes them back, so most choices live in the widgets until the user
 * confirms. Sort keys are the exception and are kept in the settings themselves. UpdateControls
 * derives what is enabled from the current widget state and is called after changes. Table
 * templates save and restore the same choices through a file.
 */
#include "print/export/CCopyTableDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppProfile.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/TableTemplateFile.h"
#include "ui/controls/CDragList.h"
#include "util/StringTable.h"
#include "util/ui/FileDialogRunner.h"

namespace {

constexpr int kHelpExportFields = 72;
constexpr int kStrLevelKey = 12124;
constexpr int kStrHierarchyKey = 12125;
constexpr int kStrExportDataSort = 12109;
constexpr int kStrPushDataSort = 13108;
constexpr int kStrTableFilter = 12169;
constexpr int kStrSendToExcel = 12218;
constexpr int kStrSendToWord = 12219;
constexpr int kStrPushDataTitle = 12266;
constexpr int kStrClipboard = 12816;
constexpr int kStrFile = 12663;
constexpr int kStrFileCreatingError = 12598;
constexpr int kStrOpen = 61440;
constexpr int kStrSaveAs = 61441;

// These two values are stored in template files, where 0 or a missing entry means no reporting
// relationship. Changing them would alter how saved templates are read.
constexpr int kReportingField = 1;
constexpr int kReportingGenerated = 2;

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Reads from top to bottom, which for the exported list is the order the fields are exported in.
QStringList ItemTexts(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        out << list->topLevelItem(i)->text(0);
    }
    return out;
}

void AppendItem(QTreeWidget* list, const QString& text)
{
    // The list takes ownership of the item, so it is not deleted here.
    auto* item = new QTreeWidgetItem(QStringList{text});
    list->addTopLevelItem(item);
}

bool HasSelection(const QTreeWidget* list)
{
    return !list->selectedItems().isEmpty();
}

// Moves the selected items of source to the end of target, in their order.
void MoveSelected(QTreeWidget* source, QTreeWidget* target)
{
    std::vector<int> rows;
    for (int i = 0; i < source->topLevelItemCount(); ++i) {
        if (source->topLevelItem(i)->isSelected()) {
            rows.push_back(i);
            const QString text = source->topLevelItem(i)->text(0);
            // An item without text is not copied, yet its row is recorded above and removed from
            // the source all the same.
            if (!text.isEmpty()) {
                AppendItem(target, text);
            }
        }
    }
    // Rows are removed from the bottom up so that the remaining indexes stay right. With rows 1
    // and 3, removing 1 first would turn old row 3 into row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // takeTopLevelItem hands the item back to the caller, who has to delete it.
        delete source->takeTopLevelItem(*it);
    }
}

}  // namespace

CCopyTableDlg::CCopyTableDlg(CCopyTableInfo& settings, int helpTopic, QWidget* parent, int titleId)
    : ywx::CQVDialog(parent, QString()),
      m_settings(settings),
      m_helpTopic(helpTopic),
      m_titleId(titleId)
{
    m_headers = settings.m_headers;
    m_scope = settings.m_scope;
    // The selection cannot be exported when there is none, so the active sub-chart is offered
    // instead. A fixed scope is shown as the selection; only m_scope changes, and the settings
    // keep kScopeFixed, which UpdateControls and accept test later.
    if (m_scope == CSortInfoExt::kScopeSelection && settings.m_noSelection != 0) {
        m_scope = CSortInfoExt::kScopeSubChart;
    } else if (m_scope == CSortInfoExt::kScopeFixed) {
        m_scope = CSortInfoExt::kScopeSelection;
    }
    for (int id : {kStrHierarchyKey, kStrLevelKey}) {
        const QString key = ywx::LoadResString(id);
        // The settings object may come through here more than once, and the test keeps its extra
        // sort keys from growing by duplicates each time.
        if (!settings.ExtraKeys().contains(key)) {
            settings.ExtraKeys().append(key);
        }
    }
    BuildControls();
    // A preliminary title: OnInitControls replaces it for the spreadsheet, word processor and
    // push-data cases.
    setWindowTitle(titleId != 0 ? ywx::LoadResString(titleId) : tr("Select Fields"));
}

// Lays out four rows: the two field lists with the move buttons between them, the include and
// scope groups, the sort and template buttons, and the export target with the closing buttons. The
// widgets belong to the dialog or to a group box within it, which destroys them.
void CCopyTableDlg::BuildControls()
{
    auto* layout = new QGridLayout(this);
    auto* availableBox = new QVBoxLayout;
    availableBox->addWidget(new QLabel(tr("Available &fields:"), this));
    m_available = new QTreeWidget(this);
    m_available->setColumnCount(1);
    m_available->setHeaderHidden(true);
    m_available->setRootIsDecorated(false);
    m_available->setSelectionMode(QAbstractItemView::ExtendedSelection);
    availableBox->addWidget(m_available);
    layout->addLayout(availableBox, 0, 0);

    auto* moveBox = new QVBoxLayout;
    m_add = new QPushButton(tr("&Add >"), this);
    m_remove = new QPushButton(tr("< &Remove"), this);
    m_addAll = new QPushButton(tr("A&dd all >>"), this);
    m_removeAll = new QPushButton(tr("<< Re&move all"), this);
    for (QPushButton* button : {m_add, m_remove, m_addAll, m_removeAll}) {
        moveBox->addWidget(button);
    }
    moveBox->addStretch();
    layout->addLayout(moveBox, 0, 1);

    auto* exportBox = new QVBoxLayout;
    exportBox->addWidget(new QLabel(tr("Fields &to export:"), this));
    m_exported = new nmQVUI::CDragList(true, this);
    m_exported->setColumnCount(1);
    m_exported->setHeaderHidden(true);
    m_exported->setRootIsDecorated(false);
    m_exported->setSelectionMode(QAbstractItemView::ExtendedSelection);
    exportBox->addWidget(m_exported);
    auto* orderBox = new QHBoxLayout;
    m_up = new QPushButton(tr("Move &Up"), this);
    m_down = new QPushButton(tr("Move Dow&n"), this);
    orderBox->addWidget(m_up);
    orderBox->addWidget(m_down);
    exportBox->addLayout(orderBox);
    layout->addLayout(exportBox, 0, 2);

    auto* includeBox = new QGroupBox(tr("Include"), this);
    auto* include = new QGridLayout(includeBox);
    m_headersBox = new QCheckBox(tr("&Headers"), includeBox);
    m_reportingBox = new QCheckBox(tr("Reportin&g relationship"), includeBox);
    // Radio buttons exclude each other among those with the same parent. Giving this pair the
    // include box and the scope buttons their own group box keeps the two choices independent.
    m_basedOn = new QRadioButton(tr("&Based on:"), includeBox);
    m_basedOnList = new QComboBox(includeBox);
    m_generate = new QRadioButton(tr("Generate &position IDs"), includeBox);
    include->addWidget(m_headersBox, 0, 0, 1, 2);
    include->addWidget(m_reportingBox, 1, 0, 1, 2);
    include->addWidget(m_basedOn, 2, 0);
    include->addWidget(m_basedOnList, 2, 1);
    include->addWidget(m_generate, 3, 0, 1, 2);
    layout->addWidget(includeBox, 1, 0);

    m_scopeGroup = new QGroupBox(tr("Export what"), this);
    auto* scope = new QVBoxLayout(m_scopeGroup);
    // The order has to follow the scope codes, because the button index is used as the scope in
    // SetScope and CheckedScope.
    const QString scopeTexts[3] = {tr("Entire &chart"), tr("Act&ive sub-chart"), tr("Se&lection")};
    for (int i = 0; i < 3; ++i) {
        m_scopeButtons[i] = new QRadioButton(scopeTexts[i], m_scopeGroup);
        scope->addWidget(m_scopeButtons[i]);
    }
    layout->addWidget(m_scopeGroup, 1, 2);

    auto* actions = new QHBoxLayout;
    m_sort = new QPushButton(tr("&Sort data first..."), this);
    m_openTemplate = new QPushButton(tr("&Open table template..."), this);
    m_saveTemplate = new QPushButton(tr("Sa&ve table template..."), this);
    actions->addWidget(m_sort);
    actions->addWidget(m_openTemplate);
    actions->addWidget(m_saveTemplate);
    layout->addLayout(actions, 2, 0, 1, 3);

    auto* bottom = new QHBoxLayout;
    m_exportToLabel = new QLabel(tr("E&xport to:"), this);
    m_exportTo = new QComboBox(this);
    // The label's shortcut key moves the focus to the combo box only through this link.
    m_exportToLabel->setBuddy(m_exportTo);
    m_ok = new QPushButton(tr("&Export..."), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    bottom->addWidget(m_exportToLabel);
    bottom->addWidget(m_exportTo);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom, 3, 0, 1, 3);

    connect(m_add, &QPushButton::clicked, this, &CCopyTableDlg::AddSelected);
    connect(m_remove, &QPushButton::clicked, this, &CCopyTableDlg::RemoveSelected);
    connect(m_addAll, &QPushButton::clicked, this, &CCopyTableDlg::AddAll);
    connect(m_removeAll, &QPushButton::clicked, this, &CCopyTableDlg::RemoveAll);
    connect(m_up, &QPushButton::clicked, this, &CCopyTableDlg::MoveUp);
    connect(m_down, &QPushButton::clicked, this, &CCopyTableDlg::MoveDown);
    connect(m_sort, &QPushButton::clicked, this, [this] { RunSort(); });
    connect(m_openTemplate, &QPushButton::clicked, this, &CCopyTableDlg::OpenTemplate);
    connect(m_saveTemplate, &QPushButton::clicked, this, &CCopyTableDlg::SaveTemplate);
    connect(m_ok, &QPushButton::clicked, this, &CCopyTableDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCopyTableDlg::reject);
    connect(m_available, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
    connect(m_exported, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
    connect(m_available, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    connect(m_exported, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    // Dragging changes the exported list without any of the buttons, so the list reports such
    // changes through this handler.
    m_exported->SetItemChangedHandler([this] { UpdateControls(); });
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_headersBox, m_reportingBox, m_basedOn, m_generate, m_scopeButtons[0],
             m_scopeButtons[1], m_scopeButtons[2]}) {
        // clicked comes only from the user, not from setChecked, so code that sets these buttons
        // has to call UpdateControls itself.
        connect(button, &QAbstractButton::clicked, this, [this] { UpdateControls(); });
    }
    // This signal also comes when code changes the index, including the first addItem in
    // OnInitControls, so UpdateControls can run before the dialog is completely filled.
    connect(m_exportTo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { UpdateControls(); });
}

// Null for a scope outside 0..2, so callers must test the result.
QRadioButton* CCopyTableDlg::ScopeButton(int scope) const
{
    return scope >= 0 && scope < 3 ? m_scopeButtons[scope] : nullptr;
}

void CCopyTableDlg::SetScope(int scope)
{
    for (int i = 0; i < 3; ++i) {
        // Qt does not let the checked button of an exclusive set be unchecked; the old one goes
        // off when the new one is checked. A scope outside 0..2 therefore changes nothing.
        m_scopeButtons[i]->setChecked(i == scope);
    }
}

int CCopyTableDlg::CheckedScope() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_scopeButtons[i]->isChecked()) {
            return i;
        }
    }
    // With no button checked, the scope worked out in the constructor stands.
    return m_scope;
}

QStringList CCopyTableDlg::ExportedNames() const
{
    return ItemTexts(m_exported);
}

// Rebuilds the list from the settings' fields minus the exported ones, so a field does not show on
// both sides. The fields return to the settings' order, while those moved back one by one go to
// the end.
void CCopyTableDlg::RefillAvailable(const QStringList& exported)
{
    m_available->clear();
    for (const QString& name : m_settings.AvailableFields()) {
        if (!name.isEmpty() && !exported.contains(name)) {
            AppendItem(m_available, name);
        }
    }
}

void CCopyTableDlg::OnInitControls()
{
    // The export type decides the title here and overrides the one given to the constructor.
    if (m_settings.m_exportType == CCopyTableInfo::kTypeSpreadsheet) {
        setWindowTitle(ywx::LoadResString(kStrSendToExcel));
    } else if (m_settings.m_exportType == CCopyTableInfo::kTypeWordProcessor) {
        setWindowTitle(ywx::LoadResString(kStrSendToWord));
    }
    // Filled before the exported fields because this combo box also serves as the list of known
    // field names, both below and in LoadTemplateFrom.
    for (const QString& name : m_settings.AvailableFields()) {
        if (!name.isEmpty()) {
            m_basedOnList->addItem(name);
        }
    }
    const int related = m_basedOnList->findText(m_settings.m_relationshipField, Qt::MatchExactly);
    // A relationship field that is no longer there falls back to the first entry, and to -1 when
    // the list is empty.
    m_basedOnList->setCurrentIndex(related >= 0 ? related : (m_basedOnList->count() > 0 ? 0 : -1));

    QStringList exported;
    for (const QString& name : m_settings.m_exportedFields) {
        // Fields the chart no longer has are dropped.
        if (m_basedOnList->findText(name, Qt::MatchExactly) >= 0) {
            AppendItem(m_exported, name);
            exported << name;
        }
    }
    // Must follow the loop above, since it leaves out exactly the names that were accepted there.
    RefillAvailable(exported);
    if (m_available->topLevelItemCount() > 0) {
        m_available->topLevelItem(0)->setSelected(true);
        m_available->setCurrentItem(m_available->topLevelItem(0));
    }

    // The order of the two entries matters: the index is stored as the export type, and
    // kTargetFile is used as an index.
    m_exportTo->addItem(ywx::LoadResString(kStrClipboard));
    m_exportTo->addItem(ywx::LoadResString(kStrFile));
    int target = m_settings.m_exportType;
    if (target == CCopyTableInfo::kTypeNotChosen) {
        // With no type chosen yet, the target remembered by the last accept is used, or the file
        // if none is stored. A negative stored value is raised to 0.
        target = std::max(0, ywx::AppProfile::GetInt(Latin(kProfileSection),
                                                     Latin(kProfileExportType), kTargetFile));
    }
    // A preset type beyond the two entries selects nothing. UpdateControls then disables the combo
    // box, and accept leaves the preset type alone.
    m_exportTo->setCurrentIndex(target >= 0 && target < m_exportTo->count() ? target : -1);

    const bool generated = m_settings.m_idMode == CCopyTableInfo::kIdModeGenerated;
    m_generate->setChecked(generated);
    m_basedOn->setChecked(!generated);
    m_headersBox->setChecked(m_headers);
    // A relationship field that is not empty is what records that the box was ticked, as accept
    // stores an empty name otherwise.
    m_reportingBox->setChecked(!m_settings.m_relationshipField.isEmpty());
    SetScope(m_scope);
    UpdateControls();

    // Silent mode exports every field without showing the dialog: accept runs here, during
    // initialization, and RunCopyTableDialog then skips exec.
    if (m_settings.m_dialogMode == CCopyTableInfo::kDialogSilent) {
        AddAll();
        m_silentDone = true;
        accept();
        return;
    }
    // Pushing data works on the entire chart and goes to a file. Both are set here, and
    // UpdateControls keeps the user from changing them.
    if (m_settings.m_dialogMode == CCopyTableInfo::kDialogPushData) {
        SetScope(CSortInfoExt::kScopeChart);
        m_exportTo->setCurrentIndex(kTargetFile);
        m_ok->setText(tr("OK"));
        setWindowTitle(ywx::LoadResString(kStrPushDataTitle));
        UpdateControls();
    }
}

// Works out every state afresh from the widgets and settings, so it may be called at any time and
// any number of times.
void CCopyTableDlg::UpdateControls()
{
    const bool pushData = m_settings.m_dialogMode == CCopyTableInfo::kDialogPushData;
    // Looks at the settings' scope and not at m_scope, because the constructor has already turned
    // a fixed scope into the selection there.
    const bool fixedScope = m_settings.m_scope == CSortInfoExt::kScopeFixed || pushData;
    m_scopeGroup->setEnabled(!fixedScope);
    for (int i = 0; i < 3; ++i) {
        // The selection button also needs a selection in the chart, even when the scope is free.
        m_scopeButtons[i]->setEnabled(
            !fixedScope && (i != CSortInfoExt::kScopeSelection || m_settings.m_noSelection == 0));
    }
    const bool anyExported = m_exported->topLevelItemCount() > 0;
    const bool exportedSelected = HasSelection(m_exported);
    m_add->setEnabled(HasSelection(m_available));
    m_addAll->setEnabled(m_available->topLevelItemCount() > 0);
    m_remove->setEnabled(exportedSelected);
    m_up->setEnabled(exportedSelected);
    m_down->setEnabled(exportedSelected);
    m_removeAll->setEnabled(anyExported);
    m_reportingBox->setEnabled(anyExported);
    // The conditions build on each other: the relationship needs an exported field, its two
    // choices need the ticked box, and the field list needs the first choice as well.
    const bool reporting = anyExported && m_reportingBox->isChecked();
    m_basedOn->setEnabled(reporting);
    m_generate->setEnabled(reporting);
    m_basedOnList->setEnabled(reporting && m_basedOn->isChecked());
    m_ok->setEnabled(anyExported);
    // Off when no entry is selected, which protects a preset type that the combo box does not
    // list.
    const bool target = m_exportTo->currentIndex() >= 0 && !pushData;
    m_exportTo->setEnabled(target);
    m_exportToLabel->setEnabled(target);
    // The cast gives both pointers one type, without which the list in braces could not be
    // deduced.
    for (QTreeWidget* list : {m_available, static_cast<QTreeWidget*>(m_exported)}) {
        list->resizeColumnToContents(0);
    }
}

void CCopyTableDlg::AddSelected()
{
    // The copies arrive unselected at the end of the other list, so adding again does not pick
    // them up.
    MoveSelected(m_available, m_exported);
    UpdateControls();
}

void CCopyTableDlg::RemoveSelected()
{
    MoveSelected(m_exported, m_available);
    UpdateControls();
}

void CCopyTableDlg::AddAll()
{
    // Selecting everything and reusing AddSelected keeps one path for moving, with the same order
    // and the same handling of empty names.
    for (int i = 0; i < m_available->topLevelItemCount(); ++i) {
        m_available->topLevelItem(i)->setSelected(true);
    }
    AddSelected();
}

void CCopyTableDlg::RemoveAll()
{
    for (int i = 0; i < m_exported->topLevelItemCount(); ++i) {
        m_exported->topLevelItem(i)->setSelected(true);
    }
    RemoveSelected();
}

// Walks downwards so that a selected block moves up by one row and stays together. From A, B, C
// with B and C selected, B passes A to give B, A, C, then C passes A to give B, C, A.
void CCopyTableDlg::MoveUp()
{
    for (int i = 1; i < m_exported->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_exported->topLevelItem(i);
        // A selected item directly above is either part of a block already at the top or cannot
        // move itself, so this one stays too. This keeps selected items from swapping places.
        if (item->isSelected() && !m_exported->topLevelItem(i - 1)->isSelected()) {
            m_exported->takeTopLevelItem(i);
            m_exported->insertTopLevelItem(i - 1, item);
            // An item taken out of the list loses its selection. Setting it again lets the user
            // press the button repeatedly and lets the next pass see it as selected.
            item->setSelected(true);
        }
    }
    UpdateControls();
}

void CCopyTableDlg::MoveDown()
{
    // Goes upwards, the mirror of MoveUp: walking down would meet the moved item again at its new
    // row and carry it to the bottom. With A and B selected in A, B, C, the steps are A, C, B and
    // then C, A, B.
    for (int i = m_exported->topLevelItemCount() - 2; i >= 0; --i) {
        QTreeWidgetItem* item = m_exported->topLevelItem(i);
        if (item->isSelected() && !m_exported->topLevelItem(i + 1)->isSelected()) {
            m_exported->takeTopLevelItem(i);
            m_exported->insertTopLevelItem(i + 1, item);
            item->setSelected(true);
        }
    }
    UpdateControls();
}

// Runs on the settings object itself, whose keys SaveTemplateTo reads; only the title differs
// between pushing and exporting data.
void CCopyTableDlg::RunSort()
{
    const bool pushData = m_settings.m_dialogMode == CCopyTableInfo::kDialogPushData;
    m_settings.RunSortDialog(nullptr, pushData ? kStrPushDataSort : kStrExportDataSort);
}

// Saving asks before overwriting, while opening insists on a file that exists. The path is written
// only when the answer is true.
bool CCopyTableDlg::AskTemplatePath(bool save, QString& path)
{
    ywx::FileDialogRequest request;
    request.owner = this;
    request.title = ywx::LoadResString(save ? kStrSaveAs : kStrOpen);
    request.filter = ywx::LoadResString(kStrTableFilter);
    request.defaultExtension = QStringLiteral("qvt");
    request.dialogFlags = save ? (ywx::kOfnOverwritePrompt | ywx::kOfnHideReadOnly)
                               : (ywx::kOfnFileMustExist | ywx::kOfnPathMustExist |
                                  ywx::kOfnHideReadOnly);
    const bool chosen = save ? ywx::RunFileDialog(request) : ywx::RunOpenFileDialog(request);
    // A confirmed dialog with an empty name counts as a cancel.
    if (!chosen || request.fileBuffer.isEmpty()) {
        return false;
    }
    path = request.fileBuffer;
    return true;
}

void CCopyTableDlg::ShowError(const QString& text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

void CCopyTableDlg::SaveTemplate()
{
    QString path;
    if (!AskTemplatePath(true, path)) {
        return;
    }
    if (!SaveTemplateTo(path)) {
        // The message text holds a %s placeholder, which is replaced by the path.
        ShowError(ywx::LoadResString(kStrFileCreatingError).replace(QStringLiteral("%s"), path));
    }
}

void CCopyTableDlg::OpenTemplate()
{
    QString path;
    if (AskTemplatePath(false, path)) {
        LoadTemplateFrom(path);
    }
}

// Writes the state of the widgets, not the settings, so choices not yet confirmed are saved too.
// Only the sort keys come from the settings.
bool CCopyTableDlg::SaveTemplateTo(const QString& path)
{
    using namespace nmTableTemplate;
    // The file is written from scratch and replaces an older one only once it is complete.
    TableTemplateFile file;
    file.Open(path, TableTemplateFile::kWriteMode);
    file.SetUtf8(true);
    bool written = file.WriteFormat();
    const QString metadata = Latin(kMetadata);
    const QStringList exported = ExportedNames();
    if (!exported.isEmpty()) {
        // The &= still performs the later writes after a failure but remembers it, so the file is
        // committed only if every write succeeded.
        written &= file.WriteInt(metadata, Latin(kNumLabels), static_cast<int>(exported.size()));
    }
    // Written only when ticked: LoadTemplateFrom reads a missing entry as 0, which means off.
    if (m_headersBox->isChecked()) {
        written &= file.WriteInt(metadata, Latin(kHeaders), 1);
    }
    if (m_reportingBox->isChecked()) {
        written &= file.WriteInt(metadata, Latin(kReporting),
                                 m_generate->isChecked() ? kReportingGenerated : kReportingField);
    }
    written &= file.WriteInt(metadata, Latin(kApply), CheckedScope());
    if (m_basedOnList->currentIndex() >= 0) {
        written &= file.WriteValue(metadata, Latin(kManager), m_basedOnList->currentText());
    }
    for (int i = 0; i < exported.size(); ++i) {
        // Labels are numbered from 1, and LoadTemplateFrom counts the same way.
        written &= file.WriteValue(Latin(kLabels), Latin(kLabel).arg(i + 1), exported[i]);
    }
    const QString keyOrders = Latin(kKeyOrders);
    for (int i = 0; i < CSortInfo::kKeyCount; ++i) {
        bool ascending = true;
        const QString key = m_settings.GetKey(i, &ascending);
        // Keys fill up from the front, so the first empty one ends the list.
        if (key.isEmpty()) {
            break;
        }
        written &= file.WriteValue(keyOrders, Latin(kType).arg(i + 1), Latin(kRegular));
        written &= file.WriteValue(keyOrders, Latin(kKey).arg(i + 1), key);
        written &= file.WriteValue(keyOrders, Latin(kOrder).arg(i + 1),
                                   Latin(ascending ? kAscending : kDescending));
    }
    // A name that no line can hold fails the save rather than leave a template that loads
    // differently.
    return written && file.Commit() == 0;
}

// False only when the file cannot be opened, and then nothing has changed. Otherwise the template
// replaces the exported fields, while names the chart does not have are skipped.
bool CCopyTableDlg::LoadTemplateFrom(const QString& path)
{
    using namespace nmTableTemplate;
    TableTemplateFile file;
    if (!file.Open(path, TableTemplateFile::kReadMode)) {
        return false;
    }
    const QString metadata = Latin(kMetadata);
    const int numLabels = file.ReadInt(metadata, Latin(kNumLabels), 0);
    const int headers = file.ReadInt(metadata, Latin(kHeaders), 0);
    const int reporting = file.ReadInt(metadata, Latin(kReporting), 0);
    int apply = file.ReadInt(metadata, Latin(kApply), 0);
    // A scope outside the three known ones falls back to the entire chart.
    if (apply < CSortInfoExt::kScopeChart || apply > CSortInfoExt::kScopeSelection) {
        apply = CSortInfoExt::kScopeChart;
    }
    // Same substitution as in the constructor: a template saved for a selection may be opened when
    // nothing is selected.
    if (apply == CSortInfoExt::kScopeSelection && m_settings.m_noSelection != 0) {
        apply = CSortInfoExt::kScopeSubChart;
    }
    QString manager;
    if (file.ReadValue(metadata, Latin(kManager), QString(), manager) > 0) {
        const int found = m_basedOnList->findText(manager, Qt::MatchExactly);
        // An unknown manager field leaves the current choice in place.
        if (found >= 0) {
            m_basedOnList->setCurrentIndex(found);
        }
    }
    m_exported->clear();
    QStringList exported;
    // Every label takes a line of its own: a larger count is no template's.
    const int labels = std::min(numLabels, file.LineCount());
    // A missing or unknown label is skipped without ending the loop, so the later ones still load.
    // A count of 1000000 in a file of 20 lines gives at most 20 passes, and a negative count gives
    // none.
    for (int i = 1; i <= labels; ++i) {
        QString name;
        if (file.ReadValue(Latin(kLabels), Latin(kLabel).arg(i), QString(), name) > 0 &&
            m_basedOnList->findText(name, Qt::MatchExactly) >= 0) {
            AppendItem(m_exported, name);
            exported << name;
        }
    }
    // Done after the loop so that the available list omits just the fields that were taken over.
    RefillAvailable(exported);
    const QString keyOrders = Latin(kKeyOrders);
    for (int i = 0; i < CSortInfo::kKeyCount; ++i) {
        QString key;
        if (file.ReadValue(keyOrders, Latin(kKey).arg(i + 1), QString(), key) == 0) {
            break;
        }
        QString order;
        file.ReadValue(keyOrders, Latin(kOrder).arg(i + 1), QString(), order);
        // Any word other than the descending one, or none at all, sorts ascending. The key goes
        // straight into the settings, whereas the other values wait in the widgets for accept.
        m_settings.SetKey(i, key, order != Latin(kDescending));
    }
    m_headersBox->setChecked(headers != 0);
    m_reportingBox->setChecked(reporting != 0);
    SetScope(apply);
    // Without a relationship in the template, the choice between field and generated IDs stays as
    // it was.
    if (reporting != 0) {
        m_basedOn->setChecked(reporting == kReportingField);
        m_generate->setChecked(reporting == kReportingGenerated);
    }
    // Needed because setChecked sends no clicked signal, so the new boxes would not yet have
    // affected the other controls.
    UpdateControls();
    return true;
}

// The one place where widget values reach the settings; silent mode passes through here as well.
void CCopyTableDlg::accept()
{
    m_settings.m_headers = m_headersBox->isChecked();
    // A fixed scope is left standing so that the caller still finds it fixed, although the dialog
    // showed it as the selection.
    if (m_settings.m_scope != CSortInfoExt::kScopeFixed) {
        m_settings.m_scope = CheckedScope();
    }
    // An empty name stands for no relationship, and OnInitControls ticks the box by that when the
    // settings are shown again.
    m_settings.m_relationshipField =
        m_reportingBox->isChecked() && m_basedOnList->currentIndex() >= 0
            ? m_basedOnList->currentText()
            : QString();
    m_settings.m_exportedFields = ExportedNames();
    const int target = m_exportTo->currentIndex();
    if (target >= 0) {
        // Pushing data forces the file target only for its own run, so it does not overwrite the
        // caller's export type.
        if (m_settings.m_dialogMode != CCopyTableInfo::kDialogPushData) {
            m_settings.m_exportType = target;
        }
        m_settings.m_idMode = m_generate->isChecked() ? CCopyTableInfo::kIdModeGenerated
                                                      : CCopyTableInfo::kIdModeField;
        // Remembered for the next time the dialog opens without a chosen export type.
        ywx::AppProfile::WriteInt(Latin(kProfileSection), Latin(kProfileExportType), target);
    }
    ywx::CQVDialog::accept();
}

int RunCopyTableDialog(CCopyTableInfo& settings, QWidget* parent, int titleId)
{
    // With no fields there is nothing to choose, so the dialog is not even built.
    if (settings.AvailableFields().isEmpty()) {
        return CSortInfo::kDialogNothing;
    }
    CCopyTableDlg dialog(settings, kHelpExportFields, parent, titleId);
    // Initialization is brought forward, because silent mode confirms during it and must be
    // recognised before exec would show a window.
    dialog.EnsureInitialized();
    if (dialog.ConfirmedSilently()) {
        return CSortInfo::kDialogOk;
    }
    return dialog.exec() == QDialog::Accepted ? CSortInfo::kDialogOk : CSortInfo::kDialogNothing;
}
