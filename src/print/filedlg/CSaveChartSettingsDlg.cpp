/*
 * Shows one check box per save option and converts between the boxes and a set of flag bits. The
 * table kBoxes ties control id, flag and label together, and the constructor, OnInitControls and
 * accept all walk through it. The flags go from m_flags into the boxes at set-up and come back
 * only in accept, so cancelling leaves them as they were.
 */
#include "print/filedlg/CSaveChartSettingsDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace ywx {

namespace {

struct SSettingsBox {
    int controlId;
    int flag;
    const char* text;
};

// The order here is the order on screen. A new option needs only its row, since no other code
// names a single box.
constexpr SSettingsBox kBoxes[] = {
    {CSaveChartSettingsDlg::kIdEmbedLinkedPictures, CSaveChartSettingsDlg::kEmbedLinkedPictures,
     QT_TRANSLATE_NOOP("CSaveChartSettingsDlg", "&Embed linked pictures")},
    {CSaveChartSettingsDlg::kIdFormulasToValues, CSaveChartSettingsDlg::kFormulasToValues,
     QT_TRANSLATE_NOOP("CSaveChartSettingsDlg", "Convert &formulas to values")},
    {CSaveChartSettingsDlg::kIdExcludeUnusedFields, CSaveChartSettingsDlg::kExcludeUnusedFields,
     QT_TRANSLATE_NOOP("CSaveChartSettingsDlg", "E&xclude unused fields")},
    {CSaveChartSettingsDlg::kIdRemoveDataSource, CSaveChartSettingsDlg::kRemoveDataSource,
     QT_TRANSLATE_NOOP("CSaveChartSettingsDlg", "&Remove reference to data source")},
    {CSaveChartSettingsDlg::kIdExcludeComments, CSaveChartSettingsDlg::kExcludeComments,
     QT_TRANSLATE_NOOP("CSaveChartSettingsDlg", "Exclude &comments")},
};

}  // namespace

CSaveChartSettingsDlg::CSaveChartSettingsDlg(int formatId, int flags, intptr_t extraValue,
                                             QWidget* parent)
    : CQVDialog(parent), m_formatId(formatId), m_flags(flags), m_extraValue(extraValue)
{
    setWindowTitle(QCoreApplication::translate("CSaveChartSettingsDlg", "Save As Settings"));
    auto* column = new QVBoxLayout(this);
    for (const SSettingsBox& box : kBoxes) {
        auto* check =
            new QCheckBox(QCoreApplication::translate("CSaveChartSettingsDlg", box.text), this);
        // Box finds the control by this name, so both must build it the same way.
        check->setObjectName(QStringLiteral("id%1").arg(box.controlId));
        column->addWidget(check);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSaveChartSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSaveChartSettingsDlg::reject);
    column->addWidget(buttons);
}

QCheckBox* CSaveChartSettingsDlg::Box(int controlId) const
{
    return findChild<QCheckBox*>(QStringLiteral("id%1").arg(controlId));
}

void CSaveChartSettingsDlg::OnInitControls()
{
    for (const SSettingsBox& box : kBoxes) {
        if (QCheckBox* check = Box(box.controlId)) {
            check->setChecked((m_flags & box.flag) != 0);
        }
    }
}

// Rebuilds the flags from 0: formulas (0x02) and comments (0x10) checked give 0x12. A bit that
// belongs to no box is lost.
void CSaveChartSettingsDlg::accept()
{
    // The set-up has to come before the boxes are read, or an accept without showing the dialog
    // could read boxes not yet filled from m_flags.
    EnsureInitialized();
    int flags = 0;
    for (const SSettingsBox& box : kBoxes) {
        if (QCheckBox* check = Box(box.controlId); check != nullptr && check->isChecked()) {
            flags |= box.flag;
        }
    }
    m_flags = flags;
    CQVDialog::accept();
}

}  // namespace ywx
