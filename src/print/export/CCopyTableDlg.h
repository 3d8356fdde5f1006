#pragma once

#include <QString>
#include <QStringList>

#include "ui/dialogs/CQVDialog.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class CCopyTableInfo;
namespace nmQVUI {
class CDragList;
}

// The "Select Fields" dialog: which fields are exported in which order, the header and
// reporting columns, which boxes, the sort and where the text goes. The settings change on OK
// only.
class CCopyTableDlg : public ywx::CQVDialog {
public:
    // The profile section and value that keep the user's last export target.
    static constexpr const char* kProfileSection = "ExportDlgStg";
    static constexpr const char* kProfileExportType = "ExportType";
    // Entries of "E&xport to:".
    enum ETarget : int { kTargetClipboard = 0, kTargetFile = 1 };

    CCopyTableDlg(CCopyTableInfo& settings, int helpTopic, QWidget* parent, int titleId);

    int GetHelpContextId() const override { return m_helpTopic; }
    void accept() override;

    // Whether silent mode already confirmed the dialog while it was set up.
    bool ConfirmedSilently() const { return m_silentDone; }

    // The controls, for the owner and for tests.
    QTreeWidget* AvailableList() const { return m_available; }
    nmQVUI::CDragList* ExportList() const { return m_exported; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* AddAllButton() const { return m_addAll; }
    QPushButton* RemoveAllButton() const { return m_removeAll; }
    QPushButton* MoveUpButton() const { return m_up; }
    QPushButton* MoveDownButton() const { return m_down; }
    QCheckBox* HeadersBox() const { return m_headersBox; }
    QCheckBox* ReportingBox() const { return m_reportingBox; }
    QRadioButton* BasedOnButton() const { return m_basedOn; }
    QComboBox* BasedOnList() const { return m_basedOnList; }
    QRadioButton* GenerateIdsButton() const { return m_generate; }
    QRadioButton* ScopeButton(int scope) const;
    QPushButton* SortButton() const { return m_sort; }
    QPushButton* OpenTemplateButton() const { return m_openTemplate; }
    QPushButton* SaveTemplateButton() const { return m_saveTemplate; }
    QLabel* ExportToLabel() const { return m_exportToLabel; }
    QComboBox* ExportToList() const { return m_exportTo; }
    QPushButton* OkButton() const { return m_ok; }

    void AddSelected();
    void RemoveSelected();
    void AddAll();
    void RemoveAll();
    void MoveUp();
    void MoveDown();
    void SaveTemplate();
    void OpenTemplate();
    // Writes and reads a template at a path, as the two template buttons do after asking.
    bool SaveTemplateTo(const QString& path);
    bool LoadTemplateFrom(const QString& path);

protected:
    void OnInitControls() override;
    // Asks for a template's path; false when the user cancels.
    virtual bool AskTemplatePath(bool save, QString& path);
    virtual void ShowError(const QString& text);
    // Runs the sort dialog of the settings.
    virtual void RunSort();

private:
    void BuildControls();
    void UpdateControls();
    QStringList ExportedNames() const;
    // The available names that are not exported, in their order.
    void RefillAvailable(const QStringList& exported);
    void SetScope(int scope);
    int CheckedScope() const;

    CCopyTableInfo& m_settings;
    int m_helpTopic;
    int m_titleId;
    bool m_headers = true;
    int m_scope = 0;
    bool m_silentDone = false;

    QTreeWidget* m_available = nullptr;
    nmQVUI::CDragList* m_exported = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_addAll = nullptr;
    QPushButton* m_removeAll = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QCheckBox* m_headersBox = nullptr;
    QCheckBox* m_reportingBox = nullptr;
    QRadioButton* m_basedOn = nullptr;
    QComboBox* m_basedOnList = nullptr;
    QRadioButton* m_generate = nullptr;
    QRadioButton* m_scopeButtons[3] = {};
    QGroupBox* m_scopeGroup = nullptr;
    QPushButton* m_sort = nullptr;
    QPushButton* m_openTemplate = nullptr;
    QPushButton* m_saveTemplate = nullptr;
    QLabel* m_exportToLabel = nullptr;
    QComboBox* m_exportTo = nullptr;
    QPushButton* m_ok = nullptr;
};

// Shows the dialog over the settings: 2 without showing anything when there are no fields to
// choose from, else 1 for "&Export..." and 2 for Cancel.
int RunCopyTableDialog(CCopyTableInfo& settings, QWidget* parent, int titleId);
