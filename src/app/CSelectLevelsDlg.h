#pragma once

#include <cstdint>
#include <vector>

#include "app/CCheckListDialog.h"

namespace ywx {

// "Select Levels": checks the levels whose boxes are to be selected; OK writes the checked
// levels back into the list it was given.
class CSelectLevelsDlg : public CCheckListDialog {
public:
    static constexpr int kHelpTopic = 64;

    CSelectLevelsDlg(int levelCount, std::vector<int32_t>& chosenLevels, QWidget* parent = nullptr);

    int GetHelpContextId() const override { return kHelpTopic; }
    const std::vector<int32_t>& GetChosenLevels() const { return m_chosen; }

    void accept() override;

private:
    std::vector<int32_t>& m_target;
    std::vector<int32_t> m_chosen;
};

}  // namespace ywx
