/*
 * Adds to the save dialog a row with a combo box of save choices and an optional settings button,
 * both fed by a provider. A bit mask decides which of the provider's items are listed; it comes
 * from the provider's default for the file type or from the rule for template folders. Changes of
 * type or folder refill the list when the mask calls for it, and the data of the chosen item is
 * kept in m_saveChoice. Without a provider the row stays hidden.
 */
#include "print/filedlg/CSaveTypeDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "print/filedlg/ISaveTypeMgr.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// The most items a provider's mask can name.
constexpr int kMaxChoiceItems = 31;
// Folders under which only a selection is saved as a template.
const QString kTemplateFolders[] = {QStringLiteral("templates/box"),
                                    QStringLiteral("templates/branch")};
// The row of the dialog's grid below the file type.
constexpr int kChoiceRow = 4;

}  // namespace

// The index is the position in the table, so the order of the entries must not change: 6 gives
// "ANSI" and 7 "Unicode". An index outside the table gives an empty text.
QString GetSaveChoiceText(int index)
{
    // Loaded once, kept for the life of the process.
    static const QString texts[kSaveChoiceTextCount] = {
        LoadResString(12233),   LoadResString(12234),      LoadResString(12235),
        LoadResString(12236),   LoadResString(12177),      LoadResString(12186),
        QStringLiteral("ANSI"), QStringLiteral("Unicode"),
    };
    if (index < 0 || index >= kSaveChoiceTextCount) {
        return QString();
    }
    return texts[index];
}

CSaveTypeDialog::CSaveTypeDialog(const QString& defaultExtension, const QString& fileName,
                                 QFileDialog::Options options, const QString& filter,
                                 QWidget* parent, int dialogFlags)
    : CQVFileDialog(false, defaultExtension, fileName, options, filter, parent, dialogFlags)
{
}

// True implies that a provider is set, which UpdateSaveChoices relies on when it uses the provider
// unchecked.
bool CSaveTypeDialog::HasChoices(int filterIndex) const
{
    return m_provider != nullptr && m_provider->HasChoices(filterIndex);
}

// isHidden reports only whether the combo box itself was hidden, so the answer is right even
// before the dialog is on screen.
bool CSaveTypeDialog::IsChoiceRowShown() const
{
    return m_combo && !m_combo->isHidden();
}

void CSaveTypeDialog::OnInitDialog()
{
    CQVFileDialog::OnInitDialog();
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("id%1").arg(kIdSaveChoiceLabel));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("id%1").arg(kIdSaveChoiceCombo));
    m_label->setBuddy(m_combo);
    QString label;
    if (m_provider != nullptr) {
        m_provider->LabelText(label);
    }
    m_label->setText(label.isEmpty() ? GetSaveChoiceText(kSaveChoiceWhatLabel) : label);
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { m_saveChoice = m_combo->itemData(index).toInt(); });
    // Asked only once, during set-up, so the provider has to be set before the dialog is shown.
    if (m_provider != nullptr && m_provider->HasSettings()) {
        m_settings = new QPushButton(LoadResString(13075), this);
        m_settings->setObjectName(QStringLiteral("id%1").arg(kIdSaveSettingsButton));
        connect(m_settings, &QPushButton::clicked, this, [this] {
            if (m_provider != nullptr) {
                m_provider->ShowSettings(m_filterIndex, this);
            }
        });
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_label, kChoiceRow, 0);
        grid->addWidget(m_combo, kChoiceRow, 1);
        if (m_settings) {
            grid->addWidget(m_settings, kChoiceRow, 2);
        }
    }
    // The chosen file type's choices show at once, whichever type the dialog starts with.
    m_filterIndex = std::max(0, static_cast<int>(nameFilters().indexOf(selectedNameFilter())));
    FillSaveChoices(-1);
    UpdateSaveChoices(m_filterIndex);
}

