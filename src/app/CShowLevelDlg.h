#pragma once

#include "ui/dialogs/CQVDialog.h"

class QComboBox;

namespace ywx {

// "Select Level": picks the level up to which the chart shows its boxes.
class CShowLevelDlg : public CQVDialog {
public:
    static constexpr int kHelpTopic = 195;

    CShowLevelDlg(const QString& title, int levelCount, int currentLevel,
                  QWidget* parent = nullptr);

    int GetHelpContextId() const override { return kHelpTopic; }
    // The chosen level after OK; -1 when nothing was chosen.
    int GetLevel() const { return m_level; }
    QComboBox* LevelCombo() const { return m_combo; }

    void accept() override;

private:
    QComboBox* m_combo;
    int m_level = -1;
};

}  // namespace ywx
