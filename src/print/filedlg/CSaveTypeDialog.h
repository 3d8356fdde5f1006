#pragma once

#include <QPointer>

#include "print/filedlg/CQVFileDialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ywx {

class ISaveTypeMgr;

// The save dialog with a row of save choices below the file type: what to save, or the text
// encoding, as the save command's provider offers for each file type, with the provider's
// Settings button.
class CSaveTypeDialog : public CQVFileDialog {
public:
    // The choice mask that leaves only "Selection": a template saved into a box or branch
    // template folder.
    static constexpr int kTemplateFolderMask = 0x08;

    CSaveTypeDialog(const QString& defaultExtension, const QString& fileName,
                    QFileDialog::Options options, const QString& filter, QWidget* parent,
                    int dialogFlags);

    void SetSaveTypeMgr(ISaveTypeMgr* provider) { m_provider = provider; }
    int GetChoiceMask() const { return m_mask; }
    QComboBox* ChoiceCombo() const { return m_combo; }
    QLabel* ChoiceLabel() const { return m_label; }
    QPushButton* SettingsButton() const { return m_settings; }
    bool IsChoiceRowShown() const;

    // The mask of the template-folder rule, or -1 when it does not apply.
    int GetTemplateFolderMask();
    void OnFilterChange(int filterIndex) override;

protected:
    void OnInitDialog() override;
    void OnFolderChange() override;

private:
    bool HasChoices(int filterIndex) const;
    void FillSaveChoices(int mask);
    void UpdateSaveChoices(int filterIndex);
    void ShowSaveChoiceRow(bool show);

    ISaveTypeMgr* m_provider = nullptr;
    int m_mask = 0;
    QPointer<QComboBox> m_combo;
    QPointer<QLabel> m_label;
    QPointer<QPushButton> m_settings;
};

}  // namespace ywx
