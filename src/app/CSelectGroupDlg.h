#pragma once

#include <cstdint>

#include "ui/dialogs/CQVDialog.h"

class QComboBox;

namespace ywx {

class XProject;

// "Select group": picks one of the project's reference groups by its id.
class CSelectGroupDlg : public CQVDialog {
public:
    CSelectGroupDlg(XProject* project, int32_t currentGroupId, QWidget* parent = nullptr);

    // The chosen group's id after OK; the id given when nothing was chosen.
    int32_t GetGroupId() const { return m_groupId; }
    QComboBox* GroupCombo() const { return m_combo; }

    void accept() override;

private:
    QComboBox* m_combo;
    int32_t m_groupId;
};

}  // namespace ywx
