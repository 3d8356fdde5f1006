#pragma once

#include "ui/dialogs/CQVDialog.h"

class QCheckBox;
class QComboBox;

namespace ywx {

// "Create OrgUnit Chart": how many levels of the unit tree the chart shows (the deepest is
// offered first) and whether head counts are included. The caller reads the choice after OK.
class COrgUnitDialog : public CQVDialog {
public:
    static constexpr int kHelpTopic = 248;

    explicit COrgUnitDialog(QWidget* parent = nullptr);

    int GetHelpContextId() const override { return kHelpTopic; }

    // Keeps the count of levels offered and refills the list once the dialog is set up.
    void SetLevelCount(int count);
    int GetLevelCount() const { return m_levelCount; }
    // After OK: the 0-based index of the chosen level (-1 for none) and the check box's value.
    int GetChosenLevel() const { return m_chosenLevel; }
    int GetIncludeHeadCounts() const { return m_includeHeadCounts; }

    QComboBox* LevelList() const { return m_levels; }
    QCheckBox* HeadCountBox() const { return m_headCounts; }

    void accept() override;

protected:
    void OnInitControls() override;

private:
    void FillLevels();

    QComboBox* m_levels;
    QCheckBox* m_headCounts;
    int m_levelCount = -1;
    int m_includeHeadCounts = 0;
    int m_chosenLevel = 0;
};

}  // namespace ywx
