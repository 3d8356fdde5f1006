/*
 * Lets the user choose the chart's sort keys, working on a CAdvSortInfo owned by the caller.
 * OnInitControls fills one field list per key from the project and shows the current keys; accept
 * reads the lists into a copy and assigns it back only if something changed. The settings
 * reference is kept for the dialog's lifetime, so the object must outlive it.
 */
#include "print/export/CAdvSortDlg.h"

#include <QComboBox>
#include <QRadioButton>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "print/export/CAdvSortInfo.h"
#include "styles/FieldTypeWord.h"
#include "util/StringTable.h"

namespace {

constexpr int kStrNone = 12166;
constexpr int kStrRefreshSort = 12108;
constexpr int kHelpNewSort = 335;
constexpr int kHelpRefreshSort = 26;
constexpr int kHelpOtherSort = 243;

}  // namespace

CAdvSortDlg::CAdvSortDlg(CAdvSortInfo& settings, QWidget* parent, int titleId)
    : CSortKeysDlgBase(parent), m_settings(settings), m_titleId(titleId)
{
    if (settings.SortKind() == CAdvSortInfo::kSortRefresh) {
        setWindowTitle(ywx::LoadResString(kStrRefreshSort));
    }
    // Comes second so that an explicit title replaces the one set for a refresh.
    if (titleId != 0) {
        setWindowTitle(ywx::LoadResString(titleId));
    }
}

int CAdvSortDlg::GetHelpContextId() const
{
    switch (m_settings.SortKind()) {
        case CAdvSortInfo::kSortNew:
            return kHelpNewSort;
        case CAdvSortInfo::kSortRefresh:
            return kHelpRefreshSort;
        default:
            return kHelpOtherSort;
    }
}

void CAdvSortDlg::OnInitControls()
{
    for (int i = 0; i < kKeys; ++i) {
        QComboBox* list = KeyList(i);
        // Signals stay off while the list is refilled, or handlers would run on half-filled lists
        // and direction buttons not yet set.
        list->blockSignals(true);
        list->clear();
        // The empty choice is added first, so index 0 means no key; the fallback further down
        // relies on that.
        list->addItem(ywx::LoadResString(kStrNone), CAdvSortInfo::kNoKey);
        if (ywx::XProject* project = m_settings.GetProject()) {
            ywx::XPtr<ywx::XIterator> definitions;
            project->GetFieldDefs(&definitions);
            ywx::XPtr<ywx::XObj> next;
            while (definitions && definitions->Next(next)) {
                ywx::XChFieldDef* definition = next ? next->AsFieldDef() : nullptr;
                // Picture fields are left out of the choice of keys.
                if (definition && definition->GetBaseType() != ywx::kValueKindPicture) {
                    QString name;
                    definition->GetDisplayName(name);
                    list->addItem(name, definition->GetId());
                }
                // Emptied so that the next call to Next starts from a null pointer.
                next.ResetObjectPtr();
            }
        }
        bool ascending = true;
        const int32_t key = m_settings.GetKey(i, &ascending);
        const int found = list->findData(key);
        list->setCurrentIndex(found >= 0 ? found : 0);
        // An empty key shows as ascending, the same direction SetKey gives to keys it clears.
        DescendingButton(i)->setChecked(key != CAdvSortInfo::kNoKey && !ascending);
        AscendingButton(i)->setChecked(!DescendingButton(i)->isChecked());
        list->blockSignals(false);
    }
    UpdateKeyControls();
}

void CAdvSortDlg::accept()
{
    // Edits go to a copy, so the comparison below still has the old keys to compare with.
    CAdvSortInfo copy(m_settings);
    for (int i = 0; i < kKeys; ++i) {
        const QVariant data = KeyList(i)->currentData();
        // Keys must be set from the first upwards, since SetKey ignores one that follows an empty
        // key. With none chosen first and a field second, all keys end up empty.
        copy.SetKey(i, data.isValid() ? data.toInt() : CAdvSortInfo::kNoKey,
                    !DescendingButton(i)->isChecked());
    }
    if (copy.IsSameAs(m_settings)) {
        reject();
        return;
    }
    m_settings.Assign(copy);
    CSortKeysDlgBase::accept();
}

bool RunChartSortDialog(CAdvSortInfo& settings, QWidget* parent, int titleId)
{
    CAdvSortDlg dialog(settings, parent, titleId);
    return dialog.exec() == QDialog::Accepted;
}
