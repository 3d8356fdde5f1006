/*
 * Offers the levels 1 to a given count and a head count box, and copies both choices into members
 * on OK. The count may arrive before or after the controls are set up: SetLevelCount and
 * OnInitControls both call FillLevels, which waits until both have happened.
 */
#include "print/COrgUnitDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ywx {

COrgUnitDialog::COrgUnitDialog(QWidget* parent)
    : CQVDialog(parent), m_levels(new QComboBox(this)), m_headCounts(new QCheckBox(this))
{
    setWindowTitle(QStringLiteral("Create OrgUnit Chart"));
    m_levels->setObjectName(QStringLiteral("levels"));
    m_headCounts->setObjectName(QStringLiteral("includeHeadcounts"));
    m_headCounts->setText(QStringLiteral("&Include Headcounts"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Levels:"), this);
    label->setBuddy(m_levels);
    row->addWidget(label);
    row->addWidget(m_levels, 1);
    layout->addLayout(row);
    layout->addWidget(m_headCounts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void COrgUnitDialog::SetLevelCount(int count)
{
    m_levelCount = count;
    FillLevels();
}

void COrgUnitDialog::OnInitControls()
{
    m_headCounts->setChecked(m_includeHeadCounts != 0);
    FillLevels();
}

void COrgUnitDialog::FillLevels()
{
    // A negative count means that none has been set yet.
    if (!IsInitialized() || m_levelCount < 0) {
        return;
    }
    m_levels->clear();
    for (int level = 1; level <= m_levelCount; ++level) {
        m_levels->addItem(QString::number(level), level);
    }
    // The deepest level is the default.
    m_levels->setCurrentIndex(m_levels->count() - 1);
}

void COrgUnitDialog::accept()
{
    // Read before the base class closes the dialog. The level is kept as a list index, so choosing
    // "3" gives 2. Cancelling does not touch either value.
    m_includeHeadCounts = m_headCounts->isChecked() ? 1 : 0;
    m_chosenLevel = m_levels->currentIndex();
    CQVDialog::accept();
}

}  // namespace ywx
