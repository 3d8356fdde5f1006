// The small dialogs that ask for a level, a set of levels or a group.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "app/CCheckListDialog.h"
#include "app/CSelectGroupDlg.h"
#include "app/CSelectLevelsDlg.h"
#include "app/CShowLevelDlg.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChExpGroup.h"
#include "util/ObjectNames.h"

namespace ywx {

namespace {

// Appends the buttons at the end of the layout, so call it after the dialog's other widgets are
// added. QDialog::accept is virtual, so pressing OK reaches the override of the dialog in
// question, which stores the choice before closing.
QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

}  // namespace

// ---- Show level ----

CShowLevelDlg::CShowLevelDlg(const QString& title, int levelCount, int currentLevel,
                             QWidget* parent)
    : CQVDialog(parent), m_combo(new QComboBox(this))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    AddOkCancel(this, layout);
    // With one level or none there is nothing to choose: the combo box stays empty, its index is
    // -1, and accept then stores -1 as the level.
    if (levelCount <= 1) {
        return;
    }
    for (int level = 1; level <= levelCount; ++level) {
        m_combo->addItem(QStringLiteral("Level: %1").arg(level), level);
    }
    // Levels count from 1 and rows from 0. With 5 levels, a current level of 9 is clamped to 5 and
    // selects row 4, while 0 is raised to 1 and selects row 0.
    m_combo->setCurrentIndex(std::clamp(currentLevel, 1, levelCount) - 1);
}

void CShowLevelDlg::accept()
{
    // Reads the level number stored with the row, not its text.
    m_level = m_combo->currentIndex() >= 0 ? m_combo->currentData().toInt() : -1;
    CQVDialog::accept();
}

// ---- Select group ----

CSelectGroupDlg::CSelectGroupDlg(XProject* project, int32_t currentGroupId, QWidget* parent)
    : CQVDialog(parent), m_combo(new QComboBox(this)), m_groupId(currentGroupId)
{
    setWindowTitle(QStringLiteral("Select group"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    AddOkCancel(this, layout);
    XPtr<XIterator> groups;
    if (project != nullptr) {
        project->GetRefGroups(&groups);
    }
    XPtr<XObj> item;
    // Without a project the iterator stays null and the loop is skipped.
    while (groups && groups->Next(item)) {
        auto* group = dynamic_cast<XChExpGroup*>(item.Get());
        if (group == nullptr) {
            continue;
        }
        // The id travels as the row's data; findData below and accept both rely on it.
        m_combo->addItem(GetInterfaceObjectName(group), group->GetId());
    }
    if (m_combo->count() == 0) {
        return;
    }
    // The first group is the fallback when the current id is not in the list, where findData
    // answers -1.
    m_combo->setCurrentIndex(0);
    const int found = m_combo->findData(currentGroupId);
    if (found >= 0) {
        m_combo->setCurrentIndex(found);
    }
}

void CSelectGroupDlg::accept()
{
    // With no groups listed, m_groupId keeps the id given to the constructor.
    if (m_combo->currentIndex() >= 0) {
        m_groupId = m_combo->currentData().toInt();
    }
    CQVDialog::accept();
}

// ---- Check list ----

CCheckListDialog::CCheckListDialog(QWidget* parent)
    : CQVDialog(parent),
      m_list(new QListWidget(this)),
      m_checkAll(new QPushButton(QStringLiteral("&Check All"), this)),
      m_clearAll(new QPushButton(QStringLiteral("Cl&ear All"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addWidget(m_checkAll);
    row->addWidget(m_clearAll);
    layout->addLayout(row);
    AddOkCancel(this, layout);
    // The list is still empty at this point; a derived dialog adds its rows later, and the buttons
    // act on whatever rows exist when pressed.
    QObject::connect(m_checkAll, &QPushButton::clicked, this, [this] { CheckAll(); });
    QObject::connect(m_clearAll, &QPushButton::clicked, this, [this] { ClearAll(); });
}

void CCheckListDialog::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    // The title is applied at initialisation rather than in the constructor, because a derived
    // class sets its own only after this constructor has run.
    setWindowTitle(m_title);
}

void CCheckListDialog::SetAllChecks(bool checked)
{
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CCheckListDialog::CheckAll()
{
    SetAllChecks(true);
}

void CCheckListDialog::ClearAll()
{
    SetAllChecks(false);
}

// ---- Select levels ----

CSelectLevelsDlg::CSelectLevelsDlg(int levelCount, std::vector<int32_t>& chosenLevels,
                                   QWidget* parent)
    : CCheckListDialog(parent), m_target(chosenLevels), m_chosen(chosenLevels)
{
    SetTitle(QStringLiteral("Select Levels"));
    // Numbers outside 1 to levelCount get no row, so they are dropped on OK: with 3 levels, a
    // choice of 2 and 7 checks only level 2 and comes back as 2.
    const std::unordered_set<int32_t> chosen(chosenLevels.begin(), chosenLevels.end());
    for (int level = 1; level <= levelCount; ++level) {
        auto* item = new QListWidgetItem(QStringLiteral("Level %1").arg(level), CheckList());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Giving the item a state, even Unchecked, is what makes its check box appear.
        item->setCheckState(chosen.count(level) != 0 ? Qt::Checked : Qt::Unchecked);
    }
}

void CSelectLevelsDlg::accept()
{
    m_chosen.clear();
    for (int i = 0; i < CheckList()->count(); ++i) {
        if (CheckList()->item(i)->checkState() == Qt::Checked) {
            // Row i stands for level i + 1, so the rows must stay in the order the constructor
            // added them. Checked rows 0 and 2 give levels 1 and 3, in ascending order.
            m_chosen.push_back(i + 1);
        }
    }
    // The result is assigned only on OK; Cancel goes through reject and leaves the target as it
    // was.
    m_target = m_chosen;
    CCheckListDialog::accept();
}

}  // namespace ywx
