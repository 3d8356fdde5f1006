/*
 * Builds and runs the dialogs in which the user picks up to three sort keys and, in one of them,
 * what to sort. The base class lays out a row of widgets per key and greys out the rows that
 * follow an empty one. The derived classes fill those rows from the settings in OnInitControls and
 * write them back in accept, so cancelling leaves the settings as they were. The Run methods
 * belong to the settings classes; they show a dialog modally and turn the outcome into a result
 * code.
 */
#include "print/export/CSortDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "print/export/CSortInfo.h"
#include "util/StringTable.h"

namespace {

constexpr int kStrNone = 12166;
constexpr int kHelpSortWithProject = 72;
constexpr int kHelpSortProperties = 197;

}  // namespace

CSortKeysDlgBase::CSortKeysDlgBase(QWidget* parent) : ywx::CQVDialog(parent, QString())
{
    setWindowTitle(tr("Sort"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        tr("Subordinate boxes that report to the same manager\nwill appear in the selected order."),
        this));
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    const QString labels[kKeys] = {tr("Sort by"), tr("Then by"), tr("Then by")};
    const QString up[kKeys] = {tr("&Ascending"), tr("As&cending"), tr("Ascend&ing")};
    const QString down[kKeys] = {tr("&Descending"), tr("Desce&nding"), tr("Descendin&g")};
    for (int i = 0; i < kKeys; ++i) {
        const auto k = static_cast<size_t>(i);
        m_lists[k] = new QComboBox(this);
        m_up[k] = new QRadioButton(up[i], this);
        m_down[k] = new QRadioButton(down[i], this);
        // All six direction buttons have the dialog as parent. Without a group for each row, Qt
        // would treat them as one exclusive set and let a single one be checked.
        auto* directions = new QButtonGroup(this);
        directions->addButton(m_up[k]);
        directions->addButton(m_down[k]);
        m_up[k]->setChecked(true);
        m_grid->addWidget(new QLabel(labels[i], this), i, 0);
        m_grid->addWidget(m_lists[k], i, 1);
        m_grid->addWidget(m_up[k], i, 2);
        m_grid->addWidget(m_down[k], i, 3);
        connect(m_lists[k], qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { UpdateKeyControls(); });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK reaches the override that stores the keys.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool CSortKeysDlgBase::HoldsKey(int index) const
{
    return KeyList(index)->currentIndex() > 0;
}

// Carries a flag down the rows. With a key in list 1 and none in list 2, both lists are enabled
// but list 3 is not, even if it still shows a selection.
void CSortKeysDlgBase::UpdateKeyControls()
{
    bool before = true;
    for (int i = 0; i < kKeys; ++i) {
        KeyList(i)->setEnabled(before);
        const bool holds = before && HoldsKey(i);
        AscendingButton(i)->setEnabled(holds);
        DescendingButton(i)->setEnabled(holds);
        before = holds;
    }
}

// ---- the export's "Sort" ----

CSortDlg::CSortDlg(CSortInfo& settings, QWidget* parent, int titleId)
    : CSortKeysDlgBase(parent), m_settings(settings), m_titleId(titleId)
{
}

int CSortDlg::GetHelpContextId() const
{
    return m_settings.GetProject() ? kHelpSortWithProject : kHelpSortProperties;
}

void CSortDlg::OnInitControls()
{
    // RefillFieldLists leaves both lists empty when there is no project, so the names offered then
    // are those put into the available list afterwards.
    const QStringList& fields =
        m_settings.GetProject() ? m_settings.SortableFields() : m_settings.AvailableFields();
    for (int i = 0; i < kKeys; ++i) {
        QComboBox* list = KeyList(i);
        // Filling a list changes its current index. With signals blocked, UpdateKeyControls does
        // not run on half-filled rows but once, after the loop.
        list->blockSignals(true);
        list->clear();
        list->addItem(ywx::LoadResString(kStrNone));
        list->addItems(fields);
        list->addItems(m_settings.ExtraKeys());
        list->setCurrentIndex(i == 0 && list->count() > 1 ? 1 : 0);
        bool ascending = true;
        const QString key = m_settings.GetKey(i, &ascending);
        const int found = key.isEmpty() ? -1 : list->findText(key, Qt::MatchExactly);
        if (found > 0) {
            list->setCurrentIndex(found);
            AscendingButton(i)->setChecked(ascending);
            DescendingButton(i)->setChecked(!ascending);
        }
        list->blockSignals(false);
    }
    if (m_titleId != 0) {
        setWindowTitle(ywx::LoadResString(m_titleId));
    }
    UpdateKeyControls();
}

void CSortDlg::accept()
{
    // All keys are emptied first because the second loop stops at the first row without one.
    // Choosing A, none and B stores A alone, and no earlier second or third key remains.
    for (int i = 0; i < kKeys; ++i) {
        m_settings.SetKey(i, QString(), true);
    }
    for (int i = 0; i < kKeys && HoldsKey(i); ++i) {
        m_settings.SetKey(i, KeyList(i)->currentText(), !DescendingButton(i)->isChecked());
    }
    CSortKeysDlgBase::accept();
}

// Settings with a project but no sortable field return before a dialog is shown. OK without a
// first key has already emptied the stored keys, yet it is reported like a cancel.
int CSortInfo::RunSortDialog(QWidget* parent, int titleId)
{
    if (m_project && m_sortable.isEmpty()) {
        return kDialogNothing;
    }
    CSortDlg dialog(*this, parent, titleId);
    if (dialog.exec() != QDialog::Accepted) {
        return kDialogNothing;
    }
    return HasNoFirstKey() ? kDialogNothing : kDialogOk;
}

// ---- "Sort Properties" ----

CSortExtDlg::CSortExtDlg(CSortInfoExt& settings, QWidget* parent)
    : CSortDlg(settings, parent, 0), m_ext(settings)
{
    // The base class gets title id 0, so OnInitControls does not replace this title.
    setWindowTitle(tr("Sort Properties"));
    auto* group = new QGroupBox(tr("Sort what"), this);
    auto* layout = new QVBoxLayout(group);
    m_scope = new QButtonGroup(this);
    const QString texts[] = {tr("En&tire chart"), tr("Acti&ve sub-chart"), tr("&Selection")};
    for (int scope = CSortInfoExt::kScopeChart; scope <= CSortInfoExt::kScopeSelection; ++scope) {
        // The scope is both the index into texts and the button's id, so the texts must stay in
        // the order of EScope.
        auto* button = new QRadioButton(texts[scope], group);
        m_scope->addButton(button, scope);
        layout->addWidget(button);
    }
    // Row kKeys is the one below the three key rows; the group spans all four columns.
    Grid()->addWidget(group, kKeys, 0, 1, 4);
}

int CSortExtDlg::GetHelpContextId() const
{
    return kHelpSortProperties;
}

QRadioButton* CSortExtDlg::ScopeButton(int scope) const
{
    return qobject_cast<QRadioButton*>(m_scope->button(scope));
}

void CSortExtDlg::OnInitControls()
{
    CSortDlg::OnInitControls();
    if (QRadioButton* button = ScopeButton(m_ext.m_scope)) {
        button->setChecked(true);
    }
    ScopeButton(CSortInfoExt::kScopeSelection)->setEnabled(m_ext.m_noSelection == 0);
}

void CSortExtDlg::accept()
{
    // kScopeFixed has no button, so nothing is checked for it at the start. checkedId() is then -1
    // unless the user picks a scope, and the fixed one is kept.
    if (m_scope->checkedId() >= 0) {
        m_ext.m_scope = m_scope->checkedId();
    }
    CSortDlg::accept();
}

int CSortInfoExt::RunSortPropertiesDialog(QWidget* parent)
{
    if (m_project && m_sortable.isEmpty()) {
        return kDialogNothing;
    }
    CSortExtDlg dialog(*this, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return kDialogNothing;
    }
    return HasNoFirstKey() ? kDialogNothing : kDialogOk;
}