// A mask of -1 stands for the provider's default and fills nothing when the type has no choices.
// Filling selects the first item again, so an earlier pick is lost.
void CSaveTypeDialog::FillSaveChoices(int mask)
{
    if (!m_combo) {
        return;
    }
    m_combo->clear();
    if (m_provider == nullptr) {
        return;
    }
    if (!HasChoices(m_filterIndex) && mask == -1) {
        return;
    }
    m_mask = mask != -1 ? mask : m_provider->DefaultMask(m_filterIndex);
    const int count = std::min(m_provider->ItemCount(), kMaxChoiceItems);
    for (int i = 0; i < count; ++i) {
        // Bit i stands for item i: mask 5 lists items 0 and 2. The limit of 31 items keeps the
        // shift below the sign bit.
        if ((m_mask & (1 << i)) == 0) {
            continue;
        }
        QString text;
        m_provider->ItemText(i, text);
        // Rows and item numbers differ once an item is skipped, so the choice is read from the
        // item data and not from the row.
        m_combo->addItem(text, m_provider->ItemData(i));
    }
    if (m_combo->count() > 0) {
        m_combo->setCurrentIndex(0);
        m_saveChoice = m_combo->itemData(0).toInt();
    }
    m_combo->setEnabled(m_combo->count() > 1);
}

// Gives the template mask when the dialog has both flags, the provider lists the current type as a
// template type and the folder lies under a template folder; otherwise -1.
int CSaveTypeDialog::GetTemplateFolderMask()
{
    constexpr int kTemplateRuleFlags = kDlgSaveChoices | kFolderCharts;
    if ((GetDialogFlags() & kTemplateRuleFlags) != kTemplateRuleFlags || m_provider == nullptr) {
        return -1;
    }
    std::vector<int> filters;
    if (!m_provider->GetTemplateFilters(filters) || filters.empty() ||
        std::find(filters.begin(), filters.end(), m_filterIndex) == filters.end()) {
        return -1;
    }
    const QString folder = directory().absolutePath();
    for (const QString& name : kTemplateFolders) {
        // An absolute path starts with a root, so a match never stands at 0: in
        // "D:/charts/templates/box" it is at 10.
        if (folder.indexOf(name) > 0) {
            return kTemplateFolderMask;
        }
    }
    return -1;
}

// The index is 0-based and must equal m_filterIndex, which the mask helpers read instead of the
// argument.
void CSaveTypeDialog::UpdateSaveChoices(int filterIndex)
{
    const bool hasChoices = HasChoices(filterIndex);
    if (hasChoices) {
        const int templateMask = GetTemplateFolderMask();
        const int mask = templateMask != -1 ? templateMask : m_provider->DefaultMask(filterIndex);
        // With the same mask the list is left alone, so the user's pick survives.
        if (mask != m_mask) {
            FillSaveChoices(templateMask);
        }
        if (m_combo && m_combo->count() > 0) {
            m_saveChoice = m_combo->currentData().toInt();
        }
    }
    ShowSaveChoiceRow(hasChoices);
    if (m_settings && m_provider != nullptr) {
        const bool enabled = m_provider->SettingsEnabled(filterIndex);
        m_settings->setEnabled(enabled);
        // A type with choices but no settings shows the button greyed out.
        m_settings->setVisible(enabled || hasChoices);
    }
}

void CSaveTypeDialog::ShowSaveChoiceRow(bool show)
{
    if (m_combo) {
        m_combo->setVisible(show);
    }
    if (m_label) {
        m_label->setVisible(show);
    }
}

void CSaveTypeDialog::OnFilterChange(int filterIndex)
{
    // The base class must run first, as it sets m_filterIndex.
    CQVFileDialog::OnFilterChange(filterIndex);
    UpdateSaveChoices(filterIndex - 1);
}

void CSaveTypeDialog::OnFolderChange()
{
    CQVFileDialog::OnFolderChange();
    if (m_provider == nullptr) {
        return;
    }
    const int templateMask = GetTemplateFolderMask();
    if (templateMask != -1) {
        FillSaveChoices(templateMask);
    } else if (m_provider->DefaultMask(m_filterIndex) != m_mask) {
        FillSaveChoices(-1);
    }
}

}  // namespace ywx
